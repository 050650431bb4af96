// The sheet renderer: the paper, the label background and the sheet walk of the document, drawn
// from an options value.
#include "CSheetRenderer.h"

#include "CQuorvi3Doc.h"
#include "CSheetRecordSite.h"

#include "model/CTxPage.h"
#include "platform/CDC.h"

#include <utility>

CSheetRenderer::CSheetRenderer(CQuorvi3Doc& doc, CSheetRenderOptions options)
    : m_doc(doc), m_options(std::move(options))
{
    // A site given by the caller wins, and without records none is made, so m_recordSite stays
    // null and DrawSheet has no label to set.
    if (!m_options.site && m_options.records) {
        // Drawn without a view: a site of its own tells each label's parts their record.
        m_recordSite = std::make_shared<CSheetRecordSite>(m_doc, m_options);
        // The options hold only a plain pointer; m_recordSite owns the site and keeps it alive for
        // the options and for the lambda below.
        m_options.site = m_recordSite.get();
        CSheetRecordSite* site = m_recordSite.get();
        // The site steps on before the caller's own counter runs. The lambda captures the site and
        // not this, so it does not depend on where the renderer itself lives.
        m_options.countLabel = [site, count = std::move(m_options.countLabel)](CDC* dc,
                                                                               int chosen) {
            site->NextLabel();
            if (count)
                count(dc, chosen);
        };
    }
}

void CSheetRenderer::DrawPaper(CDC* dc, int fill)
{
    if (!dc)
        return;
    if (m_options.sheet) {
        const DRect sheet = m_doc.GetLabelRect();
        const int l = int(sheet.left), t = int(sheet.top), r = int(sheet.right),
                  b = int(sheet.bottom);
        const RECT rect{l, t, r, b};
        dc->FillSolidRect(&rect, RGB(255, 255, 255));
        CPen* oldPen = static_cast<CPen*>(dc->SelectStockObject(NULL_PEN));
        CBrush* oldBrush = static_cast<CBrush*>(dc->SelectStockObject(DKGRAY_BRUSH));
        // The shadow is two dark bars 40 units (4 mm) wide. With r = 1050 and b = 1485 the right
        // one covers x 1050 to 1090 and reaches down to 1525.
        const POINT right[4] = {{r, t + 40}, {r + 40, t + 40}, {r + 40, b + 40}, {r, b + 40}};
        const POINT bottom[4] = {{l + 40, b}, {r, b}, {r, b + 40}, {l + 40, b + 40}};
        dc->Polygon(right, 4);
        dc->Polygon(bottom, 4);
        if (oldPen)
            dc->SelectObject(oldPen);
        if (oldBrush)
            dc->SelectObject(oldBrush);
        return;
    }
    CTxPage* page = m_options.currentPage;
    if (!page)
        return;
    CBrush white;
    white.CreateSolidBrush(RGB(255, 255, 255));
    m_doc.DrawLabelOutline(dc, page, &m_options, 0, 1, fill ? &white : nullptr);
    const DPoint size = m_doc.GetPageLabelSize(page);
    m_doc.DrawDecorations(dc, &m_options, page, size.x, size.y, nullptr);
}

void CSheetRenderer::DrawLabelBackground(CDC* dc)
{
    CTxPage* page = m_options.currentPage;
    if (!dc || dc->IsPrinting() || m_options.quick || !page)
        return;
    if (page->GetBackGround())
        m_doc.DrawLabelBackground(dc, page, m_options.site, &m_options);
}

void CSheetRenderer::DrawSheet(CDC* dc)
{
    // Set anew for each drawing, because countLabel has moved the site during the last one. A
    // sheet starts at label 0; in label mode the one label drawn is the current one.
    if (m_recordSite && dc)
        m_recordSite->SetLabel(m_options.sheet || dc->IsPrinting() ? 0 : m_options.currentLabel);
    m_doc.DrawSheet(dc, m_options);
}

void CSheetRenderer::Draw(CDC* dc)
{
    // The paper goes first, since its fill would cover the other layers.
    DrawPaper(dc, 1);
    if (!m_options.sheet)
        DrawLabelBackground(dc);
    DrawSheet(dc);
}
