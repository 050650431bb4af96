#include "CodePartGeometry.h"

#include "platform/CDC.h"
#include "platform/WinGdi.h"

namespace codepart {

void DrawTooSmallMark(CDC* dc, const DPoint* c)
{
    if (!dc || dc->IsPrinting())
        return;
    const int saved = dc->SaveDC();
    dc->SelectStockObject(NULL_BRUSH);
    dc->SelectStockObject(BLACK_PEN);
    POINT p[4];
    for (int i = 0; i < 4; ++i)
        p[i] = POINT{LONG(c[i].x), LONG(c[i].y)};
    dc->MoveTo(p[0]);
    for (int i = 1; i <= 4; ++i)
        dc->LineTo(p[i % 4]);
    dc->MoveTo(p[0]);
    dc->LineTo(p[2]);
    dc->MoveTo(p[1]);
    dc->LineTo(p[3]);
    dc->RestoreDC(saved);
}

} // namespace codepart
