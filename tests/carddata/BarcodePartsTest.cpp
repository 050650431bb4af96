// The barcode part: the size of each symbology's code, CODE 128 set switches, fitting in 0.01
// steps, mirror geometry and the stored form.
#include "BarcodeTestUtil.h"

#include "carddata/CTxBarcodeParts.h"
#include "carddata/CardDataClasses.h"

#include "graphics/CArchive.h"
#include "graphics/CArchiveDocument.h"
#include "graphics/StorableClasses.h"
#include "model/CCanvasWindow.h"
#include "model/CTxEditSite.h"
#include "model/ModelClasses.h"
#include "model/PartAttributes.h"
#include "platform/CFont.h"

#include <QByteArray>
#include <QRect>
#include <QRegion>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <tuple>

namespace {

// The default digit face as parts hold it (CP932).
const std::string kMincho = "\x82l\x82r \x96\xBE\x92\xA9";

std::unique_ptr<CTxBarcodeParts> Part(int symbology, const std::string& data, const char* module,
                                      const char* ratio = "", int check = 0, int quiet = 0,
                                      int digits = 0)
{
    auto p = std::make_unique<CTxBarcodeParts>();
    p->m_nSymbology = symbology;
    p->m_strData = data;
    p->m_strModule = module;
    p->m_strBarHeight = "2.54";
    p->m_strRatio = ratio;
    p->m_bCheckChar = check;
    p->m_bQuietZone = quiet;
    p->m_bShowDigits = digits;
    return p;
}

class FileVersion : public CArchiveDocument {
public:
    explicit FileVersion(int v) : m_version(v) { }
    int GetFileVersion() const override { return m_version; }

private:
    int m_version;
};

QByteArray Store(CObject& obj)
{
    QByteArray out;
    CArchive ar(&out, CArchive::store);
    ar.WriteObject(&obj);
    ar.Close();
    return out;
}

std::unique_ptr<CTxBarcodeParts> Load(const QByteArray& bytes, int version = 0x3000)
{
    RegisterGraphicsClasses();
    RegisterModelClasses();
    RegisterCardDataClasses();
    QByteArray copy = bytes;
    FileVersion doc(version);
    CArchive ar(&copy, CArchive::load);
    ar.m_pDocument = &doc;
    return std::unique_ptr<CTxBarcodeParts>(
        static_cast<CTxBarcodeParts*>(ar.ReadObject(RUNTIME_CLASS(CTxBarcodeParts))));
}

// A window on a canvas that collects what is invalidated, in the canvas's pixels.
class RecordingWindow : public CCanvasWindow {
public:
    explicit RecordingWindow(CDC& dc) : m_dc(dc) { }
    void LPtoDP(POINT* pts, int count) override { m_dc.LPtoDP(pts, count); }
    void DPtoLP(POINT* pts, int count) override { m_dc.DPtoLP(pts, count); }
    std::unique_ptr<CDC> GetClientDC(bool) override { return nullptr; }
    void InvalidateRect(const RECT* r, bool) override
    {
        if (r)
            dirty |= QRect(QPoint(r->left, r->top), QPoint(r->right - 1, r->bottom - 1));
    }
    void InvalidateRegion(const QRegion& region, bool) override { dirty |= region; }
    CCanvasWindow* SetCapture() override { return nullptr; }
    void ReleaseCapture() override { }
    QRegion dirty;

private:
    CDC& m_dc;
};

} // namespace

TEST(BarcodeParts, CodeSizePerSymbology)
{
    // Widths in design units less one; bar height "2.54" is 254 units.
    const struct {
        int symbology;
        std::string data;
        const char* module;
        const char* ratio;
        int check, quiet;
        long width;
    } cases[] = {
        {1, "490123456789", "0.33", "", 0, 0, 313},       // 10 x 0.33 x 95 = 313.5 -> 314
        {1, "490123456789", "0.33", "", 0, 1, 313 + 130}, // quiet zone max(3.3, 6.5) mm
        {0, "4901234", "0.33", "", 0, 0, 221 - 1},        // 221.1
        {4, "01234567890", "0.33", "", 0, 0, 313},
        {5, "123456", "0.33", "", 0, 0, 167},      // 168.3
        {2, "AB", "0.20", "3.0", 0, 0, 125},       // 4 x (18 + 12) + 3 x 2
        {2, "AB", "0.20", "3.0", 1, 0, 125 + 32},  // one more character
        {2, "AB", "0.80", "3.0", 0, 1, 503 + 480}, // quiet zone 10 x 0.8 x 3 = 24 mm
        {6, "A12B", "0.20", "2.5", 0, 0, 91},      // 3 x 2 + 2 x 20 + 2 x 23
        {7, "12345", "0.20", "2.5", 1, 0, 112},    // 6 characters
        {7, "12345", "0.20", "2.5", 0, 0, 112},    // padded to 6
        {7, "123456", "0.20", "2.5", 1, 0, 144},   // 8 characters
        {3, "Ab", "0.20", "", 0, 0, 113},          // 24 + 11 x (2 + 1) modules
        {3, "Ab", "0.20", "", 1, 0, 135},          // plus the check character
        {3, "ab", "0.20", "", 0, 0, 91},           // starts in set B, no switch
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.symbology) + " " + c.data + " " + c.module);
        auto p = Part(c.symbology, c.data, c.module, c.ratio, c.check, c.quiet);
        const SIZE s = p->GetCodeSize(GetScreenDC());
        EXPECT_EQ(s.cx, c.width);
        EXPECT_EQ(s.cy, 253);
    }
}

TEST(BarcodeParts, DigitLineAddsTextHeightAndOutsideDigits)
{
    // The digit font measured at one pixel per design unit, whatever the context.
    barcodetest::Canvas canvas(10, 10);
    CDC measure;
    ASSERT_TRUE(measure.CreateCompatibleDC(nullptr));
    CFont font;
    ASSERT_TRUE(font.CreateFont(-MulDiv(100, 254, 720), 0, 0, 0, FW_NORMAL, 0, 0, 0,
                                SHIFTJIS_CHARSET, 0, 0, PROOF_QUALITY, 0, kMincho.c_str()));
    measure.SelectObject(&font);
    TEXTMETRIC tm{};
    measure.GetTextMetrics(&tm);
    const long pad = tm.tmAveCharWidth + 1;
    const struct {
        int symbology;
        std::string data;
        int quiet;
        long extraWidth;
    } cases[] = {
        {1, "490123456789", 0, pad},    // the leading digit outside the bars
        {4, "01234567890", 0, 2 * pad}, // both outer digits
        {5, "123456", 0, 2 * pad},      {0, "4901234", 0, 0},
        {1, "490123456789", 1, 0}, // digits stand in the quiet zone
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.symbology);
        auto off = Part(c.symbology, c.data, "0.33", "", 0, c.quiet, 0);
        auto on = Part(c.symbology, c.data, "0.33", "", 0, c.quiet, 1);
        const SIZE a = off->GetCodeSize(&canvas.dc);
        const SIZE b = on->GetCodeSize(&canvas.dc);
        EXPECT_EQ(b.cx - a.cx, c.extraWidth);
        EXPECT_EQ(b.cy - a.cy, tm.tmHeight + 3);
    }
}

TEST(BarcodeParts, EveryContextMeasuresAndFitsTheCodeAlike)
{
    // A printer at 400 dpi, the canvas at 25 % and at 400 %: the same size, the same fitted
    // module and bar height, the same too-small flag, digits included.
    barcodetest::Canvas printer(10, 10, 40.0, true);
    CDC quarter, fourfold;
    QImage a(10, 10, QImage::Format_RGB32), b(10, 10, QImage::Format_RGB32);
    quarter.AttachImage(&a, 96);
    fourfold.AttachImage(&b, 96);
    for (CDC* dc : {&quarter, &fourfold}) {
        dc->SetMapMode(MM_ANISOTROPIC);
        dc->SetWindowExt(254, 254);
    }
    quarter.SetViewportExt(24, 24);
    fourfold.SetViewportExt(384, 384);
    const struct {
        int symbology;
        const char* data;
        const char* ratio;
        int w, h;
    } cases[] = {
        {2, "AB12", "2.5", 400, 180},        {6, "A1234-5678B", "2.5", 700, 200},
        {6, "A1234-5678B", "2.5", 200, 100}, // too small
        {7, "123456", "3.0", 500, 150},      {3, "Quorvi", "", 450, 160},
        {1, "490123456789", "", 300, 200},   {1, "490123456789", "", 300, 41},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data);
        std::vector<std::tuple<long, long, std::string, std::string, int, int>> seen;
        for (CDC* dc : {GetScreenDC(), &printer.dc, &quarter, &fourfold}) {
            auto p = Part(c.symbology, c.data, "0.25", c.ratio, 1, 1, 1);
            int w = c.w, h = c.h;
            p->FitToRect(dc, w, h);
            const SIZE s = p->GetCodeSize(dc);
            seen.emplace_back(s.cx, s.cy, p->m_strModule, p->m_strBarHeight, p->m_nDigitSize,
                              p->m_bTooSmall);
        }
        for (std::size_t i = 1; i < seen.size(); ++i)
            EXPECT_EQ(seen[i], seen[0]) << i;
    }
}

TEST(BarcodeParts, Code128SetSwitchesFollowTheRecord)
{
    const std::string m = "\xDB";
    const struct {
        std::string data;
        std::vector<int> codes;
        int switches;
    } cases[] = {
        {"Ab", {}, 1},
        {"ab", {}, 0},
        {"aB", {}, 0},
        {"a" + m, {64 + 9}, 1}, // HT needs set A
        {"a" + m, {95}, 0},     // DEL exists in set B
        {m + "a", {-1}, 0},     // a leading FNC1 does not decide the start set
        {m + "a", {64}, 1},     // a control code starts in set A
        {"A" + m + "b" + m, {-2, 64 + 13}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data);
        auto p = Part(3, c.data, "0.20");
        p->m_code128.count = int(c.codes.size());
        for (std::size_t i = 0; i < c.codes.size(); ++i)
            p->m_code128.codes[i] = c.codes[i];
        EXPECT_EQ(p->CountCode128Switches(), c.switches);
    }
}

TEST(BarcodeParts, Code128CursorNeverReadsPastTheRecordedCodes)
{
    // A stored part whose data holds more markers than codes (no check on the file path): the
    // markers beyond the count stand for nothing, whatever lies in the table after them.
    auto p = Part(3, "a\xDB\xDB", "0.20");
    p->m_code128.count = 1;
    p->m_code128.codes[0] = -1;
    p->m_code128.codes[1] = 64 + 9; // stale, not counted
    EXPECT_EQ(p->CountCode128Switches(), 0);
    EXPECT_EQ(p->m_nCode128Cursor, 2);

    auto many = Part(3, std::string(40, '\xDB'), "0.20");
    many->m_code128.count = 32;
    for (int& code : many->m_code128.codes)
        code = 64 + 9;
    EXPECT_EQ(many->CountCode128Switches(), 0); // starts in set A and stays
    EXPECT_EQ(many->m_nCode128Cursor, 40);
}

TEST(BarcodeParts, FitsModuleAndBarHeightInHundredths)
{
    CDC* dc = GetScreenDC();
    auto p = Part(1, "490123456789", "0.33");
    int w = 400, h = 300;
    p->FitToRect(dc, w, h);
    EXPECT_EQ(p->m_strModule, "0.42");    // 0.43 would be 408 wide
    EXPECT_EQ(p->m_strBarHeight, "3.01"); // exactly 300 high
    EXPECT_EQ(p->m_bTooSmall, 0);
    EXPECT_EQ(p->m_nRequestWidth, 400);
    EXPECT_EQ(p->m_nRequestHeight, 300);

    // Shrinking stops at the first text that fits.
    auto s = Part(2, "AB12", "0.30", "3.0");
    w = 150, h = 100;
    s->FitToRect(dc, w, h);
    EXPECT_LE(s->GetCodeSize(dc).cx, 150);
    s->m_strModule = FormatFixed(ParseDecimal(s->m_strModule) + 0.01, 2);
    EXPECT_GT(s->GetCodeSize(dc).cx, 150);
}

TEST(BarcodeParts, NothingFitsAZeroRequest)
{
    barcodetest::Canvas canvas(10, 10);
    auto p = Part(1, "490123456789", "0.33", "", 0, 0, 1);
    p->m_nDigitSize = 120;
    int w = 0, h = 0;
    p->FitToRect(&canvas.dc, w, h);
    EXPECT_EQ(w, 1);
    EXPECT_EQ(h, 1);
    EXPECT_EQ(p->m_strModule, "0.10");
    EXPECT_EQ(p->m_strBarHeight, "0.10");
    EXPECT_EQ(p->m_nDigitSize, 10);
    EXPECT_EQ(p->m_bTooSmall, 1);

    auto small = Part(1, "490123456789", "0.33", "", 0, 0, 1);
    small->m_nDigitSize = 5;
    w = 1, h = 1;
    small->FitToRect(&canvas.dc, w, h);
    EXPECT_EQ(small->m_nDigitSize, 10);
}

TEST(BarcodeParts, QrAndTextOnlyRecordTheRequest)
{
    for (int symbology : {100, -1}) {
        SCOPED_TRACE(symbology);
        auto p = Part(symbology, "x", "0.33");
        const SIZE natural = p->GetCodeSize(GetScreenDC());
        int w = natural.cx, h = natural.cy;
        p->FitToRect(GetScreenDC(), w, h);
        EXPECT_EQ(p->m_bTooSmall, 0);
        w = natural.cx - 1;
        p->FitToRect(GetScreenDC(), w, h);
        EXPECT_EQ(p->m_bTooSmall, 1);
        EXPECT_EQ(p->m_nRequestWidth, natural.cx - 1);
        EXPECT_EQ(p->m_strModule, "0.33");
        EXPECT_EQ(p->m_strBarHeight, "2.54");
    }
    EXPECT_EQ(Part(100, "x", "0.33")->GetCodeSize(nullptr).cx, 186); // 186.2
}

TEST(BarcodeParts, MirrorFlipAndRotation)
{
    CTxBarcodeParts p;
    p.SetRect(DRect{0, 0, 100, 40});
    p.Rotate(180.0, nullptr);
    p.FlipHorizontal();
    EXPECT_EQ(p.GetFlags(), 1);
    p.FlipVertical(); // both bits at 180: back to unmirrored at 0
    EXPECT_EQ(p.GetFlags(), 0);
    EXPECT_EQ(p.GetAngle(), 0.0);

    CTxBarcodeParts q;
    q.SetRect(DRect{0, 0, 100, 40});
    q.Rotate(180.0, nullptr);
    q.FlipHorizontal();
    q.FlipHorizontal();
    EXPECT_EQ(q.GetFlags(), 0);
    EXPECT_EQ(q.GetAngle(), 180.0);

    CTxBarcodeParts r;
    r.SetRect(DRect{0, 0, 100, 40});
    r.FlipHorizontal();
    r.Rotate(90.0, nullptr);
    EXPECT_EQ(r.GetAngle(), 270.0);

    // Mirrored left-right at 30 degrees the box shows turned by 150.
    CTxBarcodeParts t;
    t.SetRect(DRect{-50, -20, 50, 20});
    t.Rotate(30.0, nullptr);
    t.FlipHorizontal();
    DPoint c[4];
    t.GetBoundingPolygon(c, 0.0);
    DPoint e[4];
    RectToPolygon(-50, -20, 50, 20, e);
    RotatePoints(150.0 * 3.141592653589793 / 180.0, 0, 0, e, 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(c[i].x, e[i].x, 1e-9);
        EXPECT_NEAR(c[i].y, e[i].y, 1e-9);
    }
    EXPECT_EQ(CTxBarcodeParts().CanRotate(), 1);
    EXPECT_EQ(Part(100, "x", "0.33")->CanRotate(), 0);
}

TEST(BarcodeParts, DraggingAHandleOfAMirroredCodeMovesTheEdgeUnderIt)
{
    // Unturned and mirrored either way: the handle shown at a corner moves that corner; the
    // opposite corner stays; the code is fitted to the new box.
    for (int mirror : {0, 1, 2}) {
        SCOPED_TRACE(mirror);
        auto p = Part(1, "490123456789", "0.33");
        p->SetRect(DRect{0, 0, 400, 300});
        if (mirror == 1)
            p->FlipHorizontal();
        if (mirror == 2)
            p->FlipVertical();
        int shown = -1;
        for (int i = 0; i < 8; i += 2) {
            DPoint h;
            p->GetHandlePoint(h, nullptr, i);
            if (std::fabs(h.x) < 1e-6 && std::fabs(h.y - 300.0) < 1e-6)
                shown = i; // the handle at the bottom-left corner
        }
        ASSERT_GE(shown, 0);
        p->DragHandle(nullptr, shown, -50.0, 20.0);
        const DRect box = p->GetRect();
        EXPECT_DOUBLE_EQ(box.left, -50.0);
        EXPECT_DOUBLE_EQ(box.bottom, 320.0);
        EXPECT_DOUBLE_EQ(box.right, 400.0);
        EXPECT_DOUBLE_EQ(box.top, 0.0);
        EXPECT_EQ(p->m_nRequestWidth, 450);
        EXPECT_EQ(p->m_nRequestHeight, 320);
    }
}

TEST(BarcodeParts, StoredFormRoundTripsAndOlderFilesLoad)
{
    auto p = Part(3, "Ab\xDB", "0.25", "", 1, 1, 1);
    p->SetRect(DRect{10, 20, 300, 120});
    p->m_nRequestWidth = 290;
    p->m_nRequestHeight = 100;
    p->m_nReserved = 7;
    p->m_code128.count = 1;
    p->m_code128.codes[0] = -1;
    const QByteArray bytes = Store(*p);
    auto back = Load(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->m_nSymbology, 3);
    EXPECT_EQ(back->m_strData, "Ab\xDB");
    EXPECT_EQ(back->m_strModule, "0.25");
    EXPECT_EQ(back->m_nRequestWidth, 290);
    EXPECT_EQ(back->m_nReserved, 7);
    EXPECT_EQ(back->m_code128.count, 1);
    EXPECT_EQ(back->m_code128.codes[0], -1);
    EXPECT_EQ(back->m_szDigitFace, kMincho);
    EXPECT_EQ(back->GetRect().right, 300.0);

    // The CODE 128 record only for CODE 128, the QR settings only for QR codes.
    auto jan = Part(1, "490123456789", "0.33");
    auto qr = Part(100, "490123456789", "0.33");
    auto code128 = Part(3, "490123456789", "0.33");
    EXPECT_EQ(Store(*code128).size() - Store(*jan).size(), 132);
    EXPECT_EQ(Store(*qr).size() - Store(*jan).size(), 44);

    // Before version 0x500 the reserved word is not in the file.
    jan->m_nReserved = 9;
    QByteArray old = Store(*jan);
    old.remove(old.size() - 36, 4);
    auto fromOld = Load(old, 0x400);
    ASSERT_TRUE(fromOld);
    EXPECT_EQ(fromOld->m_nReserved, 0);
    EXPECT_EQ(fromOld->m_szDigitFace, kMincho);
}

TEST(BarcodeParts, DamagedFileFieldsAreTerminatedAndClamped)
{
    auto p = Part(3, "A", "0.25");
    p->m_code128.count = 1;
    QByteArray bytes = Store(*p);
    // Face without a terminator, marker count far beyond the table.
    const int face = bytes.size() - 132 - 32;
    std::memset(bytes.data() + face, 'F', 32);
    const int count = 1000;
    std::memcpy(bytes.data() + bytes.size() - 132, &count, 4);
    auto back = Load(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(std::strlen(back->m_szDigitFace), 31u);
    EXPECT_EQ(back->m_code128.count, 32);
    back->CountCode128Switches();

    // Sizes no fitting can leave: fitting still ends, at the bounds.
    auto huge = Part(1, "490123456789", "1e300", "", 0, 0, 1);
    huge->m_nDigitSize = 0x7FFFFFFF;
    auto loaded = Load(Store(*huge));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->m_nDigitSize, 9990);
    loaded->m_bShowDigits = 0; // (lowering 999 pt digits step by step takes long)
    int w = 300, h = 200;
    loaded->FitToRect(GetScreenDC(), w, h);
    EXPECT_LE(ParseDecimal(loaded->m_strModule), 25.0);

    // QR settings out of range are brought back into it.
    auto qr = Part(100, "x", "0.33");
    qr->m_qr.version = 99;
    qr->m_qr.marginCells = -5;
    qr->m_qr.cellSize = 0.0;
    auto qrBack = Load(Store(*qr));
    ASSERT_TRUE(qrBack);
    EXPECT_EQ(qrBack->m_qr.version, 40);
    EXPECT_EQ(qrBack->m_qr.marginCells, 0);
    EXPECT_GT(qrBack->m_qr.cellSize, 0.0);
}

TEST(BarcodeParts, DigitFaceAttribute)
{
    CTxBarcodeParts p;
    FaceNameList faces;
    EXPECT_EQ(p.GetAttribute(1, &faces, 0), 1);
    EXPECT_EQ(faces, std::vector<std::string>{kMincho});
    EXPECT_EQ(p.GetAttribute(2, &faces, 0), 0);
    FaceReplacementList map(2);
    map[0].oldFace = "Other";
    map[0].newFace = "X";
    map[1].oldFace = kMincho;
    map[1].newFace = std::string(40, 'G'); // longer than the field: cut to 31 bytes
    EXPECT_EQ(p.SetAttribute(1, &map, 0), 1);
    EXPECT_EQ(std::string(p.m_szDigitFace), std::string(31, 'G'));
}

TEST(BarcodeParts, CopiesKeepTheRecordOnlyForCode128)
{
    auto p = Part(1, "490123456789", "0.33");
    p->m_code128.count = 3;
    std::unique_ptr<CTxParts> copy(p->Clone(0));
    EXPECT_EQ(static_cast<CTxBarcodeParts*>(copy.get())->m_code128.count, 0);
    p->m_nSymbology = 3;
    std::unique_ptr<CTxParts> copy128(p->Clone(0));
    EXPECT_EQ(static_cast<CTxBarcodeParts*>(copy128.get())->m_code128.count, 3);
    EXPECT_EQ(static_cast<CTxBarcodeParts*>(copy128.get())->m_strModule, "0.33");
}

TEST(BarcodeParts, InvalidatingRepaintsBarsDrawnBeyondTheBox)
{
    // A stored code keeps the sizes it was fitted to; in a narrower box it is drawn wider than
    // the box. Resizing it invalidates the part before and after: what the old bars covered must
    // be repainted, or they stay on the canvas.
    barcodetest::Canvas canvas(800, 400);
    RecordingWindow window(canvas.dc);
    CTxEditSite site(&window);
    auto part = Part(CTxBarcodeParts::kJan13, "490123456789", "0.33", "", 0, 1, 1);
    part->SetRect(DRect{350, 100, 450, 300});
    part->Draw(&canvas.dc, &site);
    QRect ink;
    for (int y = 0; y < canvas.image.height(); ++y)
        for (int x = 0; x < canvas.image.width(); ++x)
            if (qGray(canvas.image.pixel(x, y)) < 128)
                ink |= QRect(x, y, 1, 1);
    ASSERT_GT(ink.width(), 2 * 100 * barcodetest::kDpi / 254); // twice the box
    part->Invalidate(&site, 1);
    EXPECT_TRUE(window.dirty.contains(ink))
        << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height();
}
