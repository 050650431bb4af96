#include "ShapePartsShared.h"

#include "CTxBezierParts.h"
#include "CTxParts.h"
#include "PartAttributes.h"

#include "graphics/CArchive.h"
#include "platform/CDC.h"

namespace shapeparts {

void SerializeStyles(CArchive& ar, LineStyle& line, ArrowStyle& arrow, PaintStyle* paint)
{
    if (ar.IsStoring()) {
        WriteLineStyle(ar, line);
        WriteArrowStyle(ar, arrow);
        if (paint)
            WritePaintStyle(ar, *paint);
        return;
    }
    ReadLineStyle(ar, line);
    ReadArrowStyle(ar, arrow);
    if (!paint)
        return;
    if (ar.GetFileVersion() <= 0x400)
        ReadPaintStyleOld(ar, *paint);
    else
        ReadPaintStyle(ar, *paint);
}

int GetStyleAttribute(int id, void* out, const LineStyle* line, const ArrowStyle* arrow,
                      const PaintStyle* paint, const BlockEffectStyle& effect)
{
    switch (id) {
    case kAttrPaintStyle:
        if (!paint)
            return -1;
        *static_cast<PaintStyle*>(out) = *paint;
        return 1;
    case kAttrPaintColor: {
        if (!paint)
            return -1;
        auto* value = static_cast<DWORD*>(out);
        if (*value == 0)
            *value = paint->color;
        else if (*value == 1)
            *value = paint->patternColor;
        else
            return 0;
        return 1;
    }
    case kAttrLineStyle:
        if (!line)
            return -1;
        *static_cast<LineStyle*>(out) = *line;
        return 1;
    case kAttrArrowStyle:
        if (!arrow)
            return -1;
        *static_cast<ArrowStyle*>(out) = *arrow;
        return 1;
    case kAttrBlockEffect: *static_cast<BlockEffectStyle*>(out) = effect; return 1;
    default: return -1;
    }
}

int SetStyleAttribute(int id, const void* in, LineStyle* line, ArrowStyle* arrow, PaintStyle* paint,
                      BlockEffectStyle& effect)
{
    switch (id) {
    case kAttrPaintStyle:
        if (!paint)
            return -1;
        *paint = *static_cast<const PaintStyle*>(in);
        return 1;
    case kAttrLineStyle:
        if (!line)
            return -1;
        *line = *static_cast<const LineStyle*>(in);
        return 1;
    case kAttrArrowStyle:
        if (!arrow)
            return -1;
        *arrow = *static_cast<const ArrowStyle*>(in);
        return 1;
    case kAttrBlockEffect: effect = *static_cast<const BlockEffectStyle*>(in); return 1;
    default: return -1;
    }
}

PaintStyle PaintForDrawing(const PaintStyle& paint, CDC& dc)
{
    PaintStyle p = paint;
    p.rotation = -p.rotation;
    if (!dc.IsPrinting())
        p.raster = 64;
    return p;
}

void RotateWithGradient(CTxParts& part, PaintStyle& paint, double degrees, const DPoint* centre)
{
    const DRect before = part.GetPointsBox();
    part.CTxParts::Rotate(degrees, centre);
    CTxBezierParts::RotateGradient(paint, degrees, before, part.GetPointsBox());
}

void FlipPoints(std::vector<DPoint>& pts, const DRect& box, int horizontal)
{
    for (DPoint& p : pts) {
        if (horizontal)
            p.x = box.left + box.right - p.x;
        else
            p.y = box.top + box.bottom - p.y;
    }
}

} // namespace shapeparts
