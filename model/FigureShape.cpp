#include "FigureShape.h"

#include "graphics/CArchive.h"

CArchive& WriteFigureShape(CArchive& ar, const FigureShape& s)
{
    WritePoint(ar, DPoint{s.cornerX, s.cornerY});
    WritePoint(ar, s.fan1);
    WritePoint(ar, s.fan2);
    ar << int(s.vertexCount) << int(s.star) << s.innerRadius;
    return ar;
}

CArchive& ReadFigureShape(CArchive& ar, FigureShape& s)
{
    DPoint corner;
    ReadPoint(ar, corner);
    s.cornerX = corner.x;
    s.cornerY = corner.y;
    ReadPoint(ar, s.fan1);
    ReadPoint(ar, s.fan2);
    int vertices = 0;
    int star = 0;
    ar >> vertices >> star >> s.innerRadius;
    s.vertexCount = vertices;
    s.star = star;
    return ar;
}
