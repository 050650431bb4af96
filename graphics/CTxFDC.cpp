#include "CTxFDC.h"

#include <algorithm>

CTxFDC::CTxFDC(HDC hdc) : CFDC(hdc)
{ }

CTxFDC::~CTxFDC() = default;

void CTxFDC::InitStyles(LineStyle* line, ArrowStyle* arrow, PaintStyle* paint)
{
    ::InitStyles(line, arrow, paint);
}

void CTxFDC::SetStyle(const LineStyle* line, const ArrowStyle* arrow, const PaintStyle* paint,
                      const CGlobalMem* picture)
{
    m_nLineKind = 0;
    m_nArrowEnds = 0;
    m_nFillKind = 0;
    if (line) {
        m_nLineKind = line->kind;
        m_dLineWidth = line->width;
        m_crLine = line->color;
        if (arrow) {
            m_nArrowEnds = arrow->ends;
            m_nHeadKind = arrow->headKind;
            static const double kAngles[4] = {15, 30, 45, 60};
            m_dArrowAngle = (arrow->angleCode >= 0 && arrow->angleCode <= 3)
                ? kAngles[arrow->angleCode]
                : double(arrow->angle);
            const double base = std::max(line->width, 5.0);
            switch (arrow->lengthCode) {
            case 0: m_dArrowLength = base; break;
            case 2: m_dArrowLength = 3 * base; break;
            case 3: m_dArrowLength = arrow->length; break;
            default: m_dArrowLength = 2 * base; break;
            }
        }
    }
    if (paint) {
        m_nFillKind = paint->fillKind;
        m_nHatch = paint->hatch;
        m_crFill = paint->color;
        m_crPattern = paint->patternColor;
        m_nGradKind = paint->gradKind;
        m_nRaster = paint->raster;
        m_dRotation = paint->rotation;
        m_dShiftX = paint->shiftX;
        m_dShiftY = paint->shiftY;
        m_wGradFlags = paint->gradFlags;
        m_wGradScale = paint->gradScale;
        m_wGradDetail = paint->gradDetail;
        m_wGradReserved[0] = paint->reserved1;
        m_wGradReserved[1] = paint->reserved2;
        m_nStopCount = paint->stopCount;
        const int n = std::min(paint->stopCount, PaintStyle::kMaxStops);
        for (int k = 0; k < n; ++k) {
            m_nStopPos[k] = paint->stopPos[k];
            m_crStop[k] = paint->stopColor[k];
        }
    }
    if (picture)
        m_pPicture = picture;
    ValidateStyles();
}

int CTxFDC::SetTrackingStyle()
{
    m_nLineKind = 2;
    m_dLineWidth = 0.0;
    m_crLine = 0xFFFFFF;
    m_nArrowEnds = 0;
    m_nFillKind = 0;
    return 0;
}
