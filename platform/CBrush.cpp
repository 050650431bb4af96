#include "CBrush.h"

#include "CBitmap.h"
#include "PackedDib.h"

BOOL CBrush::CreateSolidBrush(COLORREF color)
{
    LOGBRUSH lb;
    lb.lbStyle = BS_SOLID;
    lb.lbColor = color;
    return CreateBrushIndirect(&lb);
}

BOOL CBrush::CreateHatchBrush(int hatchStyle, COLORREF color)
{
    LOGBRUSH lb;
    lb.lbStyle = BS_HATCHED;
    lb.lbColor = color;
    lb.lbHatch = ULONG_PTR(hatchStyle);
    return CreateBrushIndirect(&lb);
}

BOOL CBrush::CreateBrushIndirect(const LOGBRUSH* brush)
{
    if (!brush)
        return FALSE;
    auto data = std::make_shared<BrushData>();
    data->log.lbStyle = brush->lbStyle;
    data->log.lbColor = brush->lbColor;
    switch (brush->lbStyle) {
    case BS_SOLID:
    case BS_NULL: break;
    case BS_HATCHED:
        if (brush->lbHatch > ULONG_PTR(HS_DIAGCROSS))
            return FALSE;
        data->log.lbHatch = brush->lbHatch;
        break;
    case BS_DIBPATTERNPT:
        if (!brush->lbHatch)
            return FALSE;
        data->pattern = dib::PackedToImage(reinterpret_cast<const void*>(brush->lbHatch));
        if (data->pattern.isNull())
            return FALSE;
        data->log.lbStyle = BS_DIBPATTERN;
        break;
    default: return FALSE;
    }
    Adopt(std::move(data));
    return TRUE;
}

BOOL CBrush::CreatePatternBrush(CBitmap* bitmap)
{
    if (!bitmap || !bitmap->Image() || bitmap->Image()->isNull())
        return FALSE;
    auto data = std::make_shared<BrushData>();
    data->log.lbStyle = BS_PATTERN;
    data->pattern = bitmap->Image()->copy();
    BITMAP bm;
    data->monoPattern = bitmap->GetBitmap(&bm) && bm.bmBitsPixel == 1;
    Adopt(std::move(data));
    return TRUE;
}

BOOL CBrush::CreateDIBPatternBrush(const void* packedDib, UINT usage)
{
    if (!packedDib)
        return FALSE;
    auto data = std::make_shared<BrushData>();
    data->log.lbStyle = BS_DIBPATTERN;
    data->log.lbColor = usage;
    const auto* info = static_cast<const BITMAPINFO*>(packedDib);
    data->pattern = dib::ToImage(
        info, static_cast<const BYTE*>(packedDib) + dib::BitsOffset(info->bmiHeader), usage);
    if (data->pattern.isNull())
        return FALSE;
    Adopt(std::move(data));
    return TRUE;
}

int CBrush::GetLogBrush(LOGBRUSH* brush) const
{
    if (!Brush() || !brush)
        return 0;
    *brush = Brush()->log;
    return int(sizeof(LOGBRUSH));
}
