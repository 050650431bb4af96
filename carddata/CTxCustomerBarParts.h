// The postal customer barcode part: the postal code and address characters of a card's address
// as 67 bars whose size follows one point size between 8.0 and 11.5. It derives the bar height
// and bar width texts from the point size, computes the code's size, fits the point size to a
// requested box in steps of 0.1 and keeps a too-small flag.
#pragma once

#include "model/CTxRectParts.h"
#include "platform/WinTypes.h"

#include <string>

class CDC;

class CTxCustomerBarParts : public CTxRectParts {
    QUORVI_DECLARE_SERIAL(CTxCustomerBarParts)

public:
    CTxCustomerBarParts();
    CTxCustomerBarParts(const CTxCustomerBarParts& other);
    ~CTxCustomerBarParts() override;

    void Serialize(CArchive& ar) override;
    void Scale(CTxEditSite* site, double sx, double sy, double cx, double cy) override;
    void DragHandle(CTxEditSite* site, int handle, double dx, double dy) override;
    void Rotate(double degrees, const DPoint* centre) override;
    void RestoreAspectRatio() override;
    void SetNaturalSize(const DPoint* limit, CTxEditSite* site) override;
    void Flip(CTxEditSite* site, int horizontal) override;
    int CanFlip() override;
    int CanRotate() override;
    void Draw(CDC* dc, CTxEditSite* site) override;
    void GetBoundingPolygon(DPoint* out, double margin) override;
    CTxParts* Clone(int arg) override;

    // Bar height text "%.3f" of p x 0.036 (cm), bar width text "%.2f" of p x 0.06 (mm).
    void UpdateSizeTexts();
    SIZE GetCodeSize(CDC* dc);
    int FitToRect(CDC* dc, int& width, int& height);

    static constexpr int kMargin = 20; // design units on every side

    int m_nRequestWidth = 0;
    int m_nRequestHeight = 0;
    std::string m_strData;
    std::string m_strBarHeight;
    std::string m_strBarWidth;
    int m_bTooSmall = 0;
    double m_dPointSize = 10.0;

private:
    void Refit(CDC* dc, double fx, double fy, const DRect& oldBox);
};
