#include "LineStyle.h"

#include "CArchive.h"
#include "CArchiveException.h"
#include "StoredNumbers.h"

CArchive& WriteLineStyle(CArchive& ar, const LineStyle& s)
{
    return ar << int(s.kind) << s.width << DWORD(s.color);
}

CArchive& ReadLineStyle(CArchive& ar, LineStyle& s)
{
    int kind = 0;
    DWORD color = 0;
    ar >> kind >> s.width >> color;
    // A width beyond any stored number is damage (outlines and bounds are computed from it).
    if (!IsStoredCoordinate(s.width))
        ar.ThrowError(CArchiveException::genericError);
    s.kind = kind;
    s.color = color;
    return ar;
}
