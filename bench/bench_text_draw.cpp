// Text drawing: a 91 x 55 mm card with ten text parts (plain, outlined, shadowed, hatched,
// gradient-filled, underlined, italic, mirrored, turned, and one vertical), drawn at 100 % on
// the screen (96 dpi) and at 400 dpi in four bands, as printing renders it.
#include "CTxTextParts.h"

#include "platform/CDC.h"
#include "platform/Cp932.h"

#include <QImage>
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Times drawing ten laid-out text parts into an image, as a whole card at screen resolution and
// band by band at 400 dpi. MakeCard gives each part its style, box and line layout before the
// clock starts, and both benchmarks use the same layout because it is made without a device
// context. DrawCard then clears the image and draws all the parts through a mapping that can be
// shifted upwards, which is how one small image serves for every band.
TextStyleRecord Style(int size)
{
    TextStyleRecord st;
    const std::string face = cp932::FromUtf8("ＭＳ ゴシック");
    // Copies the 13 bytes of the CP932 name without a terminator, so the rest of the face array
    // has to be zero already.
    std::memcpy(st.face, face.data(), face.size());
    st.unit = 0; // tenths of a point
    st.size = WORD(size);
    st.widthPercent = st.heightPercent = 100;
    st.fillKind = 1;
    return st;
}

std::vector<std::unique_ptr<CTxTextParts>> MakeCard()
{
    const char* texts[10] = {"株式会社クオルヴィ", "営業本部 課長代理",
                             "山田 太郎",          "〒102-0071 東京都千代田区",
                             "TEL 03-1234-5678",   "mail: taro@example.jp",
                             "「名刺」のご案内",   "Design Office",
                             "縦書きの名刺",       "ロゴマーク"};
    std::vector<std::unique_ptr<CTxTextParts>> parts;
    for (int i = 0; i < 10; ++i) {
        auto part = std::make_unique<CTxTextParts>();
        TextStyleRecord st = Style(i == 2 ? 200 : 100);
        // Parts 1 to 7 get one effect each on top of the plain style; 8 and 9 differ only in
        // direction and angle, set further down.
        switch (i) {
        case 1:
            st.outlineOn = 1;
            st.outlineWidth = 2;
            st.outlineColor = RGB(0, 0, 200);
            break;
        case 2:
            st.shadowOn = 1;
            st.shadowX = st.shadowY = 10;
            st.shadowFill = 1;
            st.shadowColor = RGB(160, 160, 160);
            break;
        case 3:
            st.fillKind = 2;
            st.hatch = 4;
            st.fillColor = RGB(200, 0, 0);
            break;
        case 4:
            // The gradient belongs to the part, not to the style record, so it is not passed on
            // through SetText.
            part->TextGradient().on = 1;
            part->TextGradient().kind = 1;
            part->TextGradient().stopCount = 2;
            part->TextGradient().stopPos[1] = 100;
            part->TextGradient().stopColor[1] = RGB(0, 0, 255);
            break;
        case 5: st.styleBits = TextStyleRecord::kUnderline; break;
        case 6:
            st.styleBits = TextStyleRecord::kItalic;
            st.slantOn = 1;
            st.slantAngle = 15;
            break;
        case 7: part->SetFlags(1); break;
        default: break;
        }
        const bool vertical = i == 8;
        part->Header().direction = vertical ? 0 : 1;
        const std::string text = cp932::FromUtf8(texts[i]);
        // The style index has one entry per byte, not per character, so it is sized from the CP932
        // text; each entry points to the single style in the list.
        part->SetText(text, std::vector<BYTE>(text.size(), 0), {st});
        const double y = 20 + 50 * i;
        // Rows are 50 apart, the last from 470 to 520 on a card 550 high. The vertical part stands
        // in a column to their right and leaves its own row, 420 to 470, empty.
        part->SetBox(vertical ? DRect{820, 20, 890, 520} : DRect{20, y, 700, y + 50});
        // The order matters: Relayout breaks lines using the advances measured before it, within
        // the box already set.
        part->Expand();
        part->ComputeAdvances(static_cast<CDC*>(nullptr));
        part->Relayout(0);
        part->FitAcross(1);
        part->Compact();
        if (i == 9)
            part->SetAngle(15);
        // The vector takes ownership and part is null from here on.
        parts.push_back(std::move(part));
    }
    return parts;
}

// The card in tenths of a millimetre mapped onto the image; originY moves the band.
void DrawCard(std::vector<std::unique_ptr<CTxTextParts>>& parts, QImage& image, int dpi,
              int originY)
{
    image.fill(Qt::white);
    CDC dc;
    dc.AttachImage(&image, dpi);
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowExt(254, 254);
    dc.SetViewportExt(dpi, dpi);
    // For the third band originY is 434, so pixel row 434 of the card lands on row 0 of the image.
    dc.SetViewportOrg(0, -originY);
    for (auto& part : parts)
        part->Draw(&dc, nullptr);
}

void BM_TextDrawCardScreen(benchmark::State& state)
{
    auto parts = MakeCard();
    QImage image(344, 208, QImage::Format_RGB32);
    for (auto _ : state)
        DrawCard(parts, image, 96, 0);
    // Saved after the loop, so it is not timed; the variable names a directory, and nothing is
    // written when it is unset or empty.
    if (const QByteArray out = qgetenv("QUORVI_BENCH_PNG"); !out.isEmpty())
        image.save(QString::fromUtf8(out) + QStringLiteral("/text_card_screen.png"));
}
BENCHMARK(BM_TextDrawCardScreen)->Unit(benchmark::kMillisecond);

void BM_TextDrawCard400DpiBands(benchmark::State& state)
{
    auto parts = MakeCard();
    const int width = 1433, height = 866, bands = 4;
    // Rounded up so that the bands cover the whole height: (866 + 3) / 4 = 217, and 4 x 217 = 868
    // leaves two spare rows in the last band.
    const int bandHeight = (height + bands - 1) / bands;
    QImage band(width, bandHeight, QImage::Format_RGB32);
    // Every band draws all ten parts, including those outside it, so one pass makes 40 Draw calls.
    for (auto _ : state)
        for (int b = 0; b < bands; ++b)
            DrawCard(parts, band, 400, b * bandHeight);
}
BENCHMARK(BM_TextDrawCard400DpiBands)->Unit(benchmark::kMillisecond);

} // namespace
