/*
 * Arrow styles pass to and from an archive as four integers and a double, and loading corrects the
 * angle and derives its code.
 */
#include "ArrowStyle.h"

#include "CArchive.h"
#include "CArchiveException.h"
#include "StoredNumbers.h"

CArchive& WriteArrowStyle(CArchive& ar, const ArrowStyle& s)
{
    return ar << int(s.headKind) << int(s.ends) << int(s.angle) << int(s.lengthCode) << s.length;
}

CArchive& ReadArrowStyle(CArchive& ar, ArrowStyle& s)
{
    int headKind = 0, ends = 0, angle = 0, lengthCode = 0;
    ar >> headKind >> ends >> angle >> lengthCode >> s.length;
    if (!IsStoredCoordinate(s.length))
        ar.ThrowError(CArchiveException::genericError);
    s.headKind = headKind;
    s.ends = ends;
    s.lengthCode = lengthCode;
    // The correction precedes the switch, so a stored 95 gives angle 30 with code 1, while 20
    // stays and gets code 4.
    if (angle <= 0 || angle > 80)
        angle = 30;
    s.angle = angle;
    switch (angle) {
    case 15: s.angleCode = 0; break;
    case 30: s.angleCode = 1; break;
    case 45: s.angleCode = 2; break;
    case 60: s.angleCode = 3; break;
    default: s.angleCode = 4; break;
    }
    return ar;
}
