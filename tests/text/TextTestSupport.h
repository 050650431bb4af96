// Helpers of the text tests: styles in the IPA-mapped Windows face, a measure with fixed
// advances, and parts laid out in a box.
#pragma once

#include "text/CTextMeasure.h"
#include "text/CTxTextParts.h"

#include "platform/Cp932.h"

#include <cstring>
#include <string>
#include <vector>

namespace texttest {

// CP932 bytes of a UTF-8 text.
inline std::string Sjis(const char* utf8)
{
    return cp932::FromUtf8(utf8);
}

// A style of the given size in layout units (unit 2) in "ＭＳ ゴシック" (IPAGothic).
inline TextStyleRecord Style(int size = 10)
{
    TextStyleRecord st;
    const std::string face = Sjis("ＭＳ ゴシック");
    std::memcpy(st.face, face.data(), face.size());
    st.unit = 2;
    st.size = WORD(size);
    st.widthPercent = st.heightPercent = 100;
    st.fillKind = 1;
    return st;
}

// Advances by size: a double-byte character the style's size, a single byte half of it (the
// measure answers 0, so the layout's own fallback applies), unless the table says otherwise.
class FixedMeasure : public CTextMeasure {
public:
    void SelectStyle(const TextStyleRecord&, double, bool) override { }
    double GlyphAdvance(UINT, int) override { return 0.0; }
};

// A part with the text in one style, its box, laid out with fixed advances.
inline void LayOut(CTxTextParts& part, const std::string& text, const DRect& box,
                   bool horizontal = true, int size = 10)
{
    part.Header().direction = horizontal ? 1 : 0;
    part.SetText(text, std::vector<BYTE>(text.size(), 0), {Style(size)});
    part.SetBox(box);
    part.Expand();
    FixedMeasure measure;
    part.ComputeAdvances(measure);
    part.Relayout(0);
}

// The lines of an expanded part as texts (CP932 bytes).
inline std::vector<std::string> Lines(CTxTextParts& part)
{
    std::vector<std::string> out;
    const TextEditBuffer& b = *part.GetBuffer();
    for (int i = 0; i < b.l; ++i)
        out.emplace_back(reinterpret_cast<const char*>(&b.text[b.lines[i].first]),
                         b.lines[i].count);
    return out;
}

} // namespace texttest
