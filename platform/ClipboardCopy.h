// What the clipboard offers, and reading it. Whether something can be pasted comes from the
// types the clipboard offers alone, known without reading any data: the program keeps a copy of
// the offer after each change of the clipboard, and no program that owns the clipboard can keep
// the window waiting while the user does nothing. Where the data cannot keep the window waiting
// (the program's own clipboard, or a window system whose toolkit holds the clipboard itself) the
// copy takes it at once, and every paste works on that copy, whatever the owner does afterwards.
// Another program's data on the X clipboard is read when a paste asks for it, through a wait of
// the window (platform/CWindowWait.h): the window goes on meanwhile but takes no command, a box
// tells after a moment what is being read and how much has arrived, with キャンセル, and the
// reading ends at the latest at kClipboardReadBoundMs. Qt's multi-line text boxes (QPlainTextEdit,
// QTextEdit) end this program when they paste clipboard data that offers no format at all; they
// paste through the same reading.
//
// The rule for the text boxes is installed once on the application: Ctrl+V (and the other paste
// keys), the context menu's 貼り付け and the middle button's paste of the X selection in a
// multi-line text box insert the clipboard's text as read here. One-line text boxes (QLineEdit,
// also inside spin and combo boxes) take the text once themselves and are left to Qt.
#pragma once

#include <QByteArray>
#include <QClipboard>
#include <QList>
#include <QMimeData>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>

class CGlobalMem;
class QWidget;

// The clipboard as the program found it after its last change: the types on offer (the kept
// formats by their names, "text/plain" for text, "text/uri-list" for copied files), whether a
// picture is offered, and the data taken at once where that cannot wait.
struct CClipboardCopy {
    QStringList offered;
    bool picture = false;
    // The data taken at once; empty for another program's X clipboard, which is read when a paste
    // asks for it.
    QMimeData data;
    // Another program's X clipboard, and what it offers as X targets.
    bool foreign = false;
    QStringList targets;

    bool Offers(const QString& type) const { return offered.contains(type); }
};

// How a reading of the clipboard's data ended.
enum class ClipboardRead {
    Received,
    Unread,    // offered, but it did not arrive: its owner refused, went away, stopped sending or
               // did not finish within the bound
    Damaged,   // it arrived whole, but in another type than asked or as no picture of a kind the
               // program reads
    TooLarge,  // more than the program takes (a picture beyond the rules, or its owner announced
               // more than the largest data the program takes)
    Cancelled, // the user cancelled the wait
};

// The longest a paste waits for another program's data.
constexpr int kClipboardReadBoundMs = 60000;

// A format whose raw bytes the copy keeps besides text and copied files (the program's own).
void KeepClipboardFormat(const QString& format);
// The copy (renewed when the clipboard changed since the last one). Whoever holds it keeps it
// whole, whatever happens to the clipboard meanwhile.
std::shared_ptr<const CClipboardCopy> ClipboardCopy();
// The data of an offered format, from the copy or read now from its owner through a wait of
// window (what: the box's name for it).
ClipboardRead ClipboardData(QWidget* window, const QString& format, const QString& what,
                            QByteArray& data);
// The picture the clipboard offers, read now (through a wait of window as above) into dib (a
// packed DIB as the picture loaders give it, platform/ImageLoaders.h). fileBytes (when given)
// receives the PNG or JPEG file the picture was decoded from, empty when it came in another form.
ClipboardRead ClipboardPicture(QWidget* window, CGlobalMem& dib, QByteArray* fileBytes = nullptr);
// The addresses of copied files the clipboard offers, read now likewise.
ClipboardRead ClipboardUrls(QWidget* window, QList<QUrl>& urls);
// The text of the clipboard or of the X selection, read now likewise (null unless Received).
ClipboardRead ClipboardText(QWidget* window, QString& text,
                            QClipboard::Mode mode = QClipboard::Clipboard);
// Picture types as other programs offer them, in the order a paste prefers them (the desktop's
// clipboard also offers them as Qt's own image type).
const QStringList& ClipboardPictureTypes();
// Installs the rule for the multi-line text boxes on the running application (once; later calls
// do nothing).
void InstallTextPasteGuard();
