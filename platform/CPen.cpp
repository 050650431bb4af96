#include "CPen.h"

BOOL CPen::CreatePen(int style, int width, COLORREF color)
{
    const int kind = style & PS_STYLE_MASK;
    if (kind > PS_INSIDEFRAME)
        return FALSE;
    auto data = std::make_shared<PenData>();
    data->log.lopnStyle = UINT(style);
    data->log.lopnWidth.x = width < 0 ? 0 : width;
    data->log.lopnColor = color;
    // Dashed styles wider than one unit draw solid.
    if (width > 1 && kind >= PS_DASH && kind <= PS_DASHDOTDOT)
        data->log.lopnStyle = (UINT(style) & ~UINT(PS_STYLE_MASK)) | PS_SOLID;
    Adopt(std::move(data));
    return TRUE;
}

BOOL CPen::CreatePen(int style, int width, const LOGBRUSH* brush, int styleCount,
                     const DWORD* styles)
{
    if (!brush)
        return FALSE;
    const int kind = style & PS_STYLE_MASK;
    if (kind > PS_ALTERNATE)
        return FALSE;
    auto data = std::make_shared<PenData>();
    data->log.lopnStyle = UINT(style);
    data->log.lopnWidth.x = width < 0 ? 0 : width;
    data->log.lopnColor = brush->lbStyle == BS_NULL ? 0 : brush->lbColor;
    if (brush->lbStyle == BS_NULL)
        data->log.lopnStyle = (UINT(style) & ~UINT(PS_STYLE_MASK)) | PS_NULL;
    if (kind == PS_USERSTYLE) {
        if (styleCount <= 0 || styleCount > 16 || !styles)
            return FALSE;
        data->userStyle.assign(styles, styles + styleCount);
    }
    if ((style & PS_TYPE_MASK) == PS_COSMETIC)
        data->log.lopnWidth.x = 1;
    Adopt(std::move(data));
    return TRUE;
}

BOOL CPen::CreatePenIndirect(const LOGPEN* pen)
{
    if (!pen)
        return FALSE;
    return CreatePen(int(pen->lopnStyle), pen->lopnWidth.x, pen->lopnColor);
}

int CPen::GetLogPen(LOGPEN* pen) const
{
    if (!Pen() || !pen)
        return 0;
    *pen = Pen()->log;
    return int(sizeof(LOGPEN));
}
