/*
 * Sizes, fits and draws a postal barcode from a single number, m_dPointSize. UpdateSizeTexts turns
 * it into rounded height and width texts, and both GetCodeSize and Draw compute from those texts,
 * so the measured and the drawn code agree. Scale and DragHandle first change the box, then call
 * Refit with the box as it was before; this ends in FitToRect, which records the request and sets
 * m_bTooSmall. Draw shows no bars while that flag is set.
 */
#include "CTxCustomerBarParts.h"

#include "BarcodeRenderer.h"
#include "CBarcodeCheckSub.h"
#include "CTxBarcodeParts.h"
#include "CodePartGeometry.h"
#include "model/MirrorGeometry.h"

#include "graphics/CArchive.h"
#include "model/CTxEditSite.h"
#include "model/CTxFeedbackDC.h"
#include "platform/CDC.h"

#include <cmath>

QUORVI_IMPLEMENT_SERIAL(CTxCustomerBarParts, CTxRectParts, CTxParts::kSchema)

CTxCustomerBarParts::CTxCustomerBarParts()
{
    UpdateSizeTexts();
}

CTxCustomerBarParts::CTxCustomerBarParts(const CTxCustomerBarParts& other)
    : CTxRectParts(other), m_nRequestWidth(other.m_nRequestWidth),
      m_nRequestHeight(other.m_nRequestHeight), m_strData(other.m_strData),
      m_bTooSmall(other.m_bTooSmall), m_dPointSize(other.m_dPointSize)
{
    UpdateSizeTexts();
}

CTxCustomerBarParts::~CTxCustomerBarParts() = default;

// The rounding is part of the size: 10.0 gives "0.360" and "0.60", 10.1 gives "0.364" and "0.61".
// Call this after each change of m_dPointSize, or the texts describe the old size.
void CTxCustomerBarParts::UpdateSizeTexts()
{
    m_strBarHeight = FormatFixed(m_dPointSize * 0.036, 3);
    m_strBarWidth = FormatFixed(m_dPointSize * 0.06, 2);
}

void CTxCustomerBarParts::Serialize(CArchive& ar)
{
    CTxRectParts::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_nRequestWidth << m_nRequestHeight << m_strData << m_dPointSize << m_bTooSmall;
        return;
    }
    // The read order must match the order written above. The two size texts are not stored, so
    // they are rebuilt once the point size is known to be in range.
    ar >> m_nRequestWidth >> m_nRequestHeight >> m_strData >> m_dPointSize >> m_bTooSmall;
    // A size no fitting can have left (a damaged file) would make fitting run for ever.
    if (!std::isfinite(m_dPointSize) || m_dPointSize < 1.0 || m_dPointSize > 100.0)
        m_dPointSize = 10.0;
    UpdateSizeTexts();
}

CTxParts* CTxCustomerBarParts::Clone(int)
{
    return new CTxCustomerBarParts(*this);
}

// The factor 133 is 67 bars plus the 66 gaps between them, each one bar width. At 10.0 the bars
// are 36 high and 6.0 x 133 = 798 wide; two margins of 20, less one, make it 837 by 75.
SIZE CTxCustomerBarParts::GetCodeSize(CDC*)
{
    UpdateSizeTexts();
    const int height =
        int(ParseDecimal(FormatFixed(ParseDecimal(m_strBarHeight) * 10.0 * 10.0, 0)));
    const int width = int(std::lround(ParseDecimal(m_strBarWidth) * 10.0 * 133.0));
    return SIZE{width + 2 * kMargin - 1, height + 2 * kMargin - 1};
}

int CTxCustomerBarParts::FitToRect(CDC* dc, int& width, int& height)
{
    if (width == 0)
        width = 1;
    if (height == 0)
        height = 1;
    SIZE s = GetCodeSize(dc);
    const double fx = double(width) / double(s.cx);
    const double fy = double(height) / double(s.cy);
    auto fits = [&](const SIZE& z) { return z.cx <= width && z.cy <= height; };
    if (fx != 1.0 || fy != 1.0) {
        // Room on one side is enough to try growing, but a step that overshoots either side is
        // undone. Growth ends at 11.5.
        if (s.cx < width || s.cy < height) {
            // Grow while the code stays inside the request.
            for (;;) {
                if (m_dPointSize > 11.5) {
                    m_dPointSize = 11.5;
                    break;
                }
                const double previous = m_dPointSize;
                m_dPointSize = previous + 0.1;
                s = GetCodeSize(dc);
                if (s.cx > width || s.cy > height) {
                    m_dPointSize = previous;
                    break;
                }
            }
        }
        // Shrinks until both sides fit or the floor of 8.0 is reached. For a request of 800 by 75,
        // the size goes from 10.0 (837 wide) down to 9.5 (797 wide).
        for (;;) {
            s = GetCodeSize(dc);
            if (fits(s))
                break;
            if (m_dPointSize < 8.0) {
                m_dPointSize = 8.0;
                break;
            }
            m_dPointSize -= 0.1;
        }
    }
    UpdateSizeTexts();
    m_nRequestWidth = width;
    m_nRequestHeight = height;
    // Measured again because the loop can stop at 8.0 without a fit: the code is then still 677
    // wide, so a request of 600 sets the flag.
    m_bTooSmall = fits(GetCodeSize(dc)) ? 0 : 1;
    return 1;
}

// The new request is the old box times the factors, cut to whole units; a side that becomes 0 is
// raised to 1 in FitToRect.
void CTxCustomerBarParts::Refit(CDC* dc, double fx, double fy, const DRect& old)
{
    int w = int((old.right - old.left) * fx);
    int h = int((old.bottom - old.top) * fy);
    FitToRect(dc ? dc : GetScreenDC(), w, h);
}

void CTxCustomerBarParts::Scale(CTxEditSite* site, double sx, double sy, double cx, double cy)
{
    if (m_bLock)
        return;
    // Read before scaling, because Refit applies the factors to the box as it was.
    const DRect old = GetRect();
    double ax = sx, ay = sy;
    ScaleReporting(site, sx, sy, cx, cy, &ax, &ay);
    Refit(GetScreenDC(), ax, ay, old);
}

void CTxCustomerBarParts::DragHandle(CTxEditSite* site, int handle, double dx, double dy)
{
    if (m_bLock)
        return;
    const DRect old = GetRect();
    double sx = 1.0, sy = 1.0;
    if (!mirror::DragHandleMirrored(*this, site, handle, dx, dy, &sx, &sy) ||
        (sx == 1.0 && sy == 1.0))
        return;
    CTxFeedbackDC view(site);
    // A negative factor would give a negative request, so only its size counts.
    Refit(view.IsValid() ? view.Get() : GetScreenDC(), std::fabs(sx), std::fabs(sy), old);
}

void CTxCustomerBarParts::Rotate(double degrees, const DPoint* centre)
{
    RotateMirrorAware(degrees, centre);
}

void CTxCustomerBarParts::RestoreAspectRatio()
{
    ResizeKeepingOutlineCorner(m_nRequestWidth, m_nRequestHeight);
}

void CTxCustomerBarParts::SetNaturalSize(const DPoint*, CTxEditSite*)
{
    if (m_points.size() < 2)
        return;
    // The first point stays in place and the second follows from the size FitToRect last recorded.
    m_points[1] = DPoint{m_points[0].x + m_nRequestWidth, m_points[0].y + m_nRequestHeight};
    UpdateDisplayPoints();
}

void CTxCustomerBarParts::Flip(CTxEditSite*, int horizontal)
{
    if (m_bLock)
        return;
    ToggleMirrorBit(horizontal ? 1 : 2);
}

int CTxCustomerBarParts::CanFlip()
{
    return 0;
}

int CTxCustomerBarParts::CanRotate()
{
    return 1;
}

void CTxCustomerBarParts::GetBoundingPolygon(DPoint* out, double margin)
{
    mirror::BoundingPolygon(GetRect(), m_dAngle, m_wFlags, margin, out);
}

void CTxCustomerBarParts::Draw(CDC* dc, CTxEditSite* site)
{
    if (!dc || GetPointCount() < 2 || !dc->DrawsCodes())
        return;
    DPoint corners[4];
    GetBoundingPolygon(corners, 0.0);
    const bool marks = !(site && site->SuppressesOutlines());
    CBarcodeCheckSub check;
    std::string data;
    if (m_bTooSmall || !check.AcceptCustomerBarText(m_strData, &data)) {
        if (marks)
            codepart::DrawTooSmallMark(dc, corners);
        return;
    }
    UpdateSizeTexts();
    // Both texts become tenths of a millimetre: 0.60 mm gives 6.0 and 0.360 cm gives 36.0.
    const double barWidth = ParseDecimal(m_strBarWidth) * 10.0;
    const double barHeight = ParseDecimal(m_strBarHeight) * 100.0;
    barcode::Layout layout;
    if (!barcode::LayoutCustomer(data, barWidth, barHeight, kMargin, &layout)) {
        if (marks)
            codepart::DrawTooSmallMark(dc, corners);
        return;
    }
    const DRect box = GetRect();
    // Centres the code in the unrotated box; the content transform then applies angle and
    // mirroring.
    const DPoint origin{box.left + ((box.right - box.left) - layout.width) / 2.0,
                        box.top + ((box.bottom - box.top) - layout.height) / 2.0};
    barcode::DrawLayout(*dc, layout, origin, mirror::MakeContentTransform(box, m_dAngle, m_wFlags),
                        nullptr, 0, 0);
}
