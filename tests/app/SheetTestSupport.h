// Helpers of the sheet-drawing and canvas-view tests: documents on small papers, parts, and a
// page-sized image with a design-unit mapping.
#pragma once

#include "CQuorvi3Doc.h"
#include "CQuorvi3View.h"

#include "model/CTxBackGround.h"
#include "model/CTxFigParts.h"
#include "model/CTxLineParts.h"
#include "model/CTxPage.h"
#include "model/PartAttributes.h"
#include "platform/CDC.h"

#include <QImage>
#include <memory>
#include <vector>

namespace sheettest {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

inline COLORREF At(const QImage& image, int x, int y)
{
    const QRgb p = image.pixel(x, y);
    return RGB(qRed(p), qGreen(p), qBlue(p));
}

// A fixed block of rows x columns labels of w x h at (x, y), with gaps between the labels.
inline CPaperFixedBlock Block(int rows, int columns, double w, double h, double x = 0, double y = 0,
                              double gap = 0, int shape = kPaperShapeRect, double caliber = 0)
{
    CPaperFixedBlock block;
    block.m_nShape = shape;
    block.m_dWidth = w;
    block.m_dHeight = h;
    block.m_dCDCaliber = caliber;
    for (int c = 0; c < columns; ++c)
        block.m_HorzPos.push_back(x + c * (w + gap));
    for (int r = 0; r < rows; ++r)
        block.m_VertPos.push_back(y + r * (h + gap));
    return block;
}

inline CPaperFreeLabel FreeLabel(double x, double y, double w, double h,
                                 int shape = kPaperShapeRect, double caliber = 0)
{
    CPaperFreeLabel label;
    label.m_dX = x;
    label.m_dY = y;
    label.m_dWidth = w;
    label.m_dHeight = h;
    label.m_nShape = shape;
    label.m_dCDCaliber = caliber;
    return label;
}

// The document's paper becomes a sheet of W x H (1/10 mm) with the given layout; the pages are
// made again.
inline void SetFixedPaper(CQuorvi3Doc& doc, double W, double H,
                          const std::vector<CPaperFixedBlock>& blocks, int pagePerBlock = 0)
{
    CPaperInfo& paper = doc.GetPaper();
    paper.m_nUnit = 2;
    paper.m_dWidth = W;
    paper.m_dHeight = H;
    paper.SetLayoutKind(kPaperLayoutFixed);
    paper.m_Front.m_Blocks = blocks;
    paper.m_Back.m_Blocks = blocks;
    doc.m_bPagePerBlock = pagePerBlock;
    doc.RebuildPages(FALSE);
}

inline void SetFreePaper(CQuorvi3Doc& doc, double W, double H,
                         const std::vector<CPaperFreeLabel>& labels)
{
    CPaperInfo& paper = doc.GetPaper();
    paper.m_nUnit = 2;
    paper.m_dWidth = W;
    paper.m_dHeight = H;
    paper.SetLayoutKind(kPaperLayoutFree);
    paper.m_Front.m_Labels = labels;
    paper.m_Back.m_Labels = labels;
    doc.RebuildPages(FALSE);
}

// A figure filled and outlined in the colours, on no page.
inline CTxFigParts* MakeFigure(int kind, DRect box, COLORREF fill, COLORREF line)
{
    auto* fig = new CTxFigParts;
    fig->SetRect(box);
    fig->SetKind(kind);
    PaintStyle paint;
    paint.fillKind = 1;
    paint.color = fill;
    LineStyle pen;
    pen.kind = 1;
    pen.width = 0;
    pen.color = line;
    fig->SetAttribute(kAttrPaintStyle, &paint, 0);
    fig->SetAttribute(kAttrLineStyle, &pen, 0);
    return fig;
}

inline CTxFigParts* Figure(CTxPage* page, int kind, DRect box, COLORREF fill, COLORREF line)
{
    CTxFigParts* fig = MakeFigure(kind, box, fill, line);
    page->AddParts(fig);
    return fig;
}

// A card without card records, saved at path: one row of labels (300 x 300 on a 1000 x 600
// sheet) with a blue square on each. False when it could not be saved.
inline bool SaveFigureCard(const QString& path, int labels = 1)
{
    CQuorvi3Doc doc;
    SetFixedPaper(doc, 1000, 600, {Block(1, labels, 300, 300, 20, 100, 20)});
    for (CTxPage* page : doc.GetFrontPages())
        Figure(page, CTxFigParts::kRect, DRect{-100, -100, 100, 100}, RGB(0, 0, 255), kBlack);
    doc.SetPrintSettings(CPrintSettings(doc.GetPrintSettings()).SetUseCardData(0));
    return doc.OnSaveDocument(path);
}

inline CTxLineParts* Line(CTxPage* page, DPoint a, DPoint b, double width, COLORREF colour)
{
    auto* line = new CTxLineParts;
    line->AddPoint(a.x, a.y);
    line->DragHandle(nullptr, 1, b.x - a.x, b.y - a.y);
    LineStyle pen;
    pen.kind = 1;
    pen.width = width;
    pen.color = colour;
    line->SetAttribute(kAttrLineStyle, &pen, 0);
    page->AddParts(line);
    return line;
}

inline CTxBackGround* SolidBackground(CTxPage* page, DRect area, COLORREF colour)
{
    auto* bg = new CTxBackGround;
    bg->SetArea(area);
    bg->GetPaintStyle().fillKind = 1;
    bg->GetPaintStyle().color = colour;
    page->SetBackGround(bg);
    return bg;
}

// An image of the sheet at `scale` pixels per design unit, its DC mapped so that the sheet
// (centred on the design origin) fills it.
struct SheetImage {
    SheetImage(double W, double H, double scale, int dpi = 96, bool printing = false)
        : image(int(W * scale + 0.5), int(H * scale + 0.5), QImage::Format_RGB32)
    {
        image.fill(Qt::white);
        dc.AttachImage(&image, dpi);
        dc.m_bPrinting = printing;
        dc.SetMapMode(MM_ANISOTROPIC);
        dc.SetWindowExt(int(W), int(H));
        dc.SetViewportExt(image.width(), image.height());
        dc.SetWindowOrg(int(-W / 2), int(-H / 2));
    }
    COLORREF Pixel(double x, double y) const // design units
    {
        POINT p{int(x), int(y)};
        dc.LPtoDP(&p);
        return At(image, p.x, p.y);
    }
    QImage image;
    CDC dc;
};

} // namespace sheettest
