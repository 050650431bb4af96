// Takes the clipboard's data once and pastes into multi-line text boxes from that copy.
#include "ClipboardCopy.h"

#include "ApplicationFilter.h"
#include "ImageLoaders.h"
#include "XClipboardReader.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

#include <memory>

namespace {

const QMimeData* LiveData(QClipboard::Mode mode)
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard ? clipboard->mimeData(mode) : nullptr;
}

// The data of one type the clipboard offers, whole; false when it could not be received. On X
// another program's data is read by a reader of the program's own, which waits for a large
// answer for as long as its owner keeps sending it (the toolkit gives up on one after a few
// seconds, and then answers with what it has).
bool ReadOffered(const QMimeData* live, const QString& type, QByteArray& data)
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard && !clipboard->ownsClipboard() &&
        QGuiApplication::platformName() == QLatin1String("xcb")) {
        switch (ReadXClipboard(type, data)) {
        case XClipboardRead::Received: return true;
        case XClipboardRead::Failed: return false;
        case XClipboardRead::NotX: break;
        }
    }
    data = live->data(type);
    return !data.isEmpty();
}

// The copy of the clipboard, dropped whenever the clipboard changes.
struct CClipboardState {
    QStringList kept;
    std::shared_ptr<const CClipboardCopy> copy;
    QPointer<QClipboard> watched;
};

CClipboardState& State()
{
    static CClipboardState state;
    return state;
}

std::shared_ptr<const CClipboardCopy> TakeCopy(const QStringList& kept)
{
    auto copy = std::make_shared<CClipboardCopy>();
    const QMimeData* live = LiveData(QClipboard::Clipboard);
    if (!live)
        return copy;
    // Each question goes to the program that owns the clipboard; the answers are kept.
    const QStringList offered = live->formats();
    for (const QString& format : kept)
        if (offered.contains(format)) {
            QByteArray data;
            if (ReadOffered(live, format, data))
                copy->data.setData(format, data);
            else
                copy->unread << format;
        }
    if (offered.contains(QLatin1String("text/uri-list")))
        copy->data.setUrls(live->urls());
    for (const QString& format : offered)
        if (format.startsWith(QLatin1String("text/")) && format != QLatin1String("text/uri-list")) {
            const QString text = live->text();
            if (!text.isNull())
                copy->data.setText(text);
            break;
        }
    for (const QString& type : ClipboardPictureTypes())
        copy->picture = copy->picture || offered.contains(type);
    copy->picture = copy->picture || live->hasImage();
    return copy;
}

// The multi-line text box that a widget is, or whose viewport it is (null for other widgets).
QWidget* TextBoxOf(QObject* watched)
{
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w)
        return nullptr;
    for (QWidget* box : {w, w->parentWidget()}) {
        if (auto* plain = qobject_cast<QPlainTextEdit*>(box))
            return box == w || plain->viewport() == w ? box : nullptr;
        if (auto* rich = qobject_cast<QTextEdit*>(box))
            return box == w || rich->viewport() == w ? box : nullptr;
    }
    return nullptr;
}

// The same, when the user may type in it.
QWidget* EditableTextBox(QObject* watched)
{
    QWidget* box = TextBoxOf(watched);
    if (auto* plain = qobject_cast<QPlainTextEdit*>(box))
        return plain->isReadOnly() ? nullptr : box;
    if (auto* rich = qobject_cast<QTextEdit*>(box))
        return rich->isReadOnly() ? nullptr : box;
    return nullptr;
}

// Inserts text at the box's cursor (the program's texts are plain: a rich text box takes it as
// plain text too).
void InsertText(QWidget* box, const QString& text)
{
    if (text.isEmpty())
        return;
    if (auto* plain = qobject_cast<QPlainTextEdit*>(box))
        plain->insertPlainText(text);
    else if (auto* rich = qobject_cast<QTextEdit*>(box))
        rich->insertPlainText(text);
}

void MoveCursorTo(QWidget* box, const QPoint& viewportPos)
{
    if (auto* plain = qobject_cast<QPlainTextEdit*>(box))
        plain->setTextCursor(plain->cursorForPosition(viewportPos));
    else if (auto* rich = qobject_cast<QTextEdit*>(box))
        rich->setTextCursor(rich->cursorForPosition(viewportPos));
}

QMenu* StandardMenu(QWidget* box, const QPoint& pos)
{
    if (auto* plain = qobject_cast<QPlainTextEdit*>(box))
        return plain->createStandardContextMenu(pos);
    if (auto* rich = qobject_cast<QTextEdit*>(box))
        return rich->createStandardContextMenu(pos);
    return nullptr;
}

class CTextPasteGuard : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste))
                if (QWidget* box = EditableTextBox(watched)) {
                    InsertText(box, ClipboardText());
                    event->accept();
                    return true;
                }
            break;
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const QClipboard* clipboard = QGuiApplication::clipboard();
            if (mouse->button() == Qt::MiddleButton && clipboard && clipboard->supportsSelection())
                if (QWidget* box = EditableTextBox(watched); box && box != watched) {
                    MoveCursorTo(box, mouse->position().toPoint());
                    InsertText(box, ClipboardText(QClipboard::Selection));
                    event->accept();
                    return true;
                }
            break;
        }
        case QEvent::ContextMenu:
            if (QWidget* box = EditableTextBox(watched);
                box && box->contextMenuPolicy() == Qt::DefaultContextMenu) {
                // The box's own menu, with its 貼り付け pasting the copy.
                auto* menuEvent = static_cast<QContextMenuEvent*>(event);
                QMenu* menu = StandardMenu(box, menuEvent->pos());
                if (!menu)
                    break;
                for (QAction* action : menu->actions())
                    if (action->objectName() == QLatin1String("edit-paste")) {
                        action->setEnabled(!ClipboardText().isEmpty());
                        action->disconnect();
                        QPointer<QWidget> target(box);
                        QObject::connect(action, &QAction::triggered, box, [target] {
                            if (target)
                                InsertText(target, ClipboardText());
                        });
                    }
                menu->setAttribute(Qt::WA_DeleteOnClose);
                menu->popup(menuEvent->globalPos());
                event->accept();
                return true;
            }
            break;
        default: break;
        }
        return false;
    }
};

} // namespace

void KeepClipboardFormat(const QString& format)
{
    CClipboardState& state = State();
    if (!state.kept.contains(format)) {
        state.kept << format;
        state.copy.reset();
    }
}

std::shared_ptr<const CClipboardCopy> ClipboardCopy()
{
    CClipboardState& state = State();
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard && state.watched != clipboard) {
        state.watched = clipboard;
        state.copy.reset();
        QObject::connect(clipboard, &QClipboard::changed, clipboard, [](QClipboard::Mode mode) {
            if (mode == QClipboard::Clipboard)
                State().copy.reset();
        });
    }
    if (!state.copy)
        state.copy = TakeCopy(state.kept);
    return state.copy;
}

int ClipboardPicture(CGlobalMem& dib, QByteArray* fileBytes)
{
    dib.Free();
    if (fileBytes)
        fileBytes->clear();
    if (!ClipboardCopy()->picture)
        return LOAD_NOTKIND;
    const QMimeData* live = LiveData(QClipboard::Clipboard);
    if (!live)
        return LOAD_READERROR;
    // Read once: the first type that gives a picture, the preferred ones first, then any other
    // picture type a reader of the program takes. The bytes are decoded here, under the rule
    // of every picture (a decode of Qt's own for the clipboard would not be bound by it).
    const QStringList offered = live->formats();
    QStringList types;
    for (const QString& type : ClipboardPictureTypes())
        if (offered.contains(type))
            types << type;
    for (const QString& type : offered)
        if (type.startsWith(QLatin1String("image/")) && !types.contains(type) &&
            !QImageReader::imageFormatsForMimeType(type.toLatin1()).isEmpty())
            types << type;
    int result = LOAD_NOTKIND;
    for (const QString& type : types) {
        QByteArray bytes;
        if (!ReadOffered(live, type, bytes)) {
            result = LOAD_READERROR;
            continue;
        }
        result = DecodePicture(bytes, QByteArray(), dib);
        if (result == LOAD_OK && fileBytes)
            *fileBytes = bytes;
        if (result == LOAD_OK || result == LOAD_TOOLARGE)
            return result;
    }
    if (!types.isEmpty() || !live->hasImage())
        return result;
    // A picture handed over inside this program as an image: nothing to decode.
    const QImage image = qvariant_cast<QImage>(live->imageData());
    if (image.isNull())
        return LOAD_NOTKIND;
    if (!PictureSizeAllowed(image.width(), image.height()))
        return LOAD_TOOLARGE;
    dib = PackedDibFromImage(image);
    return dib ? LOAD_OK : LOAD_NOMEMORY;
}

const QStringList& ClipboardPictureTypes()
{
    static const QStringList types{QStringLiteral("image/png"), QStringLiteral("image/bmp"),
                                   QStringLiteral("image/x-bmp"), QStringLiteral("image/jpeg")};
    return types;
}

QString ClipboardText(QClipboard::Mode mode)
{
    if (mode == QClipboard::Clipboard) {
        const std::shared_ptr<const CClipboardCopy> copy = ClipboardCopy();
        return copy->data.hasText() ? copy->data.text() : QString();
    }
    const QMimeData* live = LiveData(mode);
    return live ? live->text() : QString();
}

void InstallTextPasteGuard()
{
    InstallApplicationFilter<CTextPasteGuard>();
}
