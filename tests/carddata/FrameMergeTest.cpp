// The field merge of flow-in frames: what a frame takes from its site for the label being
// drawn, how its kind follows the record, how codes, customer barcodes and pictures fall back to
// text, and what drawing leaves unchanged (the angle, the path of a printed picture, everything
// when there is no site).
#include "BarcodeTestUtil.h"
#include "TestPictures.h"

#include "carddata/CBarcodeCheckSub.h"
#include "carddata/CTxFrameParts.h"
#include "carddata/CardItemField.h"
#include "graphics/CDIB.h"
#include "model/CPersonDataList.h"
#include "model/CTxEditSite.h"
#include "platform/Cp932.h"

#include <QColor>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <memory>

using barcodetest::Canvas;
using barcodetest::kDpi;

namespace {

std::string S(const char* utf8)
{
    return cp932::FromUtf8(utf8);
}

// A site with one record (or none): fields by (item group, field index).
class RecordSite : public CTxEditSite {
public:
    int linked = 1;
    bool hasRecord = true;
    std::map<std::pair<int, int>, std::string> fields;
    int lastOptions = -1;
    int calls = 0;
    CTxParts* watched = nullptr;
    double angleSeen = -1;

    std::string& GetMergeText(std::string& out, const CardDataRequest& request, int& kind,
                              int itemGroup, int options) override
    {
        ++calls;
        lastOptions = options;
        if (watched)
            angleSeen = watched->GetAngle();
        out.clear();
        if (!hasRecord)
            return out;
        out = fields[{itemGroup, request.field}];
        const CardItemField a = CardItemFieldOf(itemGroup, request.field);
        kind = a.category == -1 ? 1 : request.field == 15 ? 12 : 0;
        return out;
    }
    int QueryCardData(int group, int index) override
    {
        const CardItemField a = CardItemFieldOf(group, index);
        return CPersonDataList::GetFieldKind(a.category, a.language, a.index);
    }
    int IsCardDataLinked() override { return linked; }
};

int Ink(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) != qRgb(255, 255, 255);
    return n;
}

// Ink outside the frame's box (plus a pixel), the grey outline not counted.
int InkOutside(const QImage& image, const DRect& box, double margin)
{
    const auto px = [&](double v) { return int((v + margin) * kDpi / 254.0); };
    const QRect inside(QPoint(px(box.left) - 1, px(box.top) - 1),
                       QPoint(px(box.right) + 1, px(box.bottom) + 1));
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            if (c != qRgb(255, 255, 255) && c != qRgb(0x9E, 0x9E, 0x9E) && !inside.contains(x, y))
                ++n;
        }
    return n;
}

std::unique_ptr<CTxFrameParts> Bound(const DRect& box, int group, int field)
{
    auto f = std::make_unique<CTxFrameParts>(box);
    f->m_nGroup = group;
    f->m_nField = field;
    f->m_style.fill.color = RGB(0, 0, 0);
    return f;
}

void Save(const QImage& image, const std::string& name)
{
    KeepPictureToLookAt(image, QString::fromStdString(name));
}

} // namespace

// A frame of each field kind against empty, short, long and multi-line values and a value of
// half-width and full-width text: the frame shows the record's text inside its box.
TEST(FrameMerge, EveryFieldKindShowsTheRecordInsideItsFrame)
{
    const struct {
        const char* name;
        int group, field;
    } frames[] = {
        {"name", 1, 0}, {"company", 5, 0}, {"address", 3, 1}, {"address2", 5, 7},
        {"tel", 5, 8},  {"mail", 3, 6},    {"postal", 3, 0},  {"english", 2, 0},
    };
    const char* values[] = {
        "",
        "山田　太郎",
        "東京都千代田区丸の内二丁目七番二号　丸の内ビルディング３５階",
        "港区芝５－７－１\r\nビル３階",
        "ABC商事 ｶﾌﾞｼｷｶﾞｲｼｬ ＡＢＣ",
    };
    const DRect box{0, 0, 700, 120};
    for (const auto& fr : frames) {
        for (int vertical = 0; vertical < 2; ++vertical) {
            for (const char* v : values) {
                SCOPED_TRACE(std::string(fr.name) + (vertical ? " vertical " : " ") + v);
                const DRect b = vertical ? DRect{0, 0, 160, 700} : box;
                RecordSite site;
                site.fields[{fr.group, fr.field}] = S(v);
                auto f = Bound(b, fr.group, fr.field);
                f->m_style.horizontal = vertical ? 0 : 1;
                f->m_style.halfToFull = 1; // addresses take their own layout
                f->m_style.nameAuto = 1;   // names are aligned
                f->m_style.kanjiDigits = vertical;
                f->m_style.blockNumbersUpright = 1;
                site.SetThumbnailFlag(1); // no screen outline
                Canvas c(b.right, b.bottom, 40.0);
                f->Draw(&c.dc, &site);
                EXPECT_EQ(f->m_strMerged, S(v));
                EXPECT_EQ(f->m_nKind, CTxFrameParts::kText);
                const int ink = Ink(c.image);
                if (*v == '\0') {
                    EXPECT_EQ(ink, 0);
                } else {
                    EXPECT_GT(ink, 150);
                }
                EXPECT_LE(InkOutside(c.image, b, 40.0), ink / 50);
                if (v == values[2] || v == values[3])
                    Save(c.image,
                         std::string("merge_") + fr.name + (vertical ? "_v" : "_h") +
                             (v == values[2] ? "_long.png" : "_lines.png"));
            }
        }
    }
}

TEST(FrameMerge, StoredValueWhenNotLinkedAndEmptyTextWithoutARecord)
{
    const DRect box{0, 0, 500, 100};
    Canvas c(500, 100);
    RecordSite site;
    site.fields[{3, 3}] = "03-1234-5678";
    auto f = Bound(box, 3, 3);
    f->m_strMerged = "stored";
    f->m_nKind = CTxFrameParts::kBarcodeFirst + 1; // a JAN-13 frame from a stored document
    site.linked = 0;
    f->Draw(&c.dc, &site);
    EXPECT_EQ(site.calls, 0);
    EXPECT_EQ(f->m_strMerged, "stored");
    EXPECT_EQ(f->m_nKind, 3);

    // Linked, but no record for the label: empty text, the kind as it was.
    site.linked = 1;
    site.hasRecord = false;
    f->Draw(&c.dc, &site);
    EXPECT_EQ(f->m_strMerged, "");
    EXPECT_EQ(f->m_nKind, 3);

    // A record makes it a text frame.
    site.hasRecord = true;
    f->Draw(&c.dc, &site);
    EXPECT_EQ(f->m_strMerged, "03-1234-5678");
    EXPECT_EQ(f->m_nKind, CTxFrameParts::kText);
}

TEST(FrameMerge, CodesFallBackToTextWhenTheCheckFails)
{
    const struct {
        int kind;
        const char* value;
        bool passes;
        const char* encoded;
    } cases[] = {
        {3, "4901234567894", true, "490123456789"}, // JAN-13: the first 12
        {3, "49012345678", false, ""},
        {3, "49012345678949", false, ""},
        {2, "49012345", true, "4901234"},                    // JAN-8: the first 7
        {4, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456", false, ""}, // CODE 39 of 33
        {4, "ABC-123", true, "ABC-123"},
        {3, "", false, ""},
    };
    const DRect box{0, 0, 600, 250};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.value);
        RecordSite site;
        site.linked = 0;
        auto f = Bound(box, 3, 3);
        f->m_nKind = k.kind;
        f->m_barcode.m_nSymbology = k.kind - 2;
        f->m_barcode.m_strData = "before";
        f->m_strMerged = k.value;
        Canvas c(600, 250);
        f->Draw(&c.dc, &site);
        EXPECT_EQ(f->m_strMerged, k.value); // the merged value keeps its form
        EXPECT_EQ(f->m_barcode.m_strData, k.passes ? std::string(k.encoded) : "before");
        if (*k.value) {
            EXPECT_GT(Ink(c.image), 100); // bars or the text
        }
    }
}

TEST(FrameMerge, CustomerBarcodeNeedsAPostalCode)
{
    const DRect box{0, 0, 700, 120};
    for (const char* value : {"123456", " 1000005 "}) {
        SCOPED_TRACE(value);
        RecordSite site;
        site.linked = 0;
        auto f = Bound(box, 3, 0);
        f->m_nKind = CTxFrameParts::kCustomerBar;
        f->m_strMerged = value;
        Canvas c(700, 120);
        f->Draw(&c.dc, &site);
        EXPECT_EQ(f->m_customerBar.m_strData, CBarcodeCheckSub::Trim(value));
        EXPECT_GT(Ink(c.image), 50);
    }
}

TEST(FrameMerge, PhoneBookQrUsesItsOwnDataAndForm)
{
    const DRect box{0, 0, 300, 300};
    RecordSite site;
    site.fields[{0, 15}] = "from the record";
    CTxFrameParts f(box);
    f.m_nGroup = 0;
    f.m_nField = CTxFrameParts::kPhoneBookField;
    f.m_phoneBook.strings[0] = "Yamada";
    f.m_phoneBook.strings[2] = "0312345678";
    Canvas c(300, 300);
    f.Draw(&c.dc, &site);
    EXPECT_EQ(site.calls, 0); // linked, yet the frame's own data
    EXPECT_EQ(f.m_nKind, CTxFrameParts::kQr);
    EXPECT_EQ(f.m_barcode.m_strData.rfind("MECARD:", 0), 0u);
    f.m_barcode.m_qr.phoneBookForm = QrSettings::kMemory;
    f.Draw(&c.dc, &site);
    EXPECT_EQ(f.m_barcode.m_strData.rfind("MEMORY:", 0), 0u);

    // A bound phone-book item asks the record store for the frame's own form.
    auto bound = Bound(box, 3, 15);
    bound->m_barcode.m_qr.phoneBookForm = QrSettings::kMemory;
    bound->Draw(&c.dc, &site);
    EXPECT_EQ(site.lastOptions, QrSettings::kMemory);
    EXPECT_EQ(bound->m_nKind, CTxFrameParts::kQr);
}

TEST(FrameMerge, AngleOfAFrameMirroredBothWaysIsRestored)
{
    RecordSite site;
    auto f = Bound(DRect{0, 0, 400, 100}, 3, 3);
    f->SetAngle(200.0);
    f->SetFlags(3);
    site.watched = f.get();
    Canvas c(600, 600, 200.0);
    f->Draw(&c.dc, &site);
    EXPECT_NEAR(site.angleSeen, 20.0, 1e-9);
    EXPECT_NEAR(f->GetAngle(), 200.0, 1e-9);
}

TEST(FrameMerge, PrintingAPictureKeepsItsPathAndDrawingWithoutASiteChangesNothing)
{
    QTemporaryDir dir;
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(qRgb(200, 30, 30));
    const QString path = dir.filePath(QStringLiteral("photo.png"));
    ASSERT_TRUE(picture.save(path));
    const std::string stored = cp932::FromQString(path);

    RecordSite site;
    site.linked = 0;
    const DRect box{0, 0, 400, 200};
    auto f = Bound(box, 1, 2);
    f->SetContent(CTxFrameParts::kImage, stored, 0, 0);
    ASSERT_EQ(f->m_nKind, CTxFrameParts::kImage);

    Canvas printer(400, 200, 40.0, true);
    f->Draw(&printer.dc, &site);
    EXPECT_EQ(f->m_strMerged, stored);
    const auto red = [](const QImage& im) {
        int n = 0;
        for (int y = 0; y < im.height(); ++y)
            for (int x = 0; x < im.width(); ++x)
                n += QColor(im.pixel(x, y)).red() > 150 && QColor(im.pixel(x, y)).green() < 90;
        return n;
    };
    EXPECT_GT(red(printer.image), 1000);
    Canvas screen(400, 200);
    f->Draw(&screen.dc, &site);
    EXPECT_EQ(f->m_strMerged, stored);
    EXPECT_GT(red(screen.image), 1000);

    // No site: the outline only, and the frame keeps its path, kind and picture.
    Canvas bare(400, 200);
    f->Draw(&bare.dc, nullptr);
    EXPECT_EQ(f->m_strMerged, stored);
    EXPECT_EQ(f->m_nKind, CTxFrameParts::kImage);
    EXPECT_EQ(red(bare.image), 0);
    EXPECT_GT(Ink(bare.image), 100);

    // A stored picture whose file is gone is printed and shown again, and keeps its path.
    auto kept = Bound(box, 1, 2);
    kept->m_nKind = CTxFrameParts::kImage;
    kept->m_strMerged = "/nowhere/kept.png";
    kept->m_pScreenDib = std::make_unique<CDIB>();
    kept->m_pScreenDib->Copy(*f->m_pScreenDib);
    Canvas p1(400, 200, 40.0, true), s1(400, 200);
    kept->Draw(&p1.dc, &site);
    kept->Draw(&s1.dc, &site);
    EXPECT_GT(red(p1.image), 1000);
    EXPECT_GT(red(s1.image), 1000);
    EXPECT_EQ(kept->m_strMerged, "/nowhere/kept.png");

    // A missing file with no picture: the placeholder on the screen, nothing printed.
    auto missing = Bound(box, 1, 2);
    missing->m_nKind = CTxFrameParts::kImage;
    missing->m_strMerged = "/nowhere/photo.png";
    site.SetThumbnailFlag(1);
    Canvas s2(400, 200), p2(400, 200, 40.0, true);
    missing->Draw(&s2.dc, &site);
    missing->Draw(&p2.dc, &site);
    EXPECT_GT(Ink(s2.image), 100);
    EXPECT_EQ(Ink(p2.image), 0);
}

// Transparency of a frame reaches its text, its aligned name and its address alike.
TEST(FrameMerge, TransparentTextOfEveryKindIsBlended)
{
    const struct {
        int group, field;
        const char* value;
    } cases[] = {{3, 3, "03-1234-5678"}, {1, 0, "山田　太郎"}, {3, 1, "港区芝５－７－１"}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.value);
        RecordSite site;
        site.SetThumbnailFlag(1);
        site.fields[{k.group, k.field}] = S(k.value);
        auto f = Bound(DRect{0, 0, 600, 120}, k.group, k.field);
        f->m_style.nameAuto = 1;
        f->m_style.halfToFull = 1;
        BlockEffectStyle effect;
        effect.transparency = 50;
        f->SetBlockEffect(effect);
        Canvas c(600, 120);
        f->Draw(&c.dc, &site);
        int darkest = 255;
        for (int y = 0; y < c.image.height(); ++y)
            for (int x = 0; x < c.image.width(); ++x)
                darkest = std::min(darkest, qGray(c.image.pixel(x, y)));
        EXPECT_NEAR(darkest, 128, 20);
    }
}
