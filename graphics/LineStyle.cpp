#include "LineStyle.h"

#include "CArchive.h"

CArchive& WriteLineStyle(CArchive& ar, const LineStyle& s)
{
    return ar << int(s.kind) << s.width << DWORD(s.color);
}

CArchive& ReadLineStyle(CArchive& ar, LineStyle& s)
{
    int kind = 0;
    DWORD color = 0;
    ar >> kind >> s.width >> color;
    s.kind = kind;
    s.color = color;
    return ar;
}
