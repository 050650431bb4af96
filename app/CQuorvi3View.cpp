/*
 * Scrolling canvas that shows a document's page on screen and draws its printed sheets through the
 * same OnDraw. Invalidation gathers areas in m_dirty; the paint event redraws that region in an
 * off-screen buffer and copies the buffer to the viewport. OnPrepareDC turns zoom and scroll
 * position into a mapping in tenths of a millimetre with its origin at the middle of the desk, and
 * the point conversions share it. Commands for zoom, repainting and undo are handled here, and the
 * rest are offered to groups of handlers in turn.
 */
#include "CQuorvi3View.h"

#include "CCanvasToolManager.h"
#include "CQuorvi3App.h"
#include "CQuorvi3Doc.h"
#include "CViewCanvasSite.h"

#include "graphics/CDIB.h"
#include "graphics/CUserException.h"
#include "model/CTxBackGround.h"
#include "model/CTxEditSite.h"
#include "model/CTxFigParts.h"
#include "model/CTxImageParts.h"
#include "model/CTxLineParts.h"
#include "model/CTxPage.h"
#include "model/CTxParts.h"
#include "model/CTxPolyParts.h"
#include "model/PartAttributes.h"
#include "platform/CCmdUI.h"
#include "platform/CDC.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "res/CommandIds.h"
#include "res/StringTable.h"

#include <QFocusEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace {

// Smallest client side, in pixels, that a fitted zoom is worked out from. A 10 pixel window less a
// 17 pixel scroll bar would otherwise give -7 and a negative zoom.
constexpr int kMinClient = 16;
constexpr int kPageStep = 256;
constexpr int kLineStep = 16;

// Halves away from zero, as device coordinates are rounded.
int RoundHalfAway(double v)
{
    // Negative values are mirrored before flooring: -2.5 gives -3, where floor(v + 0.5) alone
    // would give -2.
    return int(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5));
}

} // namespace

CQuorvi3View::CQuorvi3View(CQuorvi3Doc* doc, QWidget* parent)
    : QAbstractScrollArea(parent), m_pDoc(doc), m_pSite(std::make_unique<CViewCanvasSite>()),
      m_pTools(std::make_unique<CCanvasToolManager>()), m_buffer(nullptr, 96)
{
    m_pTools->Attach(this, m_pSite.get());
    viewport()->setMouseTracking(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Qt is told not to erase the viewport, because paintEvent covers it from the back buffer;
    // erasing first would flicker.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);
    m_buffer.SetWidget(viewport());
    m_buffer.SetDpi(logicalDpiX() > 0 ? logicalDpiX() : 96);
    // The back buffer is made at the viewport's size when first drawn into: views that only
    // print (one per print worker) never need one.
    LoadSettings();
    // Registered last, once the tools and settings are in place, as the document can call the view
    // from here on.
    if (m_pDoc)
        m_pDoc->SetCanvasView(this);
}

// A drag is given up first, while the site and the tools still exist. The document's pointer is
// cleared only if it still names this view, so that a view registered later is not cut off.
CQuorvi3View::~CQuorvi3View()
{
    m_pTools->AbandonDrag();
    m_pSite->EnableAutoScroll(0);
    if (m_pDoc && m_pDoc->GetCanvasView() == static_cast<ICanvasView*>(this))
        m_pDoc->SetCanvasView(nullptr);
}

// ---- Settings ---------------------------------------------------------------------------------

void CQuorvi3View::LoadSettings()
{
    const QString c = QStringLiteral("Config");
    m_bContinueParts = CProfile::GetProfileInt(c, "ContinueParts", 0);
    m_bGuideUse = CProfile::GetProfileInt(c, "GuidelineUse", 0);
    // A COLORREF holds red in its low byte, then green, then blue, so the margin colour's default
    // of 255 below is pure red.
    m_crGuide = COLORREF(CProfile::GetProfileInt(c, "GuidelineColor", 33280));
    m_nGuideType = CProfile::GetProfileInt(c, "GuidelineType", 0);
    m_bGridUse = CProfile::GetProfileInt(c, "GridUse", 0);
    m_bGridFit = CProfile::GetProfileInt(c, "GridFit", 0);
    m_nGridPitch = CProfile::GetProfileInt(c, "GridPitch", 100);
    m_nGridType = CProfile::GetProfileInt(c, "GridType", 0);
    m_crGrid = COLORREF(CProfile::GetProfileInt(c, "GridColor", 12632256));
    m_bGridSkip = CProfile::GetProfileInt(c, "GridSkip", 0);
    m_bGridFront = CProfile::GetProfileInt(c, "GridFront", 1);
    m_nUndoDepth = CProfile::GetProfileInt(c, "Undo", 4);
    m_crMargin = COLORREF(CProfile::GetProfileInt(c, "MarginColor", 255));
    LoadDeskColour(m_bFront);
}

// The two sides have separate settings and defaults, pale cyan for the front and pale yellow for
// the back, so the colour has to be loaded again whenever the side changes.
void CQuorvi3View::LoadDeskColour(int front)
{
    if (front)
        m_crDesk =
            COLORREF(CProfile::GetProfileInt("Config", "DesktopColor", int(RGB(224, 255, 255))));
    else
        m_crDesk =
            COLORREF(CProfile::GetProfileInt("Config", "BacktopColor", int(RGB(255, 255, 224))));
}

void CQuorvi3View::SetFrontSide(int front)
{
    m_bFront = front ? 1 : 0;
    LoadDeskColour(m_bFront);
}

// Sets two flags with different lives: m_bQuickRepaint is used up by TakeQuickRepaint at the start
// of the sheet drawing, while m_bQuickPending stays set until that draw ends or is abandoned. No
// repaint is scheduled here.
void CQuorvi3View::RequestQuickRepaint(int previousLabel)
{
    m_nPreviousLabel = previousLabel;
    m_bQuickRepaint = 1;
    m_bQuickPending = 1;
}

// Reading the flag also clears it, so that one request shapes one draw and the next is a full one.
int CQuorvi3View::TakeQuickRepaint()
{
    const int was = m_bQuickRepaint;
    m_bQuickRepaint = 0;
    return was;
}

void CQuorvi3View::SetLayers(int parts, int background, int frames)
{
    m_bPartsLayer = parts;
    m_bBackgroundLayer = background;
    m_bFramesLayer = frames;
}

// Takes the total first and the remaining copies second, the reverse of SetPrintCopies, which sets
// the same two fields.
void CQuorvi3View::SetCopies(int copies, int left)
{
    m_nCopies = copies;
    m_nCopiesLeft = left;
}

// ---- Zoom -------------------------------------------------------------------------------------

double CQuorvi3View::ComputeZoom(int mode, double fixedZoom, int clientWidth, int clientHeight,
                                 int scrollBarWidth, int scrollBarHeight, int dpiX, int dpiY,
                                 double labelWidth, double labelHeight)
{
    double zoom = fixedZoom;
    // Mode 0 keeps the fixed zoom; 1 fits the width, 2 the height, and other values the tighter of
    // the two. The factor 0.95 leaves a small border round the label.
    if (mode != 0) {
        const int w = std::max(kMinClient, clientWidth - scrollBarWidth);
        const int h = std::max(kMinClient, clientHeight - scrollBarHeight);
        // Pixels become tenths of a millimetre at 254 to the inch and are then compared with the
        // label. With 800 pixels, a 17 pixel bar, 96 dpi and a label 2100 wide: 783 * 254 / 96 is
        // about 2072, which is 98.7 percent, or 93.7 after the border. A zero size or dpi gives
        // the maximum, which also avoids the division.
        const double fitW =
            labelWidth > 0 && dpiX > 0 ? w * 254.0 / dpiX * 100.0 / labelWidth : kMaxZoom;
        const double fitH =
            labelHeight > 0 && dpiY > 0 ? h * 254.0 / dpiY * 100.0 / labelHeight : kMaxZoom;
        if (mode == 1)
            zoom = fitW * 0.95;
        else if (mode == 2)
            zoom = fitH * 0.95;
        else
            zoom = std::min(fitW, fitH) * 0.95;
    }
    // Fixed zooms pass through here too, so an out-of-range m_dZoom is limited whenever it is
    // read.
    return std::clamp(zoom, kMinZoom, kMaxZoom);
}

// Takes the first larger entry, which is the nearest one only while kZoomSteps is in ascending
// order. A fitted zoom between two steps moves to the upper one; at or above the last step the
// value comes back unchanged.
double CQuorvi3View::NextZoomStep(double current)
{
    for (int step : kZoomSteps)
        if (step > current)
            return step;
    return current;
}

// Searches from the large end, so the first smaller entry is the nearest. At or below the first
// step the value comes back unchanged.
double CQuorvi3View::PreviousZoomStep(double current)
{
    for (int i = int(std::size(kZoomSteps)) - 1; i >= 0; --i)
        if (kZoomSteps[i] < current)
            return kZoomSteps[i];
    return current;
}

QSize CQuorvi3View::ComputeScrollTotal(double zoom, int dpiX, int dpiY)
{
    // Desk units that one inch of screen covers at this zoom: 254 at 100 percent, 127 at 200, so
    // doubling the zoom doubles the scrollable size.
    const double s = 254.0 * 100.0 / zoom;
    return QSize(int(dpiX * double(kDeskSize) / s), int(dpiY * double(kDeskSize) / s));
}

// The point is measured from the middle of the desk, hence the added half. At 100 percent and 96
// dpi a point 254 units to the right moves the target by 96 pixels. Only the lower end is limited
// here; the scroll bar's own range limits the upper one.
QPoint CQuorvi3View::ComputeScrollCentre(double zoom, int dpiX, int dpiY, const DPoint& point,
                                         const QSize& client)
{
    const double s = 254.0 * 100.0 / zoom;
    const int tx = int(dpiX * (kDeskSize / 2 + point.x) / s);
    const int ty = int(dpiY * (kDeskSize / 2 + point.y) / s);
    return QPoint(std::max(0, tx - client.width() / 2), std::max(0, ty - client.height() / 2));
}

// Gives the pixels that 254 units take up, as whole numbers: 96 dpi at 93.7 percent is 89.95 and
// becomes 90. The drawn scale can therefore differ slightly from the unrounded one used for the
// scroll sizes.
SIZE CQuorvi3View::ComputeViewportExtent(double zoom, int dpiX, int dpiY)
{
    const double z = zoom * 0.01;
    return SIZE{RoundHalfAway(dpiX * z), RoundHalfAway(dpiY * z)};
}

// With skip on, widens the pitch by whole multiples until lines are at least 10 pixels apart, up
// to tenfold. A pitch of 100 at 0.03 pixels per unit gives 3, 6, 9, then 12 pixels, so the step is
// 400. A pitch of zero or less comes back as it is, and callers that loop by the step must refuse
// it.
int CQuorvi3View::ComputeGridStep(int pitch, int skip, double pixelsPerUnit)
{
    if (pitch <= 0)
        return pitch;
    if (!skip)
        return pitch;
    int k = 1;
    while (k < 10 && pitch * k * pixelsPerUnit < 10.0)
        ++k;
    return pitch * k;
}

int CQuorvi3View::ScreenDpiX() const
{
    return m_buffer.Dpi();
}

int CQuorvi3View::ScreenDpiY() const
{
    return m_buffer.Dpi();
}

// The size that a fitted zoom is measured against, in tenths of a millimetre; without a document
// it is A4 upright. Outside sheet mode it follows the current page, so changing that page can
// change the zoom.
DPoint CQuorvi3View::GetShownSize() const
{
    if (!m_pDoc)
        return DPoint{2100, 2970};
    if (m_bSheetMode || !m_pCurrentPage)
        return m_pDoc->GetLabelSize();
    return m_pDoc->GetPageLabelSize(m_pCurrentPage);
}

// Worked out afresh on each call. In the fit modes the result follows the viewport and the page
// shown, and m_dZoom has no part in it.
double CQuorvi3View::GetZoomPercent() const
{
    const DPoint size = GetShownSize();
    const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const QSize client = viewport()->size();
    return ComputeZoom(m_nZoomMode, m_dZoom, client.width(), client.height(), extent, extent,
                       ScreenDpiX(), ScreenDpiY(), size.x, size.y);
}

QPoint CQuorvi3View::GetScrollPosition() const
{
    return QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

void CQuorvi3View::ApplyScrollBars()
{
    const QSize client = viewport()->size();
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    // The range ends where the last part of the desk reaches the window's edge: a total of 1000
    // with a client of 800 scrolls from 0 to 200. If everything fits, the range is 0 to 0.
    h->setRange(0, std::max(0, m_scrollTotal.width() - client.width()));
    v->setRange(0, std::max(0, m_scrollTotal.height() - client.height()));
    h->setPageStep(kPageStep);
    v->setPageStep(kPageStep);
    h->setSingleStep(kLineStep);
    v->setSingleStep(kLineStep);
}

void CQuorvi3View::UpdateScrollSizes(int centre, const DPoint* point)
{
    const double zoom = GetZoomPercent();
    m_scrollTotal = ComputeScrollTotal(zoom, ScreenDpiX(), ScreenDpiY());
    // The ranges must be set before the positions, because a scroll bar cuts a value to the range
    // it has at that moment.
    ApplyScrollBars();
    if (centre) {
        const QPoint pos = ComputeScrollCentre(zoom, ScreenDpiX(), ScreenDpiY(),
                                               point ? *point : DPoint{0, 0}, viewport()->size());
        horizontalScrollBar()->setValue(pos.x());
        verticalScrollBar()->setValue(pos.y());
    }
    RepaintAll();
}

void CQuorvi3View::SetZoomFixed(double zoom, const DPoint* centre)
{
    // Zoom and mode are stored before the update, which reads them back through GetZoomPercent.
    // Mode 0 also ends any fitting, so later resizes leave this zoom alone.
    m_dZoom = zoom;
    m_nZoomMode = 0;
    UpdateScrollSizes(1, centre);
    RepaintAll();
    emit ViewStateChanged();
}

int CQuorvi3View::ZoomIn(const DPoint* point)
{
    // Steps from the zoom in effect, fitted or fixed, so leaving a fit mode goes to the next step
    // above what is on screen. At the limit a message is shown, the click mode is reset and 0 is
    // returned.
    const double current = GetZoomPercent();
    if (current >= kMaxZoom) {
        AfxMessageBox(42044, MB_OK);
        m_nClickMode = 0;
        return 0;
    }
    SetZoomFixed(NextZoomStep(current), point);
    return 1;
}

int CQuorvi3View::ZoomOut(const DPoint* point)
{
    const double current = GetZoomPercent();
    if (current <= kMinZoom) {
        AfxMessageBox(42045, MB_OK);
        m_nClickMode = 0;
        return 0;
    }
    SetZoomFixed(PreviousZoomStep(current), point);
    return 1;
}

void CQuorvi3View::SetZoomPreset(UINT command)
{
    if (command < ID_ZOOM_25 || command > ID_ZOOM_400)
        return;
    // The command's distance from ID_ZOOM_25 is the index, so these ids must be consecutive and in
    // the order of kZoomSteps.
    const double preset = kZoomSteps[command - ID_ZOOM_25];
    // Choosing the preset already in force changes nothing, which keeps the user's scroll
    // position.
    if (m_nZoomMode == 0 && m_dZoom == preset)
        return;
    DPoint centre{0, 0};
    // With parts selected, the view centres on the middle of their bounds: edges at 100 and 500
    // give 300. Otherwise it centres on the middle of the desk.
    if (!m_bSheetMode && m_pCurrentPage && m_pCurrentPage->GetSelectedCount() > 0) {
        DRect bounds;
        m_pCurrentPage->GetSelectionBounds(bounds);
        centre = DPoint{(bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2};
    }
    SetZoomFixed(preset, &centre);
}

void CQuorvi3View::ZoomToFit()
{
    if (m_nZoomMode == 3)
        return;
    m_nZoomMode = 3;
    UpdateScrollSizes(1, nullptr);
    emit ViewStateChanged();
}

bool CQuorvi3View::OnCommand(UINT id)
{
    switch (id) {
    case ID_ZOOM_IN: ZoomIn(nullptr); return true;
    case ID_ZOOM_OUT: ZoomOut(nullptr); return true;
    case ID_ZOOM_FIT: ZoomToFit(); return true;
    case ID_VIEW_REFRESH: RepaintAll(); return true;
    case ID_VIEW_CENTER_PAPER: UpdateScrollSizes(1, nullptr); return true;
    case ID_EDIT_UNDO: OnEditUndo(); return true;
    case ID_EDIT_REDO: OnEditRedo(); return true;
    default:
        if (id >= ID_ZOOM_25 && id <= ID_ZOOM_400) {
            SetZoomPreset(id);
            return true;
        }
        // The groups are asked in this order and the first to return true ends the search, so an
        // id claimed by two groups reaches only the earlier one.
        return OnModeCommand(id) || OnClipboardCommand(id) || OnArrangeCommand(id) ||
            OnInsertCommand(id) || OnPrintCommand(id);
    }
}

// Either output pointer may be null. The menu state here should keep to the same conditions as the
// handlers in OnCommand, so a new command needs a case in both.
bool CQuorvi3View::UpdateCommand(UINT id, bool* enabled, bool* checked) const
{
    bool on = true, check = false;
    switch (id) {
    case ID_ZOOM_IN: on = GetZoomPercent() < kMaxZoom; break;
    case ID_ZOOM_OUT: on = GetZoomPercent() > kMinZoom; break;
    case ID_ZOOM_FIT: check = m_nZoomMode == 3; break;
    case ID_VIEW_REFRESH:
    case ID_VIEW_CENTER_PAPER: break;
    case ID_EDIT_UNDO:
    case ID_EDIT_REDO: {
        // Undo and redo are switched off while a part is being edited in place, as well as in
        // sheet mode.
        const bool editing = m_pCurrentPage && m_pCurrentPage->GetInPlaceParts();
        const bool any = id == ID_EDIT_UNDO ? m_pSite->CanUndo() : m_pSite->CanRedo();
        on = !m_bSheetMode && !editing && any;
        break;
    }
    default:
        if (id >= ID_ZOOM_25 && id <= ID_ZOOM_400) {
            check = m_nZoomMode == 0 && m_dZoom == kZoomSteps[id - ID_ZOOM_25];
            break;
        }
        if (UpdateModeCommand(id, enabled, checked) || UpdatePrintCommand(id, enabled, checked))
            return true;
        // This group reports no check mark, so the caller's flag is cleared explicitly rather than
        // left at its earlier value.
        if (UpdateClipboardCommand(id, enabled)) {
            if (checked)
                *checked = false;
            return true;
        }
        // The local flag is passed on only if the group knows the id, so an unknown one leaves the
        // caller's value alone for the next group.
        if (bool on2 = false; UpdateInsertCommand(id, &on2)) {
            if (enabled)
                *enabled = on2;
            if (checked)
                *checked = false;
            return true;
        }
        return UpdateArrangeCommand(id, enabled, checked);
    }
    if (enabled)
        *enabled = on;
    if (checked)
        *checked = check;
    return true;
}

BOOL CQuorvi3View::OnUpdateCmdUI(CCmdUI* ui) const
{
    bool enabled = true, checked = false;
    if (!ui || !UpdateCommand(ui->m_nID, &enabled, &checked))
        return FALSE;
    ui->Enable(enabled ? TRUE : FALSE);
    ui->SetCheck(checked ? 1 : 0);
    return TRUE;
}

void CQuorvi3View::EndCreation()
{
    // Modes 1 and 2 are the ones BeginDrawFigure sets for drawing a new part; in any other mode
    // nothing is changed.
    const int mode = m_pTools->GetMode();
    if (mode == 1 || mode == 2) {
        m_pTools->SetToolMode(0, m_pCurrentPage, nullptr);
        RepaintAll();
    }
}

CTxEditSite* CQuorvi3View::GetCanvasSite() const
{
    return m_pSite.get();
}

// ---- Life cycle of the view -----------------------------------------------------------------

void CQuorvi3View::OnInitialUpdate(int forceFit)
{
    if (forceFit)
        m_nZoomMode = 3;
    // A card taken up afresh starts on its front, whatever side the one before showed.
    ShowFrontSide();
    // The page has to be chosen before the scroll sizes are updated below, because a fitted zoom
    // is measured against that page's label.
    m_pCurrentPage = m_pDoc ? m_pDoc->HitTestLabel(nullptr) : nullptr;
    m_nCurrentLabel = 0;
    if (m_pDoc) {
        const int kind = m_pDoc->GetPaper().m_nLayoutKind;
        // Sheet mode is kept only for fixed and free layouts; other kinds are shown as a single
        // label.
        if (kind != kPaperLayoutFixed && kind != kPaperLayoutFree)
            m_bSheetMode = 0;
    }
    UpdateScrollSizes(1, nullptr);
    if (CProfile::GetProfileInt("Config", "GuidelineData", 0))
        LoadGuides();
    ShowStartPanel();
    RefreshSelection();
    m_bBleed = 0;
    emit ViewStateChanged();
}

void CQuorvi3View::OnUpdate(LPARAM hint, CObject* part)
{
    // Hints above 3 are ignored, 2 repaints one part and 3 refreshes the selection state. The
    // remaining values repaint the whole view.
    if (hint > 3)
        return;
    if (hint == 2) {
        // While ChangePaper runs, pages are being moved between lists and the view has no settled
        // page, so requests for single parts are dropped.
        if (CQuorvi3Doc::IsChangingPaper())
            return;
        if (auto* p = dynamic_cast<CTxParts*>(part))
            p->Invalidate(m_pSite.get(), 1);
        return;
    }
    if (hint == 3) {
        if (m_pCurrentPage)
            RefreshSelection();
        else
            emit ViewStateChanged();
        return;
    }
    RepaintAll();
    UpdatePatternStatus();
}

// ---- Mapping ------------------------------------------------------------------------------------

void CQuorvi3View::OnPrepareDC(CDC* dc)
{
    if (!dc)
        return;
    // A logical x lands on pixel (x + kDeskSize / 2) * extent / 254 - scroll. Zoom enters through
    // the viewport extent and scrolling through its origin, so both must be current when a DC is
    // prepared.
    const QPoint scroll = GetScrollPosition();
    dc->SetMapMode(MM_ANISOTROPIC);
    dc->SetWindowExt(254, 254);
    dc->SetViewportExt(ComputeViewportExtent(GetZoomPercent(), ScreenDpiX(), ScreenDpiY()));
    dc->SetViewportOrg(-scroll.x(), -scroll.y());
    dc->SetWindowOrg(0, 0);
    dc->OffsetWindowOrg(-kDeskSize / 2, -kDeskSize / 2);
}

void CQuorvi3View::LPtoDP(POINT* pts, int count)
{
    // A throwaway one-pixel image carries the mapping, so converting points uses the same scale as
    // painting and does not touch the back buffer.
    CDC dc;
    QImage probe(1, 1, QImage::Format_RGB32);
    dc.AttachImage(&probe, ScreenDpiX());
    OnPrepareDC(&dc);
    dc.LPtoDP(pts, count);
}

void CQuorvi3View::DPtoLP(POINT* pts, int count)
{
    CDC dc;
    QImage probe(1, 1, QImage::Format_RGB32);
    dc.AttachImage(&probe, ScreenDpiX());
    OnPrepareDC(&dc);
    dc.DPtoLP(pts, count);
}

std::unique_ptr<CDC> CQuorvi3View::GetClientDC(bool prepared)
{
    auto dc = std::make_unique<CDC>();
    // Drawing can be asked for before the first paint, so the buffer is brought to the viewport's
    // size here as well.
    if (m_buffer.Size() != viewport()->size())
        m_buffer.Resize(viewport()->size());
    dc->AttachScreen(&m_buffer);
    // Set while RenderBackBuffer puts drag feedback back: drawing is then held to the freshly
    // painted area, since feedback outside it is still on screen. The meta region keeps that limit
    // when the caller selects a clip of its own.
    if (m_bFeedbackClip) {
        CRgn clip;
        clip.SetRegion(m_feedbackClip);
        dc->SelectClipRgn(&clip);
        dc->SetMetaRgn();
    }
    if (prepared)
        OnPrepareDC(dc.get());
    return dc;
}

void CQuorvi3View::InvalidateRect(const RECT* rect, bool)
{
    // A RECT leaves out its right and bottom edges while a QRect built from two points includes
    // them, hence the -1: 0 to 10 covers pixels 0 to 9. A null rectangle means the whole viewport.
    QRect r = rect ? QRect(QPoint(rect->left, rect->top), QPoint(rect->right - 1, rect->bottom - 1))
                         .normalized()
                   : viewport()->rect();
    // Both steps are needed: update() only schedules a paint event, and m_dirty tells
    // RenderBackBuffer what to draw again. Without the second, old pixels would be copied from the
    // buffer.
    m_dirty += r;
    viewport()->update(r);
}

void CQuorvi3View::InvalidateRegion(const QRegion& region, bool)
{
    m_dirty += region;
    viewport()->update(region);
}

CCanvasWindow* CQuorvi3View::SetCapture()
{
    CCanvasWindow* before = m_pCaptureBefore;
    viewport()->grabMouse();
    m_pCaptureBefore = this;
    return before;
}

void CQuorvi3View::ReleaseCapture()
{
    viewport()->releaseMouse();
    m_pCaptureBefore = nullptr;
}

void CQuorvi3View::RepaintAll()
{
    m_dirty = QRegion(viewport()->rect());
    viewport()->update();
}

// ---- Painting -----------------------------------------------------------------------------------

void CQuorvi3View::RenderBackBuffer()
{
    if (m_buffer.Size() != viewport()->size()) {
        m_buffer.Resize(viewport()->size());
        // After a change of size the collected region no longer describes what is missing, so
        // everything is drawn again.
        m_dirty = QRegion(viewport()->rect());
    }
    const QRegion dirty = m_dirty & QRegion(viewport()->rect());
    // Emptied before drawing starts, so that areas invalidated during the draw are kept for the
    // next paint.
    m_dirty = QRegion();
    if (dirty.isEmpty() || m_buffer.Image().isNull())
        return;
    CDC dc;
    dc.AttachImage(&m_buffer.Image(), ScreenDpiX());
    // The area being repainted bounds every clip region the drawing selects (a label's outline,
    // a picture's box): whatever lies outside it stays as it is on screen.
    CRgn clip;
    clip.SetRegion(dirty);
    dc.SelectClipRgn(&clip);
    dc.SetMetaRgn();
    const int saved = dc.SaveDC();
    OnPrepareDC(&dc);
    try {
        OnDraw(&dc);
    } catch (CUserException&) {
        // An off-screen bitmap could not be made: this paint is abandoned without a message.
        m_bQuickPending = 0;
    }
    dc.RestoreDC(saved);
    // The area painted afresh has lost the feedback of a drag under way: it is drawn there again
    // so that the feedback on screen and the tool's idea of it agree.
    m_feedbackClip = dirty;
    m_bFeedbackClip = true;
    if (!m_bSheetMode && m_pTools->GetActiveTool())
        m_pTools->GetActiveTool()->DrawCurrentFeedback();
    else if (m_bSheetMode && m_bLabelDrag && m_nDropLabel >= 0)
        DrawDropTarget(m_nDropLabel);
    m_bFeedbackClip = false;
}

void CQuorvi3View::paintEvent(QPaintEvent* event)
{
    // The buffer is brought up to date before a painter is opened on the viewport. The event's
    // rectangle may be larger than the dirty area; the rest comes from pixels already in the
    // buffer.
    RenderBackBuffer();
    QPainter painter(viewport());
    m_buffer.Paint(painter, event->rect());
}

void CQuorvi3View::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    m_buffer.Resize(viewport()->size());
    // Fit modes need a new zoom for the new size. A fixed zoom needs only new ranges, and the
    // scroll position stays as far as they allow.
    if (m_nZoomMode >= 1 && m_nZoomMode <= 3)
        UpdateScrollSizes(1, nullptr);
    else
        ApplyScrollBars();
    RepaintAll();
}

void CQuorvi3View::scrollContentsBy(int, int)
{
    // The scroll position is part of the mapping, so the buffer is redrawn whole instead of
    // shifting its pixels.
    RepaintAll();
}

void CQuorvi3View::focusInEvent(QFocusEvent* event)
{
    // Makes the next OnDraw drop a quick repaint request and draw in full.
    m_bActivated = 1;
    QAbstractScrollArea::focusInEvent(event);
}

void CQuorvi3View::OnDraw(CDC* dc)
{
    if (!dc || !m_pDoc || !m_pCurrentPage)
        return;
    const bool printing = dc->IsPrinting() != 0;
    // A printed page shows the side its number gives; the shown side is put back afterwards.
    const int shownFront = m_bFront;
    CTxPage* const shownPage = m_pCurrentPage;
    if (printing) {
        const bool front = IsPrintedPageFront();
        if (CTxPage* page = m_pDoc->SwitchSide(front, m_pCurrentPage))
            m_pCurrentPage = page;
        m_bFront = front ? 1 : 0;
    }
    // Restores the side and the page on every way out, including an exception thrown while
    // drawing. SwitchSide is given the printed page, so it must run before m_pCurrentPage is put
    // back.
    struct PutBack {
        CQuorvi3View* view;
        int front;
        CTxPage* page;
        bool printing;
        ~PutBack()
        {
            if (!printing)
                return;
            view->m_pDoc->SwitchSide(front, view->m_pCurrentPage);
            view->m_pCurrentPage = page;
            view->m_bFront = front;
        }
    } putBack{this, shownFront, shownPage, printing};
    if (m_bActivated) {
        m_bActivated = 0;
        m_bQuickRepaint = 0;
    }
    GetDrawCounters(printing).label = 0;
    // Decided before TakeQuickRepaint clears the flag further down, and reused after the sheet is
    // drawn so that both halves of the screen drawing agree.
    const bool plainScreen = !printing && !m_bQuickRepaint;
    if (plainScreen) {
        RECT clip;
        const RECT desk{-kDeskSize / 2, -kDeskSize / 2, kDeskSize / 2, kDeskSize / 2};
        if (dc->GetClipBox(&clip) == RGN_ERROR || clip.left >= clip.right ||
            clip.top >= clip.bottom) {
            m_bQuickPending = 0;
            return;
        }
        dc->FillSolidRect(&clip, m_crDesk);
        dc->FillSolidRect(&desk, m_crDesk);
        DrawPaper(dc, 1);
        // Numbering carries on from the pages before: with 10 numbered labels to a page, page 2
        // starts at 20.
        m_screen.number = GetNumberingLabelCount() * m_screen.page;
        if (!m_bSheetMode) {
            DrawLabelBackground(dc);
            // The grid goes under the parts here or over them after DrawSheet, depending on
            // m_bGridFront, and never both.
            if (!m_bGridFront)
                DrawGrid(dc);
        }
    }
    CSheetRenderOptions options = GetSheetRenderOptions(dc);
    options.quick = TakeQuickRepaint();
    CSheetRenderer(*m_pDoc, std::move(options)).DrawSheet(dc);
    UpdatePatternStatus();
    if (printing) {
        ++m_print.page;
    } else if (plainScreen) {
        const int kind = m_pDoc->GetPaper().m_nLayoutKind;
        const bool oneLabel = kind != kPaperLayoutFixed && kind != kPaperLayoutFree;
        if (!m_bGridFront) {
            if (m_bSheetMode || oneLabel)
                DrawMargins(dc);
        } else if (m_bSheetMode) {
            DrawMargins(dc);
        } else {
            DrawGrid(dc);
            if (oneLabel)
                DrawMargins(dc);
        }
        if (!m_bSheetMode) {
            // The paper is drawn again without its fill, as a filled one would cover the parts
            // just drawn. The guides follow and so lie on top.
            DrawPaper(dc, 0);
            DrawGuides(dc);
        }
    }
    m_bQuickPending = 0;
}

void CQuorvi3View::DrawPaper(CDC* dc, int fill)
{
    if (m_pDoc)
        CSheetRenderer(*m_pDoc, GetSheetRenderOptions(dc)).DrawPaper(dc, fill);
}

void CQuorvi3View::DrawMargins(CDC* dc)
{
    CQuorvi3App* app = QuorviApp();
    if (!app || !app->m_bPrinterInfo || !m_pDoc)
        return;
    const DRect sheet = m_pDoc->GetLabelRect();
    RECT r;
    if (m_pDoc->IsEpsonRollPrint()) {
        r = RECT{int(sheet.left), int(sheet.top), int(sheet.right), int(sheet.bottom)};
    } else {
        // Printer offsets count from the sheet's corner, but the canvas origin is at its middle,
        // so half the sheet is taken off: an offset of 50 on a sheet 2100 wide gives -1000.
        const int dx = app->m_nPhysOffsetX - (int(sheet.right) - int(sheet.left)) / 2;
        const int dy = app->m_nPhysOffsetY - (int(sheet.bottom) - int(sheet.top)) / 2;
        r = RECT{dx, dy, dx + app->m_nPrintableWidth, dy + app->m_nPrintableHeight};
        // The print offset is subtracted, so the frame moves against it and shows which part of
        // the design falls inside the printable area.
        r.left -= m_pDoc->GetPrintSettings().GetPrintOffsetX();
        r.right -= m_pDoc->GetPrintSettings().GetPrintOffsetX();
        r.top -= m_pDoc->GetPrintSettings().GetPrintOffsetY();
        r.bottom -= m_pDoc->GetPrintSettings().GetPrintOffsetY();
    }
    CPen pen;
    pen.CreatePen(PS_DOT, 0, m_crMargin);
    CPen* old = dc->SelectObject(&pen);
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    dc->MoveTo(r.left, r.top);
    dc->LineTo(r.right, r.top);
    dc->LineTo(r.right, r.bottom);
    dc->LineTo(r.left, r.bottom);
    dc->LineTo(r.left, r.top);
    dc->SetBkMode(oldMode);
    if (old)
        dc->SelectObject(old);
}

void CQuorvi3View::DrawGrid(CDC* dc)
{
    if (!m_bGridUse || !m_pDoc || m_nGridPitch <= 0)
        return;
    const DRect area = m_pDoc->GetCurrentLabelRect(this);
    // Measuring 1000 units at once keeps the rounding to whole pixels small: at 96 dpi and 100
    // percent they take 378 pixels, or 0.378 per unit.
    SIZE unit{1000, 1000};
    dc->LPtoDP(&unit);
    const double pixelsPerUnit = unit.cx / 1000.0;
    const int step = ComputeGridStep(m_nGridPitch, m_bGridSkip, pixelsPerUnit);
    // The arms are given in pixels and converted to logical units, so crosses keep about the same
    // size on screen at any zoom. The far arm is one longer because LineTo leaves out its end
    // point.
    SIZE arm2{2, 2}, arm3{3, 3};
    dc->DPtoLP(&arm2);
    dc->DPtoLP(&arm3);
    CPen pen;
    pen.CreatePen(PS_SOLID, 0, m_crGrid);
    CPen* old = dc->SelectObject(&pen);
    const int left = int(area.left), top = int(area.top), right = int(area.right),
              bottom = int(area.bottom);
    if (m_nGridType == 1 || m_nGridType == 2) {
        // Starts one step inside and stops before the far edge, so no mark falls on the label's
        // border. The loop ends only because the pitch was checked to be positive above.
        for (double x = area.left + step; x < area.right; x += step) {
            for (double y = area.top + step; y < area.bottom; y += step) {
                const int ix = int(x), iy = int(y);
                if (m_nGridType == 2) {
                    dc->SetPixel(ix, iy, m_crGrid);
                } else {
                    dc->MoveTo(ix, iy - arm2.cy);
                    dc->LineTo(ix, iy + arm3.cy);
                    dc->MoveTo(ix - arm2.cx, iy);
                    dc->LineTo(ix + arm3.cx, iy);
                }
            }
        }
    } else {
        for (double x = area.left + step; x < area.right; x += step) {
            dc->MoveTo(int(x), top);
            dc->LineTo(int(x), bottom);
        }
        for (double y = area.top + step; y < area.bottom; y += step) {
            dc->MoveTo(left, int(y));
            dc->LineTo(right, int(y));
        }
    }
    if (old)
        dc->SelectObject(old);
}

void CQuorvi3View::DrawGuides(CDC* dc)
{
    if (m_HorzGuides.empty() && m_VertGuides.empty())
        return;
    RECT client{0, 0, viewport()->width(), viewport()->height()};
    // The viewport is converted to logical units so that guides run across the whole window and
    // not just the label.
    dc->DPtoLP(&client);
    static constexpr int kStyles[5] = {PS_SOLID, PS_DOT, PS_DASH, PS_DASHDOT, PS_DASHDOTDOT};
    CPen pen;
    // The clamp keeps a stored type outside 0 to 4 within the table; 7, for example, draws as the
    // last style.
    pen.CreatePen(kStyles[std::clamp(m_nGuideType, 0, 4)], 0, m_crGuide);
    CPen* old = dc->SelectObject(&pen);
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    for (double y : m_HorzGuides) {
        dc->MoveTo(client.left, int(y));
        dc->LineTo(client.right, int(y));
    }
    for (double x : m_VertGuides) {
        dc->MoveTo(int(x), client.top);
        dc->LineTo(int(x), client.bottom);
    }
    dc->SetBkMode(oldMode);
    if (old)
        dc->SelectObject(old);
}

void CQuorvi3View::DrawLabelBackground(CDC* dc)
{
    if (!dc || dc->IsPrinting() || m_bQuickRepaint || !m_pCurrentPage || !m_pDoc)
        return;
    if (m_pCurrentPage->GetBackGround())
        CSheetRenderer(*m_pDoc, GetSheetRenderOptions(dc)).DrawLabelBackground(dc);
}

// ---- ICanvasView ----------------------------------------------------------------------------------
// (inserting, the background, deleting and updating parts: CQuorvi3ViewInsert.cpp)

void CQuorvi3View::SaveUndo()
{
    m_pSite->SaveUndo();
}

CTxParts* CQuorvi3View::GetSelectedParts()
{
    // Returns a part only when exactly one is selected; none or several give null, so callers must
    // check.
    if (m_bSheetMode || !m_pCurrentPage || m_pCurrentPage->GetSelectedCount() != 1)
        return nullptr;
    return m_pCurrentPage->GetSelection().front();
}

CTxParts* CQuorvi3View::GetBackGround()
{
    return m_pCurrentPage ? m_pCurrentPage->GetBackGround() : nullptr;
}

int CQuorvi3View::BeginDrawFigure(int kind)
{
    if (m_bSheetMode || !m_pCurrentPage || kind < 0 || kind > 5)
        return 0;
    CTxParts* part = nullptr;
    // Tools 1..4 make figure kinds rounded rectangle, ellipse, fan and polygon or star.
    static constexpr int kFigureKinds[5] = {0, CTxFigParts::kRoundRect, CTxFigParts::kEllipse,
                                            CTxFigParts::kPie, CTxFigParts::kPolygon};
    if (kind == 0) {
        part = new CTxLineParts;
    } else if (kind <= 4) {
        auto* fig = new CTxFigParts;
        fig->SetKind(kFigureKinds[kind]);
        part = fig;
    } else {
        auto* poly = new CTxPolyParts;
        poly->SetClickDrawing(0);
        part = poly;
    }
    // Kind 5 uses mode 2 and the others mode 1. The defaults are applied to the part afterwards,
    // so it must stay alive once handed to the tools.
    m_pTools->SetToolMode(kind == 5 ? 2 : 1, m_pCurrentPage, part);
    if (m_pDoc && m_pDoc->m_bDrawingDefaultsSet) {
        BlockEffectStyle effect;
        effect.transparency = m_pDoc->m_nDefValue1;
        effect.blur = m_pDoc->m_nDefValue2;
        effect.options = std::uint16_t(m_pDoc->m_nDefValue3);
        part->SetAttribute(kAttrLineStyle, &m_pDoc->m_defLineStyle, 0);
        part->SetAttribute(kAttrArrowStyle, &m_pDoc->m_defArrowStyle, 0);
        part->SetAttribute(kAttrPaintStyle, &m_pDoc->m_defPaintStyle, 0);
        part->SetAttribute(kAttrFigureShape, &m_pDoc->m_defFigureShape, 0);
        part->SetAttribute(kAttrBlockEffect, &effect, 0);
    }
    m_pSite->SetCanvasCursor(CViewCanvasSite::kCursorCreate);
    return 1;
}

int CQuorvi3View::CopyDesignToLabels(const std::vector<int>& marks)
{
    if (!m_pDoc || !m_pCurrentPage)
        return 0;
    m_pDoc->CopyPageToLabels(m_pCurrentPage, 4, 0, 0, &marks);
    RepaintAll();
    return 1;
}

int CQuorvi3View::CopyDesignToAllLabels()
{
    if (!m_pDoc || !m_pCurrentPage)
        return 0;
    m_pDoc->CopyPageToLabels(m_pCurrentPage, 0, 0, 0, nullptr);
    RepaintAll();
    return 1;
}

int CQuorvi3View::DeleteCurrentCard()
{
    if (!m_pCurrentPage)
        return 0;
    // The drag ends before the parts go, as the tool may still be working on one of them.
    AbandonToolDrag();
    m_pCurrentPage->RemoveAll();
    if (m_pDoc)
        m_pDoc->SetModifiedFlag(TRUE);
    RepaintAll();
    return 1;
}

int CQuorvi3View::DeleteCards(const std::vector<int>* marks)
{
    if (!m_pDoc)
        return 0;
    AbandonToolDrag();
    m_pDoc->ClearPages(marks);
    m_pDoc->SetModifiedFlag(TRUE);
    RepaintAll();
    return 1;
}

void CQuorvi3View::InvalidateMergeFrames()
{
    RepaintAll();
}

void CQuorvi3View::InvalidateCanvas(bool)
{
    RepaintAll();
}

void CQuorvi3View::OnDocumentUpdate(int hint, CTxParts* part)
{
    OnUpdate(hint, part);
}

int CQuorvi3View::IsLayerShown(CTxParts* part)
{
    // Decorative-frame pictures have their own layer; every other part is on the parts layer.
    if (auto* image = dynamic_cast<CTxImageParts*>(part); image && image->IsDecorativeFrame())
        return m_bFramesLayer;
    return m_bPartsLayer;
}

void CQuorvi3View::GetPrintFrameOptions(int& frameKind, int& guideLines, int& bleed)
{
    frameKind = m_nFrameLine;
    guideLines = m_bPrintAuxLines;
    bleed = m_bBleed;
}

void CQuorvi3View::SetPrintFrameOptions(int frameKind, int guideLines, int bleed)
{
    m_nFrameLine = frameKind;
    m_bPrintAuxLines = guideLines;
    m_bBleed = bleed;
}

void CQuorvi3View::SetPrintCopies(int copiesLeft, int totalCopies)
{
    m_nCopiesLeft = copiesLeft;
    m_nCopies = totalCopies;
}

void CQuorvi3View::ClearUndo()
{
    // Ends the drag before the history goes, so that no unfinished move is left without its undo
    // state.
    AbandonToolDrag();
    m_pSite->ClearUndo();
}

// ChangePaper calls this before it moves the pages. The page is not deleted here, and until
// another one is set OnDraw returns at once.
void CQuorvi3View::DropCurrentPage()
{
    AbandonToolDrag();
    m_pCurrentPage = nullptr;
}
