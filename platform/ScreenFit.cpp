// Keeps every dialog, and the viewer windows put under the rule, inside the available area of
// its screen as it is shown.
#include "ScreenFit.h"

#include "ApplicationFilter.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QLayout>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
#include <QVariant>
#include <QWindow>
#include <algorithm>

namespace {

constexpr const char* kAreaName = "screenFitArea";
// Set on a window that is not a dialog but is kept on the screen as the dialogs are.
constexpr const char* kWantedName = "screenFitWanted";
constexpr const char* kPendingName = "screenFitPending";
// Set while a window was fitted with the frame of another window standing in for its own.
constexpr const char* kGuessedName = "screenFitGuessedFrame";

// The frame the window system has put around a window; none while it has not framed it yet.
// (The frame geometry of a widget lags behind a change of its size, so it is not used.)
QMargins MarginsOf(const QWidget* w)
{
    const QWindow* handle = w->windowHandle();
    if (!handle || !w->isVisible())
        return QMargins();
    const QMargins m = handle->frameMargins();
    if (m.left() < 0 || m.top() < 0 || m.right() < 0 || m.bottom() < 0)
        return QMargins();
    return m;
}

// Whether the window's own frame is known: it has one, or it shows on the screen without one
// (no window manager frames it).
bool FrameKnown(const QWidget* w)
{
    const QWindow* handle = w->windowHandle();
    return handle && w->isVisible() && (!MarginsOf(w).isNull() || handle->isExposed());
}

// The frame the window system puts around the window: a window not shown yet does not know
// its own, so the frame of a shown window (its parent's, else the active one's) stands in.
QMargins FrameMargins(QWidget* window, bool* guessed)
{
    const QMargins own = MarginsOf(window);
    *guessed = !FrameKnown(window);
    if (!*guessed)
        return own;
    QWidget* parent = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    for (QWidget* w : {parent, QApplication::activeWindow()})
        if (w && w != window && w->isVisible())
            if (const QMargins m = MarginsOf(w); !m.isNull())
                return m;
    return own;
}

QScreen* ScreenOf(QWidget* window)
{
    if (QScreen* s = QGuiApplication::screenAt(window->geometry().center()))
        return s;
    if (QWidget* parent = window->parentWidget())
        if (QScreen* s = parent->window()->screen())
            return s;
    return window->screen() ? window->screen() : QGuiApplication::primaryScreen();
}

// Moves what the window holds into a scroll area that fills it: its layout with the widgets in
// it, and the widgets it places by hand at their places.
void WrapInScrollArea(QWidget* window)
{
    auto* contents = new QWidget;
    contents->setObjectName(QStringLiteral("screenFitContents"));
    QList<QWidget*> placed;
    for (QObject* o : window->children())
        if (auto* w = qobject_cast<QWidget*>(o); w && !w->isWindow())
            placed << w;
    QSize size = window->size();
    if (QLayout* layout = window->layout()) {
        size = size.expandedTo(layout->totalMinimumSize());
        contents->setLayout(layout); // takes the layout and its widgets over
    } else {
        contents->setFixedSize(size);
    }
    for (QWidget* w : placed) {
        if (w->parentWidget() != window)
            continue; // gone with the layout
        const bool hidden = w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide);
        const QRect g = w->geometry();
        w->setParent(contents);
        w->setGeometry(g);
        w->setVisible(!hidden);
    }
    if (!contents->layout())
        contents->resize(size);
    window->setMinimumSize(0, 0);
    window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    auto* area = new QScrollArea(window);
    area->setObjectName(QString::fromLatin1(kAreaName));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(contents->layout() != nullptr);
    area->setWidget(contents);
    auto* outer = new QVBoxLayout(window);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(area);
    area->show();
}

class CScreenFitFilter : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::Show && type != QEvent::Resize && type != QEvent::Move &&
            type != QEvent::Paint)
            return false;
        auto* window = qobject_cast<QWidget*>(watched);
        if (!window || !window->isWindow() ||
            !(qobject_cast<QDialog*>(window) || window->property(kWantedName).toBool()))
            return false;
        if (type == QEvent::Show) {
            FitWindowToScreen(window);
        } else if (type == QEvent::Resize) {
            // A shown window that grows (its layout changed) is fitted again once it has
            // taken its new size.
            FitLater(window);
        } else if (window->property(kGuessedName).toBool() && FrameKnown(window)) {
            // The window system has framed it (it moves) or shows it unframed (it paints):
            // fitted again with its own frame. Later moves are the user's.
            FitLater(window);
        }
        return false;
    }

private:
    void FitLater(QWidget* window)
    {
        if (!window->isVisible() || window->property(kPendingName).toBool())
            return;
        window->setProperty(kPendingName, true);
        QPointer<QWidget> d(window);
        QMetaObject::invokeMethod(
            this,
            [d] {
                if (!d)
                    return;
                d->setProperty(kPendingName, false);
                if (d->isVisible())
                    FitWindowToScreen(d);
            },
            Qt::QueuedConnection);
    }
};

} // namespace

int FitWindowToScreen(QWidget* window)
{
    if (!window || !window->isWindow())
        return 0;
    QScreen* screen = ScreenOf(window);
    if (!screen)
        return 0;
    bool guessed = false;
    const QMargins frame = FrameMargins(window, &guessed);
    window->setProperty(kGuessedName, guessed);
    const QRect avail = screen->availableGeometry().marginsRemoved(frame);
    if (avail.isEmpty())
        return 0;
    int wrapped = 0;
    // A message box sizes itself to the screen as it shows (its text wraps, even inside a long
    // path) and its buttons are its own: it is only kept on the screen.
    const bool sizesItself = qobject_cast<QMessageBox*>(window) != nullptr;
    const QSize least =
        window->layout() ? window->layout()->totalMinimumSize() : window->minimumSize();
    if (!sizesItself &&
        (least.width() > avail.width() || least.height() > avail.height() ||
         window->width() > avail.width() || window->height() > avail.height())) {
        const bool fixed = window->minimumSize() == window->maximumSize();
        const bool scrolls = window->findChild<QScrollArea*>(QString::fromLatin1(kAreaName),
                                                             Qt::FindDirectChildrenOnly);
        if (!scrolls &&
            (least.width() > avail.width() || least.height() > avail.height() ||
             (fixed && !window->layout()))) {
            const QSize want = window->size().expandedTo(least);
            WrapInScrollArea(window);
            // Room for the scroll bars that the smaller side brings.
            const int bar = window->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
            QSize size = want;
            if (want.height() > avail.height())
                size.rwidth() += bar;
            if (want.width() > avail.width())
                size.rheight() += bar;
            window->resize(size.boundedTo(avail.size()));
            wrapped = 1;
        } else {
            // Also one that scrolls already, fitted again once its own frame is known.
            window->resize(window->size().boundedTo(avail.size()));
        }
    }
    // A window nobody placed, not framed yet, is left where the window system places it (an X11
    // window manager centres a dialog itself; moving it now would pin it to a corner): it is
    // fitted again once framed.
    if (guessed && !window->testAttribute(Qt::WA_Moved))
        return wrapped;
    // Moved inside the area (its top left corner when it is larger); move() places the frame.
    QRect g = window->geometry();
    g.moveLeft(std::max(avail.left(), std::min(g.left(), avail.right() + 1 - g.width())));
    g.moveTop(std::max(avail.top(), std::min(g.top(), avail.bottom() + 1 - g.height())));
    if (g.topLeft() != window->geometry().topLeft())
        window->move(g.left() - frame.left(), g.top() - frame.top());
    return wrapped;
}

void InstallScreenFit()
{
    InstallApplicationFilter<CScreenFitFilter>();
}

void FitToScreenWhenShown(QWidget* window)
{
    if (window)
        window->setProperty(kWantedName, true);
}

int ScreenFitInstalled()
{
    return ApplicationFilter<CScreenFitFilter>() ? 1 : 0;
}
