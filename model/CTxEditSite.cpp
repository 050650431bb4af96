#include "CTxEditSite.h"

#include "CCanvasWindow.h"
#include "CTxPage.h"
#include "CTxParts.h"

#include "platform/CDC.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Default paper of a site that knows none: 800 mm square, centred on the origin.
constexpr double kDefaultPaper = 8000.0;

// The frame of the XOR feedback: dotted black cosmetic pen, no brush, XOR-pen mixing; the DC's
// state is put back when the frame ends.
class XorFeedbackFrame {
public:
    explicit XorFeedbackFrame(CDC& dc) : m_dc(dc), m_pen(PS_DOT, 0, 0)
    {
        m_saved = m_dc.SaveDC();
        m_dc.SelectObject(&m_pen);
        m_dc.SelectStockObject(NULL_BRUSH);
        m_dc.SetROP2(R2_XORPEN);
    }
    ~XorFeedbackFrame() { m_dc.RestoreDC(m_saved); }
    XorFeedbackFrame(const XorFeedbackFrame&) = delete;
    XorFeedbackFrame& operator=(const XorFeedbackFrame&) = delete;

private:
    CDC& m_dc;
    CPen m_pen;
    int m_saved = 0;
};

RECT TruncatedRect(const DRect& r)
{
    RECT q{LONG(r.left), LONG(r.top), LONG(r.right), LONG(r.bottom)};
    if (q.left > q.right)
        std::swap(q.left, q.right);
    if (q.top > q.bottom)
        std::swap(q.top, q.bottom);
    return q;
}

} // namespace

int CTxEditSite::CanDragSelection()
{
    return 1;
}

int CTxEditSite::CanCopyOnCtrlDrag()
{
    return 1;
}

CCanvasWindow* CTxEditSite::SetCapture()
{
    return m_pView ? m_pView->SetCapture() : nullptr;
}

void CTxEditSite::ReleaseCapture()
{
    if (m_pView)
        m_pView->ReleaseCapture();
}

int CTxEditSite::UseShapeHandles(CTxParts*)
{
    return 1;
}

DPoint& CTxEditSite::GetHandleSize(DPoint& out, CTxParts* part)
{
    const double side = part && UseShapeHandles(part) ? 3.0 : 4.0;
    out = DPoint{side, side};
    DPtoLPSize(out);
    return out;
}

DRect& CTxEditSite::GetHandleRect(DRect& out, CTxParts* part, int index)
{
    out = DRect{};
    if (!part)
        return out;
    DPoint p;
    part->GetHandlePoint(p, this, index);
    DPoint half;
    GetHandleSize(half, part);
    out = DRect{p.x - half.x, p.y - half.y, p.x + half.x, p.y + half.y};
    return out;
}

void CTxEditSite::ConstrainPoint(DPoint& point)
{
    DPoint paper;
    GetPaperSize(paper);
    point.y = std::clamp(point.y, -paper.y / 2.0, paper.y / 2.0);
    point.x = std::clamp(point.x, -paper.x / 2.0, paper.x / 2.0);
}

void CTxEditSite::ConstrainResize(DRect& deltas, const DRect& rect)
{
    DPoint paper;
    GetPaperSize(paper);
    const int w2 = int(paper.x) / 2;
    const int h2 = int(paper.y) / 2;
    DRect r = rect;
    r.Inflate(deltas);
    if (r.top < -h2)
        deltas.top -= -h2 - r.top;
    if (r.bottom > h2)
        deltas.bottom -= r.bottom - h2;
    if (r.right > w2)
        deltas.right -= r.right - w2;
    if (r.left < -w2)
        deltas.left -= -w2 - r.left;
}

void CTxEditSite::ConstrainMove(DPoint& offset, const DRect& rect)
{
    DPoint paper;
    GetPaperSize(paper);
    const double w2 = paper.x / 2.0;
    const double h2 = paper.y / 2.0;
    const DRect moved{rect.left + offset.x, rect.top + offset.y, rect.right + offset.x,
                      rect.bottom + offset.y};
    if (moved.top < -h2)
        offset.y += -h2 - moved.top;
    else if (moved.bottom > h2)
        offset.y -= moved.bottom - h2;
    if (moved.right > w2)
        offset.x -= moved.right - w2;
    else if (moved.left < -w2)
        offset.x += -w2 - moved.left;
}

void CTxEditSite::AutoScroll(CCanvasToolManager*, CTxPage*, UINT, const DPoint&)
{ }

int CTxEditSite::GetModeAfterAction(const int* currentMode)
{
    return currentMode ? *currentMode : 0;
}

int CTxEditSite::GetModeAfterCreate(const int* currentMode, CTxPage*, CTxParts*)
{
    return currentMode ? *currentMode : 0;
}

void CTxEditSite::OnDoubleClick(CTxPage* page)
{
    if (page && page->GetSelectedCount() == 1)
        page->GetSelection().front()->BeginInPlaceEdit(page, this);
}

QWidget* CTxEditSite::CreateEditWindow()
{
    return nullptr;
}

void* CTxEditSite::BeginOverlayDrag(CCanvasToolManager*, CTxPage*, UINT, double, double)
{
    return nullptr;
}

void CTxEditSite::DragOverlay(CCanvasToolManager*, CTxPage*, UINT, double, double)
{ }

void CTxEditSite::EndOverlayDrag(CCanvasToolManager*, CTxPage*, UINT, double, double)
{ }

int CTxEditSite::HandleClickMode(CCanvasToolManager*, CTxPage*, UINT, double, double)
{
    return 0;
}

void CTxEditSite::OnToolMouseMove(CCanvasToolManager*, CTxPage*, UINT, double, double)
{ }

void CTxEditSite::OnToolButtonUp(CCanvasToolManager*, CTxPage*, UINT, double, double)
{ }

void CTxEditSite::OnToolEvent21(CCanvasToolManager*, CTxPage*, UINT, double, double)
{ }

void CTxEditSite::OnToolEvent22(CCanvasToolManager*, CTxPage*, UINT, double, double)
{ }

// ---- Feedback ------------------------------------------------------------------------------

void CTxEditSite::DrawRubberBand(const DPoint& start, const DPoint& current)
{
    if (!m_pView)
        return;
    DRect r{start.x, start.y, current.x, current.y};
    LPtoDPRect(r);
    const RECT q = TruncatedRect(r);
    std::unique_ptr<CDC> dc = m_pView->GetClientDC(false);
    if (!dc)
        return;
    // A dotted inverting frame: drawn a second time it disappears.
    CPen pen(PS_DOT, 0, 0);
    const int saved = dc->SaveDC();
    dc->SelectObject(&pen);
    dc->SelectStockObject(NULL_BRUSH);
    dc->SetROP2(R2_NOT);
    dc->Rectangle(&q);
    dc->RestoreDC(saved);
}

void CTxEditSite::DrawMoveFeedback(CTxPage* page, double dx, double dy)
{
    if (!m_pView || !page)
        return;
    std::unique_ptr<CDC> dc = m_pView->GetClientDC(true);
    if (!dc)
        return;
    XorFeedbackFrame frame(*dc);
    dc->OffsetWindowOrg(-int(dx), -int(dy));
    for (CTxParts* part : page->GetSelection())
        if (!part->IsLocked())
            part->DrawCreationOutline(dc.get(), nullptr);
    dc->OffsetWindowOrg(int(dx), int(dy));
}

void CTxEditSite::DrawCreationFeedback(CTxParts* part, const DPoint* rubberBand)
{
    if (!m_pView || !part)
        return;
    std::unique_ptr<CDC> dc = m_pView->GetClientDC(true);
    if (!dc)
        return;
    XorFeedbackFrame frame(*dc);
    part->DrawCreationOutline(dc.get(), rubberBand);
}

void CTxEditSite::DrawCreationFeedbackAt(CTxParts* part, const DPoint* offset)
{
    if (!m_pView || !part)
        return;
    std::unique_ptr<CDC> dc = m_pView->GetClientDC(true);
    if (!dc)
        return;
    XorFeedbackFrame frame(*dc);
    const int dx = offset ? int(offset->x) : 0;
    const int dy = offset ? int(offset->y) : 0;
    dc->OffsetWindowOrg(-dx, -dy);
    part->DrawCreationOutline(dc.get(), nullptr);
    dc->OffsetWindowOrg(dx, dy);
}

COLORREF CTxEditSite::HandleColor(int index)
{
    if (index == 0)
        return RGB(255, 0, 0);
    if (index == 6)
        return RGB(0, 0, 255);
    return RGB(0, 0, 0);
}

void CTxEditSite::DrawHandles(CDC* dc, CTxParts* part)
{
    if (!part)
        return;
    std::unique_ptr<CDC> own;
    if (!dc) {
        if (!m_pView)
            return;
        own = m_pView->GetClientDC(true);
        dc = own.get();
        if (!dc)
            return;
    }
    for (int n = part->GetHandleCount(this) - 1; n >= 0; --n) {
        DRect r;
        GetHandleRect(r, part, n);
        const RECT q = TruncatedRect(r);
        dc->FillSolidRect(&q, HandleColor(n));
    }
}

void CTxEditSite::InvalidateRect(const DRect* rect, int erase)
{
    if (!m_pView)
        return;
    if (!rect) {
        m_pView->InvalidateRect(nullptr, erase != 0);
        return;
    }
    DRect d = *rect;
    LPtoDPRect(d);
    // Nearest whole numbers, halves away from zero.
    RECT q{LONG(std::round(d.left)), LONG(std::round(d.top)), LONG(std::round(d.right)),
           LONG(std::round(d.bottom))};
    m_pView->InvalidateRect(&q, erase != 0);
}

void CTxEditSite::UpdateDragCursor(CCanvasToolManager*, CTxPage*, UINT, const DPoint&)
{ }

void CTxEditSite::UpdateHoverCursor(CCanvasToolManager*, CTxPage*, UINT, const DPoint&)
{ }

void CTxEditSite::SaveUndo()
{ }

// ---- Conversions ---------------------------------------------------------------------------
// Through the view's mapping; without a view the mapping is the identity. Points are truncated
// to integers first, as the system's conversion takes them.

void CTxEditSite::LPtoDP(DPoint& point)
{
    POINT q{LONG(point.x), LONG(point.y)};
    if (m_pView)
        m_pView->LPtoDP(&q, 1);
    point = DPoint{double(q.x), double(q.y)};
}

void CTxEditSite::DPtoLP(DPoint& point)
{
    POINT q{LONG(point.x), LONG(point.y)};
    if (m_pView)
        m_pView->DPtoLP(&q, 1);
    point = DPoint{double(q.x), double(q.y)};
}

void CTxEditSite::LPtoDPSize(DPoint& size)
{
    POINT q[2] = {{0, 0}, {LONG(size.x), LONG(size.y)}};
    if (m_pView)
        m_pView->LPtoDP(q, 2);
    size = DPoint{double(q[1].x - q[0].x), double(q[1].y - q[0].y)};
}

void CTxEditSite::DPtoLPSize(DPoint& size)
{
    POINT q[2] = {{0, 0}, {LONG(size.x), LONG(size.y)}};
    if (m_pView)
        m_pView->DPtoLP(q, 2);
    size = DPoint{double(q[1].x - q[0].x), double(q[1].y - q[0].y)};
}

void CTxEditSite::LPtoDPRect(DRect& rect)
{
    DPoint a{rect.left, rect.top};
    DPoint b{rect.right, rect.bottom};
    LPtoDP(a);
    LPtoDP(b);
    rect = DRect{a.x, a.y, b.x, b.y};
}

void CTxEditSite::DPtoLPRect(DRect& rect)
{
    DPoint a{rect.left, rect.top};
    DPoint b{rect.right, rect.bottom};
    DPtoLP(a);
    DPtoLP(b);
    rect = DRect{a.x, a.y, b.x, b.y};
}

double CTxEditSite::GetUnitsPerInch()
{
    return 254.0;
}

DPoint& CTxEditSite::GetPaperSize(DPoint& out)
{
    out = DPoint{kDefaultPaper, kDefaultPaper};
    return out;
}

// ---- Card data -----------------------------------------------------------------------------

std::string& CTxEditSite::GetMergeText(std::string& out, const CardDataRequest&, int&, int, int)
{
    out.clear();
    return out;
}

int CTxEditSite::QueryCardData(int, int)
{
    return 0;
}

int CTxEditSite::GetNumberText(int, const std::string&, const std::string&, std::string& out)
{
    out.clear();
    return 0;
}

int CTxEditSite::IsCardDataLinked()
{
    return 0;
}

void CTxEditSite::EnableAutoScroll(int)
{ }

WORD CTxEditSite::GetDocumentFlag(int)
{
    return 0;
}
