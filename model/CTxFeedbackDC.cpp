#include "CTxFeedbackDC.h"

#include "CCanvasWindow.h"
#include "CTxEditSite.h"

#include "platform/CDC.h"

// The pen of the plain feedback forms: dotted, one device pixel, colour 0.
CTxFeedbackDC::CTxFeedbackDC(CTxEditSite* site) : m_pen(PS_DOT, 0, 0)
{
    CCanvasWindow* view = site ? site->GetView() : nullptr;
    if (!view)
        return;
    m_dc = view->GetClientDC(true);
    if (!m_dc)
        return;
    m_saved = m_dc->SaveDC();
    m_dc->SetROP2(R2_XORPEN);
    m_dc->SelectObject(&m_pen);
    m_dc->SelectStockObject(NULL_BRUSH);
}

CTxFeedbackDC::~CTxFeedbackDC()
{
    if (m_dc)
        m_dc->RestoreDC(m_saved);
}

void CTxFeedbackDC::Polyline(const DPoint* pts, int count)
{
    DrawOpenPolyline(m_dc.get(), pts, count);
}

void CTxFeedbackDC::BoxOutline(const DPoint* corners)
{
    DrawBoxOutline(m_dc.get(), corners);
}

void DrawOpenPolyline(CDC* dc, const DPoint* pts, int count)
{
    if (!dc || !pts || count < 1)
        return;
    dc->MoveTo(int(pts[0].x), int(pts[0].y));
    for (int i = 1; i < count; ++i)
        dc->LineTo(int(pts[i].x), int(pts[i].y));
}

void DrawBoxOutline(CDC* dc, const DPoint* c)
{
    if (!dc || !c)
        return;
    dc->MoveTo(int(c[0].x), int(c[0].y));
    dc->LineTo(int(c[1].x), int(c[1].y));
    dc->LineTo(int(c[2].x), int(c[2].y));
    dc->LineTo(int(c[3].x), int(c[3].y));
    dc->LineTo(int(c[0].x), int(c[0].y));
}
