// Text layout: a card text of 200 characters in 10 lines with four styles (sizes, bold, a
// half-width run), measured through the drawing context with the installed fonts and broken
// into lines, horizontally and vertically. Arguments: 1 horizontal, 0 vertical.
#include "CTxTextParts.h"

#include "platform/CDC.h"
#include "platform/Cp932.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

TextStyleRecord Style(int size, bool bold)
{
    TextStyleRecord st;
    const std::string face = cp932::FromUtf8("ＭＳ 明朝");
    std::memcpy(st.face, face.data(), face.size());
    st.unit = 0; // tenths of a point
    st.size = WORD(size);
    st.styleBits = bold ? TextStyleRecord::kBold : 0;
    st.fillKind = 1;
    return st;
}

// Ten lines of 20 characters (the last two lines partly half-width), four styles.
void MakeCard(CTxTextParts& part, bool horizontal)
{
    const char* lines[10] = {
        "株式会社クオルヴィ・デザイン事務所の名刺", "営業本部　第二営業部　課長代理の肩書き。",
        "山田　太郎（やまだ　たろう）と申します。", "〒１０２－００７１　東京都千代田区富士見",
        "二丁目十番二号　飯田橋グラン・ブルーム",   "電話：０３－１２３４－５６７８（代表）。",
        "携帯：０９０－１２３４－５６７８です。",   "「名刺」は、いつでも気軽にお渡しします。",
        "TEL 03-1234-5678 FAX 03-1234-5679 ext.",   "mail: taro.yamada@example.co.jp web!!"};
    std::string text;
    std::vector<BYTE> index;
    for (int i = 0; i < 10; ++i) {
        const std::string line = cp932::FromUtf8(lines[i]) + (i < 9 ? "\n" : "");
        text += line;
        const BYTE style = BYTE(i == 0 ? 0 : i == 2 ? 1 : i >= 8 ? 3 : 2);
        index.insert(index.end(), line.size(), style);
    }
    part.Header().direction = horizontal ? 1 : 0;
    part.Header().letterSpacing = 5;
    part.Header().lineSpacing = 20;
    part.SetText(text, index,
                 {Style(140, true), Style(180, false), Style(90, false), Style(80, false)});
    // A 91 x 55 mm card less its margins, in tenths of a millimetre.
    part.SetBox(horizontal ? DRect{0, 0, 800, 480} : DRect{0, 0, 800, 480});
}

void BM_TextLayoutCard(benchmark::State& state)
{
    const bool horizontal = state.range(0) != 0;
    CTxTextParts part;
    MakeCard(part, horizontal);
    part.Expand();
    CDC* dc = GetScreenDC();
    for (auto _ : state) {
        part.SetBox(DRect{0, 0, 800, 480});
        part.ComputeAdvances(dc);
        part.Relayout(0);
        part.FitAcross(1);
        benchmark::DoNotOptimize(part.GetBuffer()->l);
    }
    state.counters["lines"] = part.GetBuffer()->l;
    state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_TextLayoutCard)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// Breaking and stacking only, on advances measured once (a re-wrap by a handle drag).
void BM_TextRewrapCard(benchmark::State& state)
{
    const bool horizontal = state.range(0) != 0;
    CTxTextParts part;
    MakeCard(part, horizontal);
    part.Expand();
    part.ComputeAdvances(GetScreenDC());
    for (auto _ : state) {
        part.SetBox(DRect{0, 0, 800, 480});
        part.Relayout(0);
        part.FitAcross(1);
        benchmark::DoNotOptimize(part.GetBuffer()->l);
    }
    state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_TextRewrapCard)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

} // namespace
