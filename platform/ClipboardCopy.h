// Reading the clipboard once. What another program put on the clipboard is fetched from that
// program at every question asked of the clipboard's data; when the program goes away meanwhile
// (or answers only once), later questions find nothing, and Qt's multi-line text boxes
// (QPlainTextEdit, QTextEdit) end this program when they paste clipboard data that offers no
// format at all. So the program takes the clipboard's content once after each change, into a
// copy of its own, and every paste works on that copy: a paste inserts what the copy holds or
// nothing. Pictures, which can be large, are taken when a paste asks for them.
//
// The rule for the text boxes is installed once on the application: Ctrl+V (and the other paste
// keys), the context menu's 貼り付け and the middle button's paste of the X selection in a
// multi-line text box insert the text of the copy (the selection is read once when it is
// pasted). One-line text boxes (QLineEdit, also inside spin and combo boxes) take the text once
// themselves and are left to Qt.
#pragma once

#include <QClipboard>
#include <QMimeData>
#include <QString>
#include <QStringList>

#include <memory>

class CGlobalMem;

// The clipboard's content as the program took it after the clipboard's last change: the kept
// formats, the text and the addresses of copied files, and whether a picture was offered; the
// kept formats that were offered but could not be received from the clipboard's owner.
struct CClipboardCopy {
    QMimeData data;
    bool picture = false;
    QStringList unread;
};

// A format whose raw bytes the copy keeps besides text and copied files (the program's own).
void KeepClipboardFormat(const QString& format);
// The copy (taken now when the clipboard changed since the last one). Whoever holds it keeps it
// whole, whatever happens to the clipboard meanwhile.
std::shared_ptr<const CClipboardCopy> ClipboardCopy();
// The picture the clipboard offered when the copy was taken, read now into dib (a packed DIB as
// the picture loaders give it, platform/ImageLoaders.h); a loader result: LOAD_TOOLARGE for a
// picture larger than the program takes, another failure when it offered none or it can no
// longer be read. fileBytes (when given) receives the PNG or JPEG file the picture was decoded
// from, empty when it came in another form.
int ClipboardPicture(CGlobalMem& dib, QByteArray* fileBytes = nullptr);
// The clipboard's text: the copy's, or for the X selection read once now (null when none).
QString ClipboardText(QClipboard::Mode mode = QClipboard::Clipboard);
// Picture types as other programs offer them, in the order a paste prefers them (the desktop's
// clipboard also offers them as Qt's own image type).
const QStringList& ClipboardPictureTypes();
// Installs the rule for the multi-line text boxes on the running application (once; later calls
// do nothing).
void InstallTextPasteGuard();
