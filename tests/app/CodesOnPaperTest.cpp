// A code prints as the canvas shows it. Every kind of code a label carries (one-dimensional codes
// and customer barcodes in frames and as parts, QR frames and parts, numbering codes), in every
// state (fitting its box, too small for it, holding data its code refuses), is drawn on the
// canvas and printed through the command line, through bands and directly: where the canvas
// shows the code the paper reads back the same data at the same place and width, where the
// canvas shows the text the paper carries it, where the canvas only marks the box the paper stays
// blank. And every kind of CODE 128 data prints and reads back.
#include "CanvasAndPaper.h"
#include "CodeParts.h"

#include "BarcodeReader.h"
#include "CQuorvi3Doc.h"
#include "ImageInk.h"
#include "carddata/BarcodeRenderer.h"
#include "carddata/CTxBarcodeParts.h"
#include "carddata/CTxCustomerBarParts.h"
#include "carddata/CTxFrameParts.h"
#include "carddata/CTxNumberingParts.h"
#include "graphics/StorableClasses.h"

#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

using namespace sheettest;
using namespace codeparts;

namespace {

constexpr double kCellW = 1000, kCellH = 400; // every label 100 x 40 mm
constexpr int kColumns = 3;
constexpr double kPx = 300.0 / 254.0; // the canvas and the rasterised print: 300 dpi

const std::string kMarker = "\xDB";

enum class Shows { Code, Text, Nothing };

struct Case {
    const char* name;
    Shows shows;
    const char* type; // zbar's name; empty for a customer barcode (its bars are read)
    std::string data; // what zbar reads, or the customer barcode's data
    std::function<CTxParts*()> make;
    bool gs1 = false;
};

std::vector<Case> Cases()
{
    using F = CTxFrameParts;
    using B = CTxBarcodeParts;
    const std::string gs1Data = kMarker + "12345" + kMarker + "AB"; // FNC1, 12345, GS, AB
    const std::vector<int> gs1Codes = {-1, 64 + 29};
    const std::string kanjiBeyondJis = "\xED\x40QR"; // a vendor character the QR check refuses
    return {
        {"JAN-13 frame", Shows::Code, "EAN-13", "4901234567894",
         [] { return CodeFrame(BarcodeFrameKind(B::kJan13), "490123456789", 450, 300); }},
        {"JAN-13 frame too small", Shows::Text, "", "",
         [] { return CodeFrame(BarcodeFrameKind(B::kJan13), "490123456789", 200, 80); }},
        {"JAN-13 frame refused", Shows::Text, "", "",
         [] { return CodeFrame(BarcodeFrameKind(B::kJan13), "49012345678X", 450, 300); }},
        {"NW-7 frame", Shows::Code, "Codabar", "A1234-5678B",
         [] { return CodeFrame(BarcodeFrameKind(B::kNw7), "A1234-5678B", 700, 200); }},
        {"NW-7 frame too small", Shows::Text, "", "",
         [] { return CodeFrame(BarcodeFrameKind(B::kNw7), "A1234-5678B", 200, 100); }},
        {"NW-7 frame refused", Shows::Text, "", "",
         [] { return CodeFrame(BarcodeFrameKind(B::kNw7), "A1234-5678", 700, 200); }},
        {"CODE 128 frame", Shows::Code, "CODE-128",
         "12345\x1D"
         "AB",
         [=] { return CodeFrame(BarcodeFrameKind(B::kCode128), gs1Data, 800, 250, gs1Codes); },
         true},
        {"CODE 128 frame too small", Shows::Text, "", "",
         [=] { return CodeFrame(BarcodeFrameKind(B::kCode128), gs1Data, 250, 80, gs1Codes); }},
        {"CODE 128 frame refused", Shows::Text, "", "",
         [=] { return CodeFrame(BarcodeFrameKind(B::kCode128), gs1Data, 800, 250, {-1}); }},
        {"customer barcode frame", Shows::Code, "", "1000013",
         [] { return CodeFrame(F::kCustomerBar, "1000013", 900, 150); }},
        {"customer barcode frame too small", Shows::Text, "", "",
         [] { return CodeFrame(F::kCustomerBar, "1000013", 400, 60); }},
        {"customer barcode frame refused", Shows::Text, "", "",
         [] { return CodeFrame(F::kCustomerBar, "10000", 900, 150); }},
        {"QR frame", Shows::Code, "QR-Code", "https://example.jp/q",
         [] { return CodeFrame(F::kQr, "https://example.jp/q", 300, 300); }},
        {"QR frame too small", Shows::Nothing, "", "",
         [] { return CodeFrame(F::kQr, "https://example.jp/q", 120, 120); }},
        {"QR frame refused", Shows::Text, "", "",
         [=] { return CodeFrame(F::kQr, kanjiBeyondJis, 300, 300); }},
        {"JAN-13 part", Shows::Code, "EAN-13", "4901234567894",
         [] { return CodePart(B::kJan13, "490123456789", "0.33", 450, 300); }},
        {"JAN-13 part too small", Shows::Nothing, "", "",
         [] { return CodePart(B::kJan13, "490123456789", "0.33", 100, 50); }},
        {"JAN-13 part refused", Shows::Nothing, "", "",
         [] { return CodePart(B::kJan13, "49012345678X", "0.33", 450, 300); }},
        // Crowded: the part's box is its code, with no room to spare.
        {"NW-7 part of 0.20 mm", Shows::Code, "Codabar", "A1234567B",
         [] { return NaturalPart(B::kNw7, "A1234567B", "0.20"); }},
        {"QR part", Shows::Code, "QR-Code", "QUORVI-42", [] { return QrPart("QUORVI-42", 0); }},
        {"QR part too small", Shows::Nothing, "", "", [] { return QrPart("QUORVI-42", 20); }},
        {"QR part refused", Shows::Nothing, "", "", [=] { return QrPart(kanjiBeyondJis, 0); }},
        {"customer barcode part", Shows::Code, "", "1000013",
         [] { return CustomerPart("1000013", 900, 150); }},
        {"customer barcode part too small", Shows::Nothing, "", "",
         [] { return CustomerPart("1000013", 400, 60); }},
        {"customer barcode part refused", Shows::Nothing, "", "",
         [] { return CustomerPart("10000", 900, 150); }},
        {"numbering CODE 39", Shows::Code, "CODE-39", "000001",
         [] { return NumberCode(B::kCode39, 600, 200); }},
        {"numbering too small", Shows::Nothing, "", "",
         [] { return NumberCode(B::kCode39, 150, 60); }},
        {"numbering refused", Shows::Nothing, "", "",
         [] { return NumberCode(B::kJan13, 600, 200); }},
    };
}

// The card: one label per case, each on a page of its own.
void MakeCard(const std::vector<Case>& cases, const QString& path)
{
    CQuorvi3Doc doc;
    const int rows = int((cases.size() + kColumns - 1) / kColumns);
    SetFixedPaper(doc, kColumns * kCellW, rows * kCellH, {Block(rows, kColumns, kCellW, kCellH)});
    for (std::size_t i = 0; i < cases.size(); ++i)
        doc.GetFrontPages()[i]->AddParts(cases[i].make());
    doc.SetPrintSettings(CPrintSettings(doc.GetPrintSettings()).SetUseCardData(0));
    ASSERT_TRUE(doc.OnSaveDocument(path));
}

// The inside of label n, 2 mm in from its edges (clear of the label's outline).
QImage Cell(const QImage& sheet, std::size_t n)
{
    const int col = int(n % kColumns), row = int(n / kColumns);
    const double inset = 20;
    const QRect r(int((col * kCellW + inset) * kPx), int((row * kCellH + inset) * kPx),
                  int((kCellW - 2 * inset) * kPx), int((kCellH - 2 * inset) * kPx));
    return sheet.copy(r);
}

// What a picture of one label shows, as the case expects it.
void ExpectShown(const Case& c, const QImage& cell, const char* where)
{
    SCOPED_TRACE(where);
    const auto found = barcodereader::Decode(cell);
    switch (c.shows) {
    case Shows::Code:
        if (*c.type == '\0') {
            EXPECT_TRUE(found.empty());
            EXPECT_EQ(barcodereader::CustomerBarKinds(cell), barcode::CustomerBarKinds(c.data));
            break;
        }
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].type, c.type);
        EXPECT_EQ(found[0].data, c.data);
        EXPECT_EQ(found[0].gs1, c.gs1);
        break;
    case Shows::Text:
        EXPECT_TRUE(found.empty());
        EXPECT_FALSE(InkBox(cell).isEmpty());
        break;
    case Shows::Nothing: EXPECT_TRUE(found.empty()); break;
    }
}

// The card of the cases drawn on the canvas and printed through bands and directly: each label
// shows on paper what the canvas shows.
void ExpectPaperAsCanvas(const std::vector<Case>& cases, const QString& stem)
{
    ScopedTestFolders folders;
    RegisterStorableClasses();
    const QString card = folders.Path(stem + QStringLiteral(".3zk"));
    MakeCard(cases, card);
    const canvasandpaper::Sheets sheets = canvasandpaper::CanvasAndPrints(folders, card, stem, 300);
    if (sheets.bands.isNull() || sheets.direct.isNull())
        return;
    const QImage& canvas = sheets.canvas;
    const QImage& bands = sheets.bands;
    const QImage& direct = sheets.direct;
    for (std::size_t n = 0; n < cases.size(); ++n) {
        const Case& c = cases[n];
        SCOPED_TRACE(c.name);
        const QImage onCanvas = Cell(canvas, n);
        ExpectShown(c, onCanvas, "canvas");
        for (const auto& [mode, sheet] : {std::pair{"bands", &bands}, {"direct", &direct}}) {
            SCOPED_TRACE(mode);
            const QImage onPaper = Cell(*sheet, n);
            ExpectShown(c, onPaper, "paper");
            const QRect paperInk = InkBox(onPaper), canvasInk = InkBox(onCanvas);
            if (c.shows == Shows::Nothing) {
                EXPECT_TRUE(paperInk.isEmpty()) << paperInk.x() << "," << paperInk.y();
            } else if (c.shows == Shows::Code && std::string(c.type) == "QR-Code") {
                // The canvas shows a QR code at the size the control draws it for the screen
                // (whole dots per cell), the printer at the size of its settings: the same centre.
                EXPECT_NEAR(paperInk.center().x(), canvasInk.center().x(), 2);
                EXPECT_NEAR(paperInk.center().y(), canvasInk.center().y(), 2);
            } else if (c.shows == Shows::Code) {
                // The code at the place and of the width the canvas shows (within a pixel or
                // two of rounding at 300 dpi).
                EXPECT_NEAR(paperInk.left(), canvasInk.left(), 2);
                EXPECT_NEAR(paperInk.right(), canvasInk.right(), 2);
                EXPECT_NEAR(paperInk.top(), canvasInk.top(), 2);
                EXPECT_NEAR(paperInk.bottom(), canvasInk.bottom(), 2);
            }
        }
    }
}

} // namespace

TEST(CodesOnPaper, EveryKindInEveryStatePrintsAsTheCanvasShowsIt)
{
    ExpectPaperAsCanvas(Cases(), QStringLiteral("codes"));
}

TEST(CodesOnPaper, EveryCode128PrintsAndReadsBack)
{
    using B = CTxBarcodeParts;
    const auto part = [](const std::string& data, std::vector<int> codes) {
        return [=] { return CodePart(B::kCode128, data, "0.25", 900, 250, codes); };
    };
    const std::string m = kMarker;
    // Numbering 1 as FNC1 and four digits.
    const auto number = [] {
        CTxNumberingParts* n = NumberCode(B::kCode128, 600, 200);
        n->m_strPicture = kMarker + "0####";
        n->m_barcode.m_code128.count = 1;
        n->m_barcode.m_code128.codes[0] = -1;
        n->FormatNumber("1");
        n->MeasureText(GetScreenDC(), n->m_strFormatted, 0);
        n->FitToSize(GetScreenDC(), SIZE{600, 200});
        return n;
    };
    // zbar drops FNC2, FNC3 and FNC4 (their bars are checked by hand in Code128EncoderTest).
    const std::vector<Case> cases = {
        {"leading FNC1: GS1-128", Shows::Code, "CODE-128",
         "10AB12\x1D"
         "21XY",
         part(m + "10AB12" + m + "21XY", {-1, -1}), true},
        {"frame of FNC1, 12345, GS, AB", Shows::Code, "CODE-128",
         "12345\x1D"
         "AB",
         [=] {
             return CodeFrame(BarcodeFrameKind(B::kCode128), m + "12345" + m + "AB", 800, 250,
                              {-1, 64 + 29});
         },
         true},
        {"FNC1 inside", Shows::Code, "CODE-128",
         "ABC\x1D"
         "DE",
         part("ABC" + m + "DE", {-1})},
        {"FNC2", Shows::Code, "CODE-128", "ABCD", part("AB" + m + "CD", {-2})},
        {"FNC3", Shows::Code, "CODE-128", "ABCD", part("AB" + m + "CD", {-3})},
        {"FNC4", Shows::Code, "CODE-128", "ABaC", part("AB" + m + "aC", {-4})},
        {"control codes in set A", Shows::Code, "CODE-128", "\r\nOk",
         part(m + m + "Ok", {64 + 13, 64 + 10})},
        {"a control code shifted", Shows::Code, "CODE-128", "ab\tcd",
         part("ab" + m + "cd", {64 + 9})},
        {"DEL in set B", Shows::Code, "CODE-128", "ab\x7F", part("ab" + m, {95})},
        {"plain text", Shows::Code, "CODE-128", "Quorvi-128", part("Quorvi-128", {})},
        {"numbering", Shows::Code, "CODE-128", "0001", number, true},
    };
    ExpectPaperAsCanvas(cases, QStringLiteral("code128"));
}
