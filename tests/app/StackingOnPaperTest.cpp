// The paper keeps the stacking order the canvas shows. On every label a part of one kind (figure,
// picture, text, art text, frame text, codes of frames and parts, numbering, stamp, phone-book QR
// frame) lies over a yellow box behind it and under a blue box in front of it; the card is drawn
// on the canvas and printed through the command line, through bands and directly, and each
// print is held against the canvas: where the canvas shows the box in front the paper shows it
// (and nothing of the part under it), where the canvas shows the part over the box behind it the
// paper shows the part, and the codes the canvas reads the paper reads. A phone-book QR frame
// printed through bands is drawn over the label, in front of everything.
#include "CanvasAndPaper.h"
#include "CodeParts.h"
#include "DocTestSupport.h"

#include "BarcodeReader.h"
#include "ImageInk.h"
#include "carddata/QrSettings.h"
#include "graphics/StorableClasses.h"
#include "model/CTxGroupParts.h"
#include "model/CTxImageParts.h"
#include "model/PartAttributes.h"
#include "platform/Cp932.h"
#include "text/CTxArtTextParts.h"
#include "text/CTxStampParts.h"
#include "text/CTxTextParts.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <sstream>
#include <tuple>

using namespace sheettest;
using namespace codeparts;

namespace {

constexpr double kCellW = 1000, kCellH = 400; // every label 100 x 40 mm
constexpr int kColumns = 2;
constexpr int kDpi = 300;
constexpr double kPx = kDpi / 254.0;

constexpr COLORREF kBehind = RGB(255, 220, 0); // the box behind the part
constexpr COLORREF kFront = RGB(90, 170, 255); // the box in front of it

struct Row {
    std::string name;
    std::function<CTxParts*(const QString& folder)> make; // centred on the label's centre
    // The part in front (null: the blue box over the right 40 % of the part).
    std::function<CTxParts*(const DRect& part)> front = nullptr;
    // A phone-book QR frame printed through bands: drawn over everything.
    bool onTopInBands = false;
    // The ink of the label (the part's own, as the boxes are not dark) covers the same area.
    bool sameInk = false;
    // The part and the one in front of it make a group.
    bool grouped = false;
};

CTxFigParts* Box(const DRect& box, COLORREF colour)
{
    return MakeFigure(CTxFigParts::kRect, box, colour, colour);
}

// The part's box and the boxes behind and in front of it: the one behind reaches over its left
// 40 %, the one in front over its right 40 %, both somewhat beyond it.
DRect PartBox(CTxParts* part)
{
    DPoint corners[4];
    part->GetBoundingPolygon(corners, 0.0);
    DRect box;
    GetPointsBounds(box, corners, 4);
    return box;
}

DRect BehindBox(const DRect& p)
{
    return DRect{p.left - 60, p.top - 40, p.left + p.Width() * 0.4, p.bottom + 40};
}

DRect FrontBox(const DRect& p)
{
    return DRect{p.right - p.Width() * 0.4, p.top - 40, p.right + 60, p.bottom + 40};
}

CTxTextParts* TextPart(const char* utf8, int unit, int size, bool vertical, const char* face)
{
    auto* part = new CTxTextParts;
    part->Header().direction = vertical ? 0 : 1;
    TextStyleRecord st;
    const std::string f = cp932::FromUtf8(face);
    std::memcpy(st.face, f.data(), std::min(f.size(), sizeof st.face - 1));
    st.unit = unit;
    st.size = WORD(size);
    st.fillKind = 1;
    st.styleBits = TextStyleRecord::kBold;
    const std::string text = cp932::FromUtf8(utf8);
    part->SetText(text, std::vector<BYTE>(text.size(), 0), {st});
    part->SetBox(vertical ? Centred(110, 330) : Centred(600, 250));
    part->Expand();
    part->ComputeAdvances(static_cast<CDC*>(nullptr));
    part->Relayout(0);
    part->FitAcross(1);
    part->Compact();
    return part;
}

CTxParts* ArtText()
{
    ArtTextSettings s = DefaultArtTextSettings();
    s.SetText(cp932::FromUtf8("名刺Art"));
    s.engineMode = 1;
    s.shapeIndex = 2;
    return doctest::FittedArtText(s, -250, -100);
}

CTxParts* Picture(const QString& folder)
{
    // Black and grey stripes.
    QImage photo(120, 60, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x)
            photo.setPixel(x, y, (x / 10) % 2 ? qRgb(0, 0, 0) : qRgb(60, 60, 60));
    const QString path = QDir(folder).filePath(QStringLiteral("stripes.png"));
    photo.save(path);
    auto* image = new CTxImageParts;
    image->SetRect(Centred(600, 300));
    EXPECT_EQ(image->LoadFile(path), 1);
    return image;
}

CTxParts* FrameText()
{
    auto* frame = new CTxFrameParts(Centred(600, 200));
    frame->m_strOwnText = "TEL:03-3333-4444";
    frame->m_style.sizeMode = FrameTextStyle::kFitFrame;
    return frame;
}

CTxParts* Stamp()
{
    auto* stamp = new CTxStampParts;
    StampRecord& r = stamp->Record();
    r.SetText(cp932::FromUtf8("山田"));
    r.SetFace(cp932::FromUtf8("ＭＳ 明朝"));
    r.size = 400;
    r.color = 0x000000;
    r.shape = StampRecord::kSquareSeal;
    r.direction = StampRecord::kVertical;
    stamp->SetRect(Centred(300, 300));
    stamp->SetTextBoxSize({300, 300});
    const DPoint size{300, 300};
    stamp->Relayout(GetScreenDC(), &size, 1);
    stamp->SetRect(Centred(300, 300));
    return stamp;
}

// A phone-book QR frame of large cells (they read back at the resolution of the test), its box
// the code's square with 0.5 mm to spare on each side.
CTxFrameParts* PhoneBookQr(bool whiteBackground)
{
    QrSettings qr = DefaultQrSettings();
    SetQrPreset(qr, 3, 0);
    qr.whiteBackground = whiteBackground ? 1 : 0;
    const double side = GetQrSide(qr, true).x + 10;
    auto* frame = new CTxFrameParts(Centred(side, side));
    frame->m_nField = CTxFrameParts::kPhoneBookField;
    frame->m_nKind = CTxFrameParts::kQr;
    frame->m_barcode.m_nSymbology = CTxBarcodeParts::kQr;
    frame->m_barcode.m_qr = qr;
    frame->m_phoneBook.strings[0] = "Taro";
    frame->m_phoneBook.strings[2] = "03-1234-5678"; // a telephone makes the code
    return frame;
}

CTxParts* NumberText()
{
    CTxNumberingParts* number = NumberCode(CTxBarcodeParts::kCode39, 600, 200);
    number->m_barcode.m_nSymbology = -1;
    number->m_style.size = 400;
    number->m_style.style = 1;
    const SIZE size = number->MeasureText(GetScreenDC(), number->m_strFormatted, 0);
    number->m_nContentWidth = int(size.cx);
    number->m_nContentHeight = int(size.cy);
    number->SetRect(Centred(size.cx, size.cy));
    return number;
}

std::vector<Row> Rows()
{
    using F = CTxFrameParts;
    using B = CTxBarcodeParts;
    return {
        {"figure",
         [](const QString&) {
             return MakeFigure(CTxFigParts::kEllipse, Centred(600, 300), kBlack, kBlack);
         }},
        {"picture", Picture},
        {"text",
         [](const QString&) { return TextPart("名刺印刷", 0, 360, false, "ＭＳ ゴシック"); }},
        {"art text", [](const QString&) { return ArtText(); }},
        {"frame text", [](const QString&) { return FrameText(); }},
        {"NW-7 frame",
         [](const QString&) {
             return CodeFrame(int(F::kBarcodeFirst) + B::kNw7, "A1234-5678B", 700, 200);
         }},
        {"CODE 128 frame showing its text",
         [](const QString&) {
             return CodeFrame(int(F::kBarcodeFirst) + B::kCode128, "AB-12", 250, 80);
         }},
        {"JAN-13 part with its digits",
         [](const QString&) { return CodePart(B::kJan13, "490123456789", "0.33", 450, 300); }},
        {"QR part", [](const QString&) { return QrPart("QUORVI-42", 0); }},
        {"QR part on a white square",
         [](const QString&) {
             CTxBarcodeParts* qr = QrPart("QUORVI-42", 0);
             qr->m_qr.whiteBackground = 1;
             return qr;
         }},
        {"QR part under a white box over its middle",
         [](const QString&) { return QrPart("QUORVI-42", 0); },
         [](const DRect& p) {
             return Box(DRect{p.left + p.Width() * 0.3, p.top + p.Height() * 0.3,
                              p.right - p.Width() * 0.3, p.bottom - p.Height() * 0.3},
                        RGB(255, 255, 255));
         }},
        {"JAN-13 part grouped with the box in front",
         [](const QString&) { return CodePart(B::kJan13, "490123456789", "0.33", 450, 300); },
         nullptr, false, false, true},
        {"numbering", [](const QString&) { return NumberText(); }},
        {"numbering CODE 39", [](const QString&) { return NumberCode(B::kCode39, 600, 200); }},
        {"stamp", [](const QString&) { return Stamp(); }},
        {"phone-book QR frame on a white square", [](const QString&) { return PhoneBookQr(true); },
         nullptr, true},
        // A code frame too small for its code shows its text; the white quiet zone of the
        // phone-book QR frame's square covers the text's end on the canvas.
        {"NW-7 frame text under a phone-book QR frame",
         [](const QString&) {
             CTxFrameParts* frame =
                 CodeFrame(int(F::kBarcodeFirst) + B::kNw7, "A1234-5678B", 200, 100);
             frame->m_style.face1Style = frame->m_style.face2Style = 1; // bold
             return frame;
         },
         [](const DRect& p) {
             CTxFrameParts* qr = PhoneBookQr(true);
             const DRect box = PartBox(qr);
             const double quietZone = 4 * 7.5;
             qr->Offset(p.right - quietZone - 5 - box.left, p.Center().y - box.Center().y);
             return qr;
         }},
    };
}

// The card: one label per row, each on a page of its own, with the box behind the part, the
// part and the part in front, from the back to the front.
// The boxes of a label's part and of the part in front of it.
struct Boxes {
    DRect part, front;
};

std::vector<Boxes> MakeCard(const std::vector<Row>& rows, const QString& path,
                            const QString& folder)
{
    std::vector<Boxes> boxes;
    CQuorvi3Doc doc;
    const int lines = int((rows.size() + kColumns - 1) / kColumns);
    SetFixedPaper(doc, kColumns * kCellW, lines * kCellH, {Block(lines, kColumns, kCellW, kCellH)});
    for (std::size_t i = 0; i < rows.size(); ++i) {
        CTxPage* page = doc.GetFrontPages()[i];
        CTxParts* part = rows[i].make(folder);
        const DRect box = PartBox(part);
        CTxParts* front = rows[i].front ? rows[i].front(box) : Box(FrontBox(box), kFront);
        boxes.push_back({box, PartBox(front)});
        page->AddParts(Box(BehindBox(box), kBehind));
        if (rows[i].grouped) {
            auto* group = new CTxGroupParts;
            group->AddMember(part);
            group->AddMember(front);
            page->AddParts(group);
        } else {
            page->AddParts(part);
            page->AddParts(front);
        }
    }
    doc.SetPrintSettings(CPrintSettings(doc.GetPrintSettings()).SetUseCardData(0));
    EXPECT_TRUE(doc.OnSaveDocument(path));
    return boxes;
}

// What a stretch of a picture shows: the share of its pixels in ink (dark), in the blue of the
// box in front, and in the yellow of the box behind.
struct Shares {
    double ink = 0, front = 0, behind = 0;
};

Shares SharesOf(const QImage& image, const QRect& r)
{
    Shares s;
    int n = 0;
    const auto near = [](QRgb p, COLORREF c) {
        return std::abs(qRed(p) - int(GetRValue(c))) <= 50 &&
            std::abs(qGreen(p) - int(GetGValue(c))) <= 50 &&
            std::abs(qBlue(p) - int(GetBValue(c))) <= 50;
    };
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            ++n;
            s.ink += std::max({qRed(p), qGreen(p), qBlue(p)}) < 110;
            s.front += near(p, kFront);
            s.behind += near(p, kBehind);
        }
    if (n > 0) {
        s.ink /= n;
        s.front /= n;
        s.behind /= n;
    }
    return s;
}

std::string Show(const Shares& s)
{
    std::ostringstream out;
    out.precision(2);
    out << "ink " << s.ink << ", front " << s.front << ", behind " << s.behind;
    return out.str();
}

// The pixels of a design rectangle of label n, shrunk by 1 mm on each side (edges of drawings a
// pixel or two apart on canvas and paper stay out).
QRect Stretch(std::size_t n, const DRect& r)
{
    const int col = int(n % kColumns), row = int(n / kColumns);
    const double x0 = col * kCellW + kCellW / 2, y0 = row * kCellH + kCellH / 2;
    const double inset = 10;
    return QRect(QPoint(int((x0 + r.left + inset) * kPx), int((y0 + r.top + inset) * kPx)),
                 QPoint(int((x0 + r.right - inset) * kPx), int((y0 + r.bottom - inset) * kPx)));
}

QImage Label(const QImage& sheet, std::size_t n)
{
    const int col = int(n % kColumns), row = int(n / kColumns);
    const double inset = 20;
    return sheet.copy(QRect(int((col * kCellW + inset) * kPx), int((row * kCellH + inset) * kPx),
                            int((kCellW - 2 * inset) * kPx), int((kCellH - 2 * inset) * kPx)));
}

std::set<std::string> Read(const QImage& label)
{
    std::set<std::string> read;
    for (const auto& d : barcodereader::Decode(label))
        read.insert(d.type + ":" + d.data);
    return read;
}

// The card of the rows drawn on the canvas and printed through bands and directly: each label on
// paper shows in front what the canvas shows in front.
void ExpectStackAsCanvas(const std::vector<Row>& rows, const QString& stem)
{
    ScopedTestFolders folders;
    RegisterStorableClasses();
    const QString card = folders.Path(stem + QStringLiteral(".3zk"));
    const std::vector<Boxes> boxes = MakeCard(rows, card, folders.Path(QString()));
    const canvasandpaper::Sheets sheets =
        canvasandpaper::CanvasAndPrints(folders, card, stem, kDpi);
    if (sheets.bands.isNull() || sheets.direct.isNull())
        return;
    const QImage& canvas = sheets.canvas;
    const QImage& bands = sheets.bands;
    const QImage& direct = sheets.direct;
    for (std::size_t n = 0; n < rows.size(); ++n) {
        const Row& row = rows[n];
        SCOPED_TRACE(row.name);
        const DRect part = boxes[n].part, front = boxes[n].front;
        const DRect hidden{std::max(part.left, front.left), std::max(part.top, front.top),
                           std::min(part.right, front.right), std::min(part.bottom, front.bottom)};
        const DRect overBehind{part.left, part.top, part.left + part.Width() * 0.4, part.bottom};
        const std::set<std::string> canvasReads = Read(Label(canvas, n));
        for (const auto& [mode, sheet] : {std::pair{"bands", &bands}, {"direct", &direct}}) {
            SCOPED_TRACE(mode);
            const bool onTop = row.onTopInBands && std::string(mode) == "bands";
            for (const bool under : {true, false}) {
                SCOPED_TRACE(under ? "under the part in front" : "over the box behind");
                const QRect r = Stretch(n, under ? hidden : overBehind);
                const Shares c = SharesOf(canvas, r), p = SharesOf(*sheet, r);
                if (onTop && under) {
                    // The code prints over what the canvas shows in front of it.
                    EXPECT_LT(c.ink, 0.05) << Show(c);
                    EXPECT_GT(p.ink, 0.25) << Show(p);
                    continue;
                }
                // The same things show, in nearly the same amounts: ink where the canvas has
                // none stays away, and the canvas's ink is there, a code or text set somewhat
                // larger or smaller (the canvas draws a QR code's cells in whole screen dots), the
                // boxes' colours taking the rest (as much more or less of them as there is
                // less or more ink, and the grey of smoothed edges).
                const std::string both = "canvas: " + Show(c) + "; paper: " + Show(p);
                EXPECT_NEAR(p.ink, c.ink, 0.05 + c.ink * 0.75) << both;
                if (c.ink > 0.03) {
                    EXPECT_GT(p.ink, c.ink / 3) << both;
                }
                EXPECT_NEAR(p.front, c.front, 0.08 + c.ink * 0.75) << both;
                EXPECT_NEAR(p.behind, c.behind, 0.08 + c.ink * 0.75) << both;
            }
            if (row.sameInk) {
                const QRect c = InkBox(Label(canvas, n)), p = InkBox(Label(*sheet, n));
                EXPECT_NEAR(p.left(), c.left(), 8);
                EXPECT_NEAR(p.top(), c.top(), 8);
                EXPECT_NEAR(p.right(), c.right(), 8);
                EXPECT_NEAR(p.bottom(), c.bottom(), 8);
            }
            // No code reads on paper that the canvas hides (the canvas shows the codes of the
            // card larger or smaller than the paper: not every code reads on both at this
            // resolution).
            const std::set<std::string> reads = Read(Label(*sheet, n));
            if (onTop) {
                EXPECT_TRUE(canvasReads.empty());
                EXPECT_FALSE(reads.empty());
            } else {
                for (const std::string& read : reads)
                    EXPECT_TRUE(canvasReads.count(read)) << read << " reads on paper only";
            }
        }
    }
}

} // namespace

TEST(StackingOnPaper, EveryKindOfPartKeepsItsPlaceInTheStack)
{
    ExpectStackAsCanvas(Rows(), QStringLiteral("stacking"));
}

// Text set vertically and across in each size unit, with letters drawn closer, turned and
// mirrored.
TEST(StackingOnPaper, TextInEverySizeUnitKeepsItsPlaceInTheStack)
{
    std::vector<Row> rows;
    // Sizes of 7 mm in tenths of a point, tenths of a millimetre and layout units.
    for (const auto& [unit, size, name] :
         {std::tuple{0, 198, "1/10 pt"}, {1, 70, "1/10 mm"}, {2, 70, "layout units"}}) {
        for (const bool vertical : {true, false}) {
            Row row;
            row.name = std::string(vertical ? "vertical" : "horizontal") + " text in " + name;
            row.sameInk = true;
            row.make = [unit = unit, size = size, vertical](const QString&) {
                CTxTextParts* part = TextPart("名刺印刷", unit, size, vertical,
                                              vertical ? "@ＭＳ ゴシック" : "ＭＳ ゴシック");
                part->Header().letterSpacing = -20;
                part->Relayout(0);
                part->SetAngle(15);
                part->Flip(nullptr, 1);
                return part;
            };
            rows.push_back(row);
        }
    }
    ExpectStackAsCanvas(rows, QStringLiteral("vertical"));
}
