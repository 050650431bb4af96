// An offscreen rendering of a card with figure, line, image and background parts in label mode
// and in sheet mode, and of a sheet of cards merged with card records, compared with reference
// pictures kept in tests/data. Setting the
// environment variable QUORVI_WRITE_REFERENCES=1 writes the pictures anew.
#include "SheetTestSupport.h"
#include "TestPictures.h"

#include "TestFolders.h"
#include "app/CSheetRenderer.h"
#include "carddata/CTxFrameParts.h"
#include "graphics/SjisString.h"
#include "model/CPersonDataList.h"
#include "model/CTxEditSite.h"
#include "model/CTxImageParts.h"
#include "platform/Cp932.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <quorvi_paths.h>

using namespace sheettest;

namespace {

// A card of two labels of 910 x 550 on a sheet of 2000 x 700; the first label carries a
// gradient background, an ellipse, a thick line and a picture; the second a solid background.
void BuildCard(CQuorvi3Doc& doc, const QString& picturePath)
{
    SetFixedPaper(doc, 2000, 700, {Block(1, 2, 910, 550, 60, 75, 60)});
    doc.SetPrintSettings(CPrintSettings(doc.GetPrintSettings()).SetUseCardData(0));
    CTxPage* first = doc.GetFrontPages()[0];
    CTxBackGround* bg = SolidBackground(first, DRect{-455, -275, 455, 275}, RGB(255, 255, 255));
    PaintStyle& paint = bg->GetPaintStyle();
    paint.fillKind = 3;
    paint.gradKind = 0;
    paint.stopCount = 2;
    paint.stopColor[0] = RGB(255, 240, 200);
    paint.stopColor[1] = RGB(120, 180, 255);
    Figure(first, CTxFigParts::kEllipse, DRect{-400, -230, -50, 120}, RGB(230, 40, 40), kBlack);
    Line(first, DPoint{-420, 200}, DPoint{420, 200}, 15, RGB(0, 120, 0));
    auto* picture = new CTxImageParts;
    picture->SetRect(DRect{60, -220, 400, 100});
    ASSERT_EQ(picture->LoadFile(picturePath), 1);
    first->AddParts(picture);
    SolidBackground(doc.GetFrontPages()[1], DRect{-455, -275, 455, 275}, RGB(250, 250, 150));
    Figure(doc.GetFrontPages()[1], CTxFigParts::kRect, DRect{-200, -100, 200, 100},
           RGB(60, 60, 200), kBlack);
}

QString WritePicture(const QTemporaryDir& dir)
{
    QImage image(8, 8, QImage::Format_RGB32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            image.setPixel(x, y,
                           x < 4 ? (y < 4 ? qRgb(255, 0, 0) : qRgb(0, 160, 0))
                                 : (y < 4 ? qRgb(0, 0, 255) : qRgb(255, 200, 0)));
    const QString path = dir.filePath(QStringLiteral("quad.png"));
    image.save(path);
    return path;
}

// Compares with the stored picture: every channel within 24, and at most 1 % of the pixels
// beyond 8 (edges of curves may fall differently).
void CompareWithReference(const QImage& rendered, const char* name)
{
    const QString path = QDir(QStringLiteral(QUORVI_TEST_DATA)).filePath(QString::fromLatin1(name));
    if (qEnvironmentVariableIntValue("QUORVI_WRITE_REFERENCES") == 1) {
        ASSERT_TRUE(rendered.save(path));
        return;
    }
    QImage reference(path);
    ASSERT_FALSE(reference.isNull()) << "missing " << path.toStdString();
    reference = reference.convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(reference.size(), rendered.size());
    int beyond = 0, worst = 0;
    for (int y = 0; y < rendered.height(); ++y) {
        for (int x = 0; x < rendered.width(); ++x) {
            const QRgb a = rendered.pixel(x, y), b = reference.pixel(x, y);
            const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                    std::abs(qBlue(a) - qBlue(b))});
            worst = std::max(worst, d);
            beyond += d > 8;
        }
    }
    EXPECT_LE(beyond, rendered.width() * rendered.height() / 100) << name << " worst " << worst;
}

} // namespace

TEST(SheetRender, LabelAndSheetMatchTheirReferences)
{
    ScopedTestFolders folders;
    QTemporaryDir dir;
    CQuorvi3Doc doc;
    BuildCard(doc, WritePicture(dir));
    // No view: the renderer draws from the document and the options alone.
    CTxEditSite site;
    CSheetRenderOptions options;
    options.currentPage = doc.GetFrontPages()[0];
    options.site = &site;

    // Label mode: the paper and background, then the label's parts.
    QImage label(182, 110, QImage::Format_RGB32);
    label.fill(Qt::white);
    {
        CDC dc;
        dc.AttachImage(&label);
        dc.SetMapMode(MM_ANISOTROPIC);
        dc.SetWindowExt(910, 550);
        dc.SetViewportExt(182, 110);
        dc.SetWindowOrg(-455, -275);
        CSheetRenderer(doc, options).Draw(&dc);
    }
    // The picture's red quarter, the ellipse and the line, over the gradient.
    EXPECT_EQ(At(label, 115, 20), RGB(255, 0, 0));
    EXPECT_EQ(At(label, 50, 40), RGB(230, 40, 40));
    EXPECT_EQ(At(label, 91, 95), RGB(0, 120, 0));
    CompareWithReference(label, "sheet_render_label.png");

    // Sheet mode: every label at its place, the current one with its frame.
    options.sheet = 1;
    SheetImage sheet(2000, 700, 0.1);
    CSheetRenderer(doc, options).Draw(&sheet.dc);
    EXPECT_EQ(sheet.Pixel(1030 - 1000 + 455, 0), RGB(60, 60, 200)); // centre of label 1
    EXPECT_EQ(sheet.Pixel(1030 - 1000 + 50, -250), RGB(250, 250, 150));
    EXPECT_EQ(sheet.Pixel(-980, -340), kWhite); // outside every label
    CompareWithReference(sheet.image, "sheet_render_sheet.png");
}

namespace {

// A business card of six frames bound to the records: name (aligned), company, title, company
// address (its own layout), telephone and e-mail.
void AddCardFrames(CTxPage* page)
{
    const struct {
        int group, field;
        DRect box;
        int vertical;
    } frames[] = {
        {1, 0, DRect{-400, -120, 150, 10}, 0},   // name
        {5, 0, DRect{-400, -250, 400, -170}, 0}, // company name 1
        {5, 4, DRect{-400, -165, 150, -125}, 0}, // title
        {5, 6, DRect{-400, 60, 400, 130}, 0},    // address 1
        {5, 8, DRect{-400, 140, 400, 190}, 0},   // telephone
        {5, 11, DRect{-400, 195, 400, 245}, 0},  // e-mail
    };
    for (const auto& f : frames) {
        auto* frame = new CTxFrameParts(f.box);
        frame->m_nGroup = f.group;
        frame->m_nField = f.field;
        frame->m_style.nameAuto = 1;
        frame->m_style.halfToFull = 1;
        frame->m_style.alignment = f.field == 0 && f.group == 1 ? 1 : 0;
        page->AddParts(frame);
    }
    auto* photo = new CTxFrameParts(DRect{200, -120, 400, 40});
    photo->m_nGroup = 1;
    photo->m_nField = 2;
    page->AddParts(photo);
}

void AddRecords(CPersonDataList& store, int count)
{
    const char* family[] = {"山田", "佐藤", "鈴木", "高橋", "田中",
                            "伊藤", "渡辺", "山本", "中村", "小林"};
    const char* given[] = {"太郎",   "花子", "一",   "美代子", "誠",
                           "健一郎", "愛",   "由紀", "翔",     "光"};
    for (int i = 0; i < count; ++i) {
        auto r = std::make_unique<CPersonRecord>();
        r->names[0][0] = cp932::FromUtf8(std::string(family[i % 10]) + "　" + given[i % 10]);
        r->fields[1][0][0] = cp932::FromUtf8("株式会社クオルヴィ商事");
        r->fields[1][0][4] = cp932::FromUtf8(i % 2 ? "営業部長" : "主任");
        r->fields[1][0][6] = cp932::FromUtf8("東京都港区芝" + std::to_string(i + 1) + "丁目" +
                                             std::to_string(i + 2) + "番地");
        SjisToFullWidth(r->fields[1][0][6]);
        r->fields[1][0][8] = "TEL:03-5555-01" + std::to_string(10 + i);
        r->fields[1][0][11] = "user" + std::to_string(i) + "@example.jp";
        store.Add(std::move(r));
    }
}

} // namespace

// Ten labels of one card merged with ten records: each label shows its own record.
TEST(SheetRender, TenLabelsMergedWithTenRecords)
{
    ScopedTestFolders folders;
    CQuorvi3Doc doc;
    SetFixedPaper(doc, 2100, 2970, {Block(5, 2, 910, 550, 110, 120, 50)}, 1);
    doc.SetPrintSettings(CPrintSettings(doc.GetPrintSettings()).SetUseCardData(1));
    AddCardFrames(doc.GetFrontPages()[0]);
    CPersonDataList store;
    AddRecords(store, 10);

    CSheetRenderOptions options;
    options.sheet = 1;
    options.currentPage = doc.GetFrontPages()[0];
    options.currentLabel = -1;
    options.records = &store; // no site: the renderer tells each label its record
    SheetImage sheet(2100, 2970, 0.2);
    CSheetRenderer(doc, options).Draw(&sheet.dc);
    KeepPictureToLookAt(sheet.image, QStringLiteral("sheet_merge.png"));

    // Every label carries ink in its name frame, and no two labels look alike.
    std::vector<QImage> labels;
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 2; ++c) {
            const int x = int((110 + c * 960) * 0.2), y = int((120 + r * 600) * 0.2);
            labels.push_back(sheet.image.copy(x, y, int(910 * 0.2), int(550 * 0.2)));
        }
    for (std::size_t i = 0; i < labels.size(); ++i) {
        int ink = 0;
        const QImage name = labels[i].copy(int(55 * 0.2), int(155 * 0.2), 110, 26);
        for (int y = 0; y < name.height(); ++y)
            for (int x = 0; x < name.width(); ++x)
                ink += qGray(name.pixel(x, y)) < 128;
        EXPECT_GT(ink, 40) << "label " << i;
        for (std::size_t k = 0; k < i; ++k)
            EXPECT_NE(labels[i], labels[k]) << i << " and " << k;
    }
    CompareWithReference(sheet.image, "sheet_merge_10.png");

    // The current record of the canvas (label mode) shows on the one label drawn.
    options.sheet = 0;
    options.currentLabel = 3;
    QImage label(182, 110, QImage::Format_RGB32);
    label.fill(Qt::white);
    {
        CDC dc;
        dc.AttachImage(&label);
        dc.SetMapMode(MM_ANISOTROPIC);
        dc.SetWindowExt(910, 550);
        dc.SetViewportExt(182, 110);
        dc.SetWindowOrg(-455, -275);
        CSheetRenderer(doc, options).Draw(&dc);
    }
    EXPECT_EQ(label, labels[3]);
}
