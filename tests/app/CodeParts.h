// Parts that show codes, made for tests as the canvas leaves them: bound frames showing a stored
// value as a code, barcode, QR and customer-barcode parts fitted to a box, and numbering codes.
#pragma once

#include "carddata/CTxBarcodeParts.h"
#include "carddata/CTxCustomerBarParts.h"
#include "carddata/CTxFrameParts.h"
#include "carddata/CTxNumberingParts.h"
#include "platform/CDC.h"

#include <algorithm>
#include <string>
#include <vector>

namespace codeparts {

inline DRect Centred(double w, double h)
{
    return DRect{-w / 2, -h / 2, w / 2, h / 2};
}

// The kind of a bound frame that shows a barcode of the symbology.
inline int BarcodeFrameKind(int symbology)
{
    return CTxFrameParts::kBarcodeFirst + symbology;
}

// A bound frame showing its stored value as a code of the kind (card data not linked).
inline CTxFrameParts* CodeFrame(int kind, const std::string& text, double w, double h,
                                const std::vector<int>& codes = {})
{
    auto* frame = new CTxFrameParts(Centred(w, h));
    frame->m_nGroup = 3;
    frame->m_nField = 3;
    frame->SetContent(kind, text, 0, 0);
    frame->m_strMerged = text;
    frame->m_barcode.m_nSymbology =
        kind == CTxFrameParts::kQr ? int(CTxBarcodeParts::kQr) : kind - 2;
    frame->m_barcode.m_code128.count = int(codes.size());
    std::copy(codes.begin(), codes.end(), frame->m_barcode.m_code128.codes);
    return frame;
}

// A barcode part fitted to w x h on the canvas's measure (the state the canvas gave it).
inline CTxBarcodeParts* CodePart(int symbology, const std::string& data, const char* module, int w,
                                 int h, const std::vector<int>& codes = {})
{
    auto* part = new CTxBarcodeParts;
    part->m_nSymbology = symbology;
    part->m_strData = data;
    part->m_code128.count = int(codes.size());
    std::copy(codes.begin(), codes.end(), part->m_code128.codes);
    part->m_strModule = module;
    part->m_strBarHeight = CTxBarcodeParts::DefaultBarHeightText(symbology);
    part->m_strRatio = "2.5";
    part->FitToRect(GetScreenDC(), w, h);
    part->SetRect(Centred(w, h));
    return part;
}

// A barcode part at its natural size, sized as the part says (no fitting).
inline CTxBarcodeParts* NaturalPart(int symbology, const std::string& data, const char* module)
{
    auto* part = new CTxBarcodeParts;
    part->m_nSymbology = symbology;
    part->m_strData = data;
    part->m_strModule = module;
    part->m_strBarHeight = "1.00";
    part->m_strRatio = "2.5";
    part->m_bCheckChar = 0;
    const SIZE s = part->GetCodeSize(GetScreenDC());
    part->SetRect(Centred(s.cx + 1, s.cy + 1));
    return part;
}

inline CTxBarcodeParts* QrPart(const std::string& data, double shrink)
{
    auto* part = new CTxBarcodeParts;
    part->m_nSymbology = CTxBarcodeParts::kQr;
    part->m_strData = data;
    const double side = part->GetQrSize(nullptr).x + 10.0 - shrink;
    part->SetRect(Centred(side, side));
    return part;
}

inline CTxCustomerBarParts* CustomerPart(const std::string& data, int w, int h)
{
    auto* part = new CTxCustomerBarParts;
    part->m_strData = data;
    part->FitToRect(GetScreenDC(), w, h);
    part->SetRect(Centred(w, h));
    return part;
}

// Number 1 on every label as "000001", drawn as a code of the symbology.
inline CTxNumberingParts* NumberCode(int symbology, int w, int h)
{
    auto* number = new CTxNumberingParts;
    number->m_strStart = "1";
    number->m_strStep = "0";
    number->m_strPicture = "0######";
    number->m_barcode.m_nSymbology = symbology;
    number->m_barcode.m_strModule = "0.25";
    number->m_barcode.m_strBarHeight = "1.00";
    number->m_barcode.m_strRatio = "2.5";
    number->m_barcode.m_bCheckChar = 0;
    number->FormatNumber("1");
    number->MeasureText(GetScreenDC(), number->m_strFormatted, 0);
    number->FitToSize(GetScreenDC(), SIZE{w, h});
    number->SetRect(Centred(w, h));
    return number;
}

} // namespace codeparts
