// Takes what the clipboard offers after each change, and reads its data when a paste asks.
#include "ClipboardCopy.h"

#include "ApplicationFilter.h"
#include "CWindowWait.h"
#include "CXClipboardReader.h"
#include "ImageLoaders.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

#include <functional>
#include <memory>
#include <vector>

namespace {

const QMimeData* LiveData(QClipboard::Mode mode)
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard ? clipboard->mimeData(mode) : nullptr;
}

// Whether the clipboard (or the X selection) belongs to another program on the X server, whose
// data only a reader of the program's own reads without keeping the window waiting.
bool ForeignX(QClipboard::Mode mode)
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard || !CXClipboardReader::Available())
        return false;
    return mode == QClipboard::Selection ? !clipboard->ownsSelection()
                                         : !clipboard->ownsClipboard();
}

QByteArray SelectionName(QClipboard::Mode mode)
{
    return mode == QClipboard::Selection ? QByteArrayLiteral("PRIMARY")
                                         : QByteArrayLiteral("CLIPBOARD");
}

// The X targets of text, in the order a paste prefers them; all but STRING (Latin-1) are UTF-8.
const QStringList& TextTargets()
{
    static const QStringList targets{QStringLiteral("UTF8_STRING"),
                                     QStringLiteral("text/plain;charset=utf-8"),
                                     QStringLiteral("text/plain"), QStringLiteral("STRING")};
    return targets;
}

const QString kText = QStringLiteral("text/plain");
const QString kUrls = QStringLiteral("text/uri-list");

// A picture type that a reader of the program takes.
bool ReadablePictureType(const QString& type)
{
    return type.startsWith(QLatin1String("image/")) &&
        !QImageReader::imageFormatsForMimeType(type.toLatin1()).isEmpty();
}

// The picture types among types, in the order a paste tries them: the preferred ones first,
// then any other a reader of the program takes.
QStringList PictureTypesOf(const QStringList& types)
{
    QStringList pictures;
    for (const QString& type : ClipboardPictureTypes())
        if (types.contains(type))
            pictures << type;
    for (const QString& type : types)
        if (ReadablePictureType(type) && !pictures.contains(type))
            pictures << type;
    return pictures;
}

// The copy of what the toolkit holds itself: each question is answered at once, and the
// answers are kept.
std::shared_ptr<const CClipboardCopy> TakeCopy(const QStringList& kept)
{
    auto copy = std::make_shared<CClipboardCopy>();
    const QMimeData* live = LiveData(QClipboard::Clipboard);
    if (!live)
        return copy;
    const QStringList offered = live->formats();
    for (const QString& format : kept)
        if (offered.contains(format)) {
            copy->offered << format;
            const QByteArray data = live->data(format);
            if (!data.isEmpty())
                copy->data.setData(format, data);
        }
    if (offered.contains(kUrls)) {
        copy->offered << kUrls;
        copy->data.setUrls(live->urls());
    }
    for (const QString& format : offered)
        if (format.startsWith(QLatin1String("text/")) && format != kUrls) {
            copy->offered << kText;
            const QString text = live->text();
            if (!text.isNull())
                copy->data.setText(text);
            break;
        }
    copy->picture = !PictureTypesOf(offered).isEmpty() || live->hasImage();
    return copy;
}

// The copy of another program's X clipboard, from the targets it offers.
std::shared_ptr<const CClipboardCopy> CopyOfTargets(const QStringList& targets,
                                                    const QStringList& kept)
{
    auto copy = std::make_shared<CClipboardCopy>();
    copy->foreign = true;
    copy->targets = targets;
    for (const QString& format : kept)
        if (targets.contains(format))
            copy->offered << format;
    if (targets.contains(kUrls))
        copy->offered << kUrls;
    for (const QString& target : TextTargets())
        if (targets.contains(target)) {
            copy->offered << kText;
            break;
        }
    copy->picture = !PictureTypesOf(targets).isEmpty();
    return copy;
}

// How long after another program did not give its list of targets (it was busy, or went) the
// list is asked for again.
constexpr int kTargetsAgainMs = 1000;

// The copy of the clipboard, dropped whenever the clipboard changes; while the list of another
// program's targets is read, and until it has been given, a copy that offers nothing.
struct CClipboardState {
    QStringList kept;
    std::shared_ptr<const CClipboardCopy> copy;
    QPointer<QClipboard> watched;
    QPointer<CXClipboardReader> targets;
    QElapsedTimer targetsFailed; // since the last reading of the targets failed
};

CClipboardState& State()
{
    static CClipboardState state;
    return state;
}

void DropCopy()
{
    CClipboardState& state = State();
    state.copy.reset();
    state.targetsFailed.invalidate();
    if (CXClipboardReader* reader = state.targets) {
        state.targets = nullptr;
        reader->disconnect();
        reader->Cancel();
        reader->deleteLater();
    }
}

// Asks another program's X clipboard for its targets, the copy following when they come.
void ReadTargets()
{
    CClipboardState& state = State();
    state.copy = CopyOfTargets({}, state.kept);
    state.targetsFailed.invalidate();
    // Owned by the clipboard, so that it is not left reading when the application ends.
    auto* reader = new CXClipboardReader(QGuiApplication::clipboard());
    state.targets = reader;
    QObject::connect(reader, &CXClipboardReader::Ended, reader, [reader] {
        CClipboardState& s = State();
        if (s.targets != reader)
            return;
        s.targets = nullptr;
        switch (reader->GetState()) {
        case CXClipboardReader::State::Received:
            s.copy = CopyOfTargets(reader->Targets(), s.kept);
            break;
        case CXClipboardReader::State::Refused: break; // it gives no list
        default: s.targetsFailed.start(); break;
        }
        reader->deleteLater();
    });
    reader->Start(SelectionName(QClipboard::Clipboard), QByteArrayLiteral("TARGETS"));
}

QString SizeText(qsizetype bytes)
{
    if (bytes < (qsizetype(1) << 20))
        return QStringLiteral("%1 バイト").arg(bytes);
    return QStringLiteral("%1 MB").arg(double(bytes) / double(1 << 20), 0, 'f', 1);
}

// How much of an answer has arrived, for the box of the wait.
QString ProgressText(const CXClipboardReader& reader)
{
    QString text =
        QString::fromLatin1(reader.Target()) + QStringLiteral(": ") + SizeText(reader.Arrived());
    if (reader.Expected() >= 0)
        text += QStringLiteral(" / ") + SizeText(reader.Expected());
    return text;
}

// Reads the first of targets that the owner of another program's X clipboard (or selection)
// gives, through a wait of window (what: the box's name for what is read); type: the target
// received.
ClipboardRead ReadForeign(QWidget* window, QClipboard::Mode mode, const QStringList& targets,
                          const QString& what, QByteArray& data, QString* type = nullptr)
{
    data.clear();
    if (targets.isEmpty())
        return ClipboardRead::Unread;
    CWindowWait wait(window ? window->window() : nullptr,
                     QStringLiteral("ｸﾘｯﾌﾟﾎﾞｰﾄﾞから%1を受け取っています").arg(what),
                     kClipboardReadBoundMs);
    // A target the owner refuses makes way for the next.
    std::vector<std::unique_ptr<CXClipboardReader>> readers;
    std::function<void()> next = [&] {
        auto* reader = readers.emplace_back(std::make_unique<CXClipboardReader>()).get();
        QObject::connect(reader, &CXClipboardReader::Progressed, reader,
                         [&wait, reader] { wait.SetProgress(ProgressText(*reader)); });
        QObject::connect(reader, &CXClipboardReader::Ended, reader, [&, reader] {
            if (reader->GetState() == CXClipboardReader::State::Refused &&
                readers.size() < std::size_t(targets.size()))
                next();
            else
                wait.Finish();
        });
        reader->Start(SelectionName(mode), targets.at(qsizetype(readers.size()) - 1).toLatin1());
    };
    next();
    const CWindowWait::Result waited = wait.Run();
    CXClipboardReader& reader = *readers.back();
    reader.Cancel();
    if (waited == CWindowWait::Result::Cancelled)
        return ClipboardRead::Cancelled;
    switch (reader.GetState()) {
    case CXClipboardReader::State::Received:
        if (reader.Type() != reader.Target())
            return ClipboardRead::Damaged;
        data = reader.TakeData();
        if (type)
            *type = QString::fromLatin1(reader.Target());
        return ClipboardRead::Received;
    case CXClipboardReader::State::TooLarge: return ClipboardRead::TooLarge;
    default: return ClipboardRead::Unread; // refused, gone, silent, or the wait's bound passed
    }
}

// A picture's bytes decoded under the rule of every picture (a decode of Qt's own for the
// clipboard would not be bound by it).
ClipboardRead Decoded(const QByteArray& bytes, CGlobalMem& dib)
{
    switch (DecodePicture(bytes, QByteArray(), dib)) {
    case LOAD_OK: return ClipboardRead::Received;
    case LOAD_TOOLARGE: return ClipboardRead::TooLarge;
    case LOAD_NOMEMORY: return ClipboardRead::Unread;
    default: return ClipboardRead::Damaged;
    }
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

// Inserts the text of the clipboard or of the X selection, read now, at the box's cursor (when
// the box is still there once it is read).
void PasteInto(QWidget* box, QClipboard::Mode mode)
{
    QPointer<QWidget> target(box);
    QString text;
    ClipboardText(box, text, mode);
    if (target)
        InsertText(target, text);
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
                    PasteInto(box, QClipboard::Clipboard);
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
                    PasteInto(box, QClipboard::Selection);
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
                        action->setEnabled(ClipboardCopy()->Offers(kText));
                        action->disconnect();
                        QObject::connect(action, &QAction::triggered, box,
                                         [box] { PasteInto(box, QClipboard::Clipboard); });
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
        DropCopy(); // a reading of the targets going on is for the copy dropped
    }
}

std::shared_ptr<const CClipboardCopy> ClipboardCopy()
{
    CClipboardState& state = State();
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard && state.watched != clipboard) {
        state.watched = clipboard;
        DropCopy();
        QObject::connect(clipboard, &QClipboard::changed, clipboard, [](QClipboard::Mode mode) {
            if (mode == QClipboard::Clipboard)
                DropCopy();
        });
    }
    if (!state.copy) {
        if (ForeignX(QClipboard::Clipboard))
            ReadTargets();
        else
            state.copy = TakeCopy(state.kept);
    } else if (state.targetsFailed.isValid() && state.targetsFailed.hasExpired(kTargetsAgainMs)) {
        // The owner did not give its list in time: a program busy for a while gives it later.
        ReadTargets();
    }
    return state.copy;
}

ClipboardRead ClipboardData(QWidget* window, const QString& format, const QString& what,
                            QByteArray& data)
{
    data.clear();
    const std::shared_ptr<const CClipboardCopy> copy = ClipboardCopy();
    if (!copy->Offers(format))
        return ClipboardRead::Unread;
    if (copy->foreign)
        return ReadForeign(window, QClipboard::Clipboard, {format}, what, data);
    data = copy->data.data(format);
    return copy->data.hasFormat(format) ? ClipboardRead::Received : ClipboardRead::Unread;
}

ClipboardRead ClipboardPicture(QWidget* window, CGlobalMem& dib, QByteArray* fileBytes)
{
    dib.Free();
    if (fileBytes)
        fileBytes->clear();
    const std::shared_ptr<const CClipboardCopy> copy = ClipboardCopy();
    if (!copy->picture)
        return ClipboardRead::Unread;
    QByteArray bytes;
    ClipboardRead result = ClipboardRead::Unread;
    if (copy->foreign) {
        result = ReadForeign(window, QClipboard::Clipboard, PictureTypesOf(copy->targets),
                             QStringLiteral("画像"), bytes);
        if (result == ClipboardRead::Received)
            result = Decoded(bytes, dib);
    } else if (const QMimeData* live = LiveData(QClipboard::Clipboard)) {
        // The toolkit's own: the first type that gives a picture, the preferred ones first.
        const QStringList types = PictureTypesOf(live->formats());
        for (const QString& type : types) {
            bytes = live->data(type);
            result = bytes.isEmpty() ? ClipboardRead::Unread : Decoded(bytes, dib);
            if (result == ClipboardRead::Received || result == ClipboardRead::TooLarge)
                break;
        }
        if (types.isEmpty() && live->hasImage()) {
            // A picture handed over inside this program as an image: nothing to decode.
            const QImage image = qvariant_cast<QImage>(live->imageData());
            if (image.isNull())
                return ClipboardRead::Unread;
            if (!PictureSizeAllowed(image.width(), image.height()))
                return ClipboardRead::TooLarge;
            dib = PackedDibFromImage(image);
            return dib ? ClipboardRead::Received : ClipboardRead::Unread;
        }
    }
    if (result == ClipboardRead::Received && fileBytes)
        *fileBytes = bytes;
    return result;
}

ClipboardRead ClipboardUrls(QWidget* window, QList<QUrl>& urls)
{
    urls.clear();
    QByteArray list;
    const ClipboardRead result = ClipboardData(window, kUrls, QStringLiteral("ﾌｧｲﾙの一覧"), list);
    if (result == ClipboardRead::Received) {
        QMimeData read;
        read.setData(kUrls, list);
        urls = read.urls();
    }
    return result;
}

const QStringList& ClipboardPictureTypes()
{
    static const QStringList types{QStringLiteral("image/png"), QStringLiteral("image/bmp"),
                                   QStringLiteral("image/x-bmp"), QStringLiteral("image/jpeg")};
    return types;
}

ClipboardRead ClipboardText(QWidget* window, QString& text, QClipboard::Mode mode)
{
    text.clear();
    if (ForeignX(mode)) {
        // The text targets the clipboard offers, or for the selection any of them.
        QStringList targets = TextTargets();
        if (mode == QClipboard::Clipboard) {
            const QStringList offered = ClipboardCopy()->targets;
            targets.removeIf([&](const QString& target) { return !offered.contains(target); });
        }
        QByteArray bytes;
        QString type;
        const ClipboardRead result =
            ReadForeign(window, mode, targets, QStringLiteral("文字"), bytes, &type);
        if (result == ClipboardRead::Received)
            text = type == QLatin1String("STRING") ? QString::fromLatin1(bytes)
                                                   : QString::fromUtf8(bytes);
        return result;
    }
    if (mode == QClipboard::Clipboard) {
        const std::shared_ptr<const CClipboardCopy> copy = ClipboardCopy();
        if (copy->data.hasText())
            text = copy->data.text();
    } else if (const QMimeData* live = LiveData(mode)) {
        text = live->text();
    }
    return text.isNull() ? ClipboardRead::Unread : ClipboardRead::Received;
}

void InstallTextPasteGuard()
{
    InstallApplicationFilter<CTextPasteGuard>();
}
