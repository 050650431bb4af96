// The main frame's window: its placement saved, restored and fitted to the screen, the side
// panel's width, closing, and files dropped on the window.

#include "CMainFrameInternal.h"

#include "CQuorvi3App.h"
#include "CQuorvi3Doc.h"
#include "CQuorvi3View.h"

#include "platform/Profile.h"
#include "platform/WinGdi.h"

#include "sheets/CSidePanelView.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QWindow>

#include <algorithm>

using namespace mainframedetail;

// ---- Placement -----------------------------------------------------------------------------------

WINDOWPLACEMENT CMainFrame::GetWindowPlacement() const
{
    WINDOWPLACEMENT wp;
    wp.flags = 0;
    wp.showCmd = isMinimized() ? SW_SHOWMINIMIZED
        : isMaximized()        ? SW_SHOWMAXIMIZED
                               : SW_SHOWNORMAL;
    QRect r = isVisible() && (isMinimized() || isMaximized()) ? normalGeometry() : geometry();
    if (!r.isValid())
        r = geometry();
    wp.ptMinPosition = {-1, -1};
    wp.ptMaxPosition = {-1, -1};
    wp.rcNormalPosition = {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    return wp;
}

QRect CMainFrame::FitToScreen(const QRect& client) const
{
    // A placement saved on a larger screen (or another arrangement of screens) comes back whole,
    // frame included, on the screen the window would lie on.
    QScreen* screen = QGuiApplication::screenAt(client.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return client;
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    const QRect outer = client.marginsAdded(frame);
    const QRect avail = screen->availableGeometry();
    const QSize minimum = minimumSize().grownBy(frame);
    const RECT r = FitWindowRect(
        RECT{outer.left(), outer.top(), outer.left() + outer.width(), outer.top() + outer.height()},
        RECT{avail.left(), avail.top(), avail.left() + avail.width(), avail.top() + avail.height()},
        minimum.width(), minimum.height());
    return QRect(int(r.left), int(r.top), int(r.right - r.left), int(r.bottom - r.top))
        .marginsRemoved(frame);
}

void CMainFrame::SetWindowPlacement(const WINDOWPLACEMENT& wp)
{
    const RECT& r = wp.rcNormalPosition;
    setGeometry(FitToScreen(QRect(r.left, r.top, std::max(0, int(r.right - r.left)),
                                  std::max(0, int(r.bottom - r.top)))));
    if (wp.showCmd == SW_SHOWMAXIMIZED)
        setWindowState(windowState() | Qt::WindowMaximized);
    else
        setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized));
}

QSize CMainFrame::PanelPageSize() const
{
    return CSidePanelView::FirstPageSize();
}

WINDOWPLACEMENT CMainFrame::DefaultPlacement() const
{
    QScreen* screen = QGuiApplication::primaryScreen();
    QRect avail = screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);
    // The full-screen client area is the available area; its height less a title bar plus a
    // menu is the available height again, near enough.
    const int cx = avail.width();
    const int cy = avail.height();
    const int width = MulDiv(cx, 90, 100);
    const int height = MulDiv(cy, 90, 100);
    WINDOWPLACEMENT wp;
    wp.flags = 0;
    wp.showCmd = SW_SHOWNORMAL;
    wp.ptMinPosition = {-1, -1};
    wp.ptMaxPosition = {-1, -1};
    const int left = avail.left() + (cx - width) / 2;
    const int top = avail.top() + (cy - height) / 2;
    wp.rcNormalPosition = {left, top, left + width, top + height};
    // The side panel's first page must fit: the bottom grows by what the pane lacks.
    CQuorvi3App* app = QuorviApp();
    const int marginTop = app ? app->m_nPanelMarginTop : 9;
    const int marginBottom = app ? app->m_nPanelMarginBottom : 9;
    int chrome = 0;
    if (menuWidget())
        chrome += menuWidget()->sizeHint().height();
    if (m_wndPanelBar)
        chrome += m_wndPanelBar->sizeHint().height();
    if (m_wndEditBar)
        chrome += m_wndEditBar->sizeHint().height();
    if (QStatusBar* sb = findChild<QStatusBar*>())
        chrome += sb->sizeHint().height();
    const int paneHeight = height - chrome;
    const int need = marginTop + marginBottom + PanelPageSize().height() - paneHeight;
    if (need > 0)
        wp.rcNormalPosition.bottom += need;
    return wp;
}

void CMainFrame::ApplyPlacementAtCreation()
{
    WINDOWPLACEMENT wp;
    std::string saved =
        CProfile::GetProfileString(QStringLiteral("Settings"), QStringLiteral("WindowsPosition"));
    if (!ParseWindowPlacement(saved, wp) || wp.showCmd == SW_SHOWMINIMIZED)
        wp = DefaultPlacement();
    SetWindowPlacement(wp);
    m_placement = wp;
    if (CQuorvi3App* app = QuorviApp())
        app->m_placement = wp;
}

int CMainFrame::PanelWidthNeeded() const
{
    // What the canvas width of a first start leaves to the panel (its first page, its margins
    // and the frames), and room for the scroll bar of a panel taller than the window.
    CQuorvi3App* app = QuorviApp();
    const int marginLeft = app ? app->m_nPanelMarginLeft : 11;
    const int marginRight = app ? app->m_nPanelMarginRight : 11;
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    return PanelPageSize().width() + marginLeft + marginRight + 3 * frame + scrollBar;
}

void CMainFrame::FitPanes(int total)
{
    // The canvas keeps the width asked for where the side panel still gets its own; the panel
    // never gets less (a saved width may come from a wider window or a larger screen).
    const int canvas = std::clamp(m_nPendingPaneWidth, 0, std::max(0, total - PanelWidthNeeded()));
    m_wndSplitter->setSizes({canvas, std::max(1, total - canvas)});
}

void CMainFrame::ApplyPaneWidth()
{
    int width = geometry().width() - PanelWidthNeeded();
    std::string saved =
        CProfile::GetProfileString(QStringLiteral("Settings"), QStringLiteral("WndPaneSize"));
    int w = 0, h = 0;
    if (std::sscanf(saved.c_str(), "%d,%d", &w, &h) == 2)
        width = w;
    m_nPendingPaneWidth = std::max(0, width);
    FitPanes(std::max(m_wndSplitter->width(), geometry().width()));
}

namespace {

// Calls fit at the window's exposures and moves until it answers that it is done, then goes.
class CFrameFitWatch : public QObject {
public:
    CFrameFitWatch(QWindow* window, std::function<bool()> fit)
        : QObject(window), m_fit(std::move(fit))
    {
        window->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if ((event->type() == QEvent::Expose || event->type() == QEvent::Move) && !m_done)
            // After the window system's own handling of the event.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (!m_done && m_fit()) {
                        m_done = true;
                        deleteLater();
                    }
                },
                Qt::QueuedConnection);
        return false;
    }

private:
    std::function<bool()> m_fit;
    bool m_done = false;
};

} // namespace

void CMainFrame::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!m_bShownOnce && m_nPendingPaneWidth >= 0) {
        m_bShownOnce = true;
        FitWindowToScreen();
        // A window manager may put its frame around the window only after it is shown: the
        // window is fitted again once the frame is known (a window shown maximised, when it is
        // first restored).
        if (QWindow* window = windowHandle(); window && window->frameMargins().isNull())
            new CFrameFitWatch(window, [this, window] {
                if (window->frameMargins().isNull() || isMaximized() || isMinimized() ||
                    isFullScreen())
                    return false;
                FitWindowToScreen();
                return true;
            });
        FitPanes(m_wndSplitter->width() - m_wndSplitter->handleWidth());
    }
}

void CMainFrame::FitWindowToScreen()
{
    if (isMaximized() || isMinimized() || isFullScreen())
        return;
    const QRect fitted = FitToScreen(geometry());
    if (fitted != geometry())
        setGeometry(fitted);
}

void CMainFrame::SavePlacement()
{
    WINDOWPLACEMENT wp = GetWindowPlacement();
    wp.flags = 0;
    if (isMaximized() &&
        (wp.showCmd == SW_HIDE || wp.showCmd == SW_SHOWMINIMIZED ||
         wp.showCmd == SW_SHOWMINNOACTIVE))
        wp.showCmd = SW_SHOWNORMAL;
    CProfile::WriteProfileString(QStringLiteral("Settings"), QStringLiteral("WindowsPosition"),
                                 FormatWindowPlacement(wp));
    const QList<int> sizes = m_wndSplitter->sizes();
    char buf[40];
    std::snprintf(buf, sizeof buf, "%d,%d", sizes.isEmpty() ? 0 : sizes[0],
                  m_wndSplitter->height());
    CProfile::WriteProfileString(QStringLiteral("Settings"), QStringLiteral("WndPaneSize"), buf);
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // A print job running: the window stays until the user chose to stop it and it has ended.
    if (CQuorvi3View* view = GetCanvasView(); view && view->StopPrintingToClose()) {
        event->ignore();
        return;
    }
    SavePlacement();
    if (m_pDoc && !m_pDoc->SaveModified()) {
        event->ignore();
        return;
    }
    event->accept();
}

// ---- Dropped files -------------------------------------------------------------------------------

void CMainFrame::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls() ||
        event->mimeData()->hasFormat(QString::fromLatin1(catalogue::PictureMimeType())))
        event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event)
{
    // A picture dragged from a catalogue panel goes onto the card.
    const QString picture = QString::fromLatin1(catalogue::PictureMimeType());
    if (event->mimeData()->hasFormat(picture)) {
        event->acceptProposedAction();
        catalogue::InsertPictureFile(CatalogueTargetOf(m_pDoc, GetCanvasView()),
                                     QString::fromUtf8(event->mimeData()->data(picture)));
        return;
    }
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            paths << url.toLocalFile();
    if (paths.isEmpty())
        return;
    event->acceptProposedAction();
    activateWindow();
    OpenDroppedFiles(paths);
}

void CMainFrame::OpenDroppedFiles(const QStringList& dropped)
{
    // Pictures go into the label and designs are loaded into it; documents are opened.
    QStringList paths;
    for (const QString& p : dropped) {
        CQuorvi3View* view = GetCanvasView();
        if (!view || view->OpenDroppedFile(p) < 0)
            paths << p;
    }
    if (paths.isEmpty()) {
        UpdateCommandUI();
        return;
    }
    if (m_openFile) {
        for (const QString& p : paths)
            m_openFile(p);
    } else if (CQuorvi3App* app = QuorviApp()) {
        app->OpenDroppedFiles(paths);
    }
    UpdateCommandUI();
}
