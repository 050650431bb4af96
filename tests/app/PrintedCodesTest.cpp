// Every kind of code a card carries reads back from every output: a card made through the parts'
// own interfaces is printed through the command line into a PDF, through bands and directly, and
// its codes are read from the PDF rasterised at 300 dpi; a QR code part reads back from the
// canvas. Codes print solid: rasterised by poppler, MuPDF and Ghostscript at 150, 300 and 600
// dpi, a printed card of every kind of code shows no lighter line inside black where the cells
// of a code touch, and every code reads back.
#include "AppTestSupport.h"
#include "BoxSite.h"
#include "CPrintInfo.h"
#include "CSheetRenderer.h"
#include "SheetTestSupport.h"
#include "TestPictures.h"

#include "BarcodeReader.h"
#include "CQuorvi3Doc.h"
#include "CanvasAndPaper.h"
#include "PdfRenderers.h"
#include "carddata/BarcodeRenderer.h"
#include "carddata/CQRmakerPro.h"
#include "carddata/CTxBarcodeParts.h"
#include "carddata/CTxCustomerBarParts.h"
#include "carddata/CTxFrameParts.h"
#include "graphics/StorableClasses.h"
#include "model/CPersonDataList.h"
#include "model/CPersonRecord.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"

#include <QFileInfo>
#include <QImage>
#include <QPageLayout>
#include <QPrinter>
#include <QProcess>
#include <gtest/gtest.h>

#include <algorithm>

using namespace sheettest;

namespace {

constexpr double kScale = 400.0 / 254.0; // the measuring context, 400 dpi

// A code part of the given symbology and data, fitted into a box at (x, y) of w x h. Every
// marker of CODE 128 data stands for FNC1.
CTxBarcodeParts* CodePart(int symbology, const std::string& data, double x, double y, int w, int h)
{
    auto* part = new CTxBarcodeParts;
    part->m_nSymbology = symbology;
    part->m_strData = data;
    for (char c : data)
        if (c == char(CTxBarcodeParts::kMarker))
            part->m_code128.codes[part->m_code128.count++] = -1;
    part->m_strModule = CTxBarcodeParts::DefaultModuleText(symbology);
    part->m_strBarHeight = CTxBarcodeParts::DefaultBarHeightText(symbology);
    part->m_strRatio = "2.5";
    SheetImage measure(100, 100, kScale, 400);
    part->FitToRect(&measure.dc, w, h);
    part->SetRect(DRect{x, y, x + w, y + h});
    return part;
}

// A QR code part whose box holds its code with the margin.
CTxBarcodeParts* QrPart(const std::string& data, double x, double y)
{
    auto* part = new CTxBarcodeParts;
    part->m_nSymbology = CTxBarcodeParts::kQr;
    part->m_strData = data;
    const double side = part->GetQrSize(nullptr).x + 10.0;
    part->SetRect(DRect{x, y, x + side, y + side});
    return part;
}

// The pages of a PDF rasterised at 300 dpi (poppler's pdftoppm).
std::vector<QImage> Rasterise(const QString& pdf, const QString& prefix)
{
    QProcess p;
    p.start(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"), pdf, prefix});
    std::vector<QImage> pages;
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return pages;
    for (int i = 1; i < 10; ++i) {
        QImage page(QStringLiteral("%1-%2.png").arg(prefix).arg(i));
        if (page.isNull())
            page.load(QStringLiteral("%1-0%2.png").arg(prefix).arg(i));
        if (page.isNull())
            break;
        pages.push_back(page);
    }
    return pages;
}

// One chosen record with a telephone and an e-mail address, saved: a phone-book code shows it.
// Its phone-book text (MECARD).
std::string SavePhoneBookRecord()
{
    CPersonDataList persons;
    auto record = std::make_unique<CPersonRecord>();
    record->names[0][0] = "Yamada Taro";
    record->fields[0][0][3] = "03-1234-5678";
    record->fields[0][0][6] = "taro@example.jp";
    record->flags = CPersonRecord::kSelected | CPersonRecord::kCurrent;
    const std::string phoneBook = CPersonDataList::GetField(record.get(), 0, 0, 15, 0);
    persons.Add(std::move(record));
    EXPECT_TRUE(persons.Save(Boxes()));
    return phoneBook;
}

// A phone-book QR frame in the box.
CTxFrameParts* PhoneBookFrame(const DRect& box)
{
    auto* frame = new CTxFrameParts(box);
    frame->m_nGroup = 3;
    frame->m_nField = CTxFrameParts::kPhoneBookField;
    frame->m_nKind = CTxFrameParts::kQr;
    return frame;
}

using canvasandpaper::PrintCard;

// The codes zbar reads in the image, sorted.
std::vector<std::pair<std::string, std::string>> Read(const QImage& image)
{
    std::vector<std::pair<std::string, std::string>> read;
    for (const auto& d : barcodereader::Decode(image))
        read.emplace_back(d.type, d.data);
    std::sort(read.begin(), read.end());
    return read;
}

// A one-dimensional code at its natural size with its top left at (x, y), without digits (only
// the bars are looked at), its narrowest element 0.4 mm: a space between bars is more than two
// pixels wide at 150 dpi.
CTxBarcodeParts* BarsPart(int symbology, const std::string& data, double x, double y)
{
    auto* part = new CTxBarcodeParts;
    part->m_nSymbology = symbology;
    part->m_strData = data;
    part->m_strModule = "0.40";
    part->m_strBarHeight = "1.00";
    part->m_strRatio = "2.5";
    part->m_bShowDigits = 0;
    const SIZE s = part->GetCodeSize(GetScreenDC());
    part->SetRect(DRect{x, y, x + s.cx + 1, y + s.cy + 1});
    return part;
}

} // namespace

TEST(PrintedCodes, EveryCodeOfACardReadsBackFromThePrintedPdf)
{
    ScopedTestFolders folders;
    RegisterStorableClasses();
    const std::string phoneBook = SavePhoneBookRecord();
    ASSERT_EQ(phoneBook.rfind("MECARD:", 0), 0u) << phoneBook;

    // A card of one 140 x 90 mm label holding every kind of code, the bars fitted small.
    const QString card = folders.Path(QStringLiteral("codes.3zk"));
    {
        CQuorvi3Doc doc;
        SetFixedPaper(doc, 1500, 1000, {Block(1, 1, 1400, 900, 50, 50)});
        CTxPage* page = doc.GetFrontPages()[0];
        page->AddParts(PhoneBookFrame(DRect{-680, -430, -280, -30}));
        page->AddParts(QrPart("https://example.jp/card?id=42", -200, -430));
        page->AddParts(CodePart(CTxBarcodeParts::kJan13, "490123456789", 200, -430, 260, 150));
        // FNC1 first: a GS1-128 code of two element strings (one symbol a character: the box
        // gives it modules of 0.16 mm).
        page->AddParts(CodePart(CTxBarcodeParts::kCode128,
                                "\xDB"
                                "10AB12\xDB"
                                "21XY",
                                -680, 100, 400, 150));
        page->AddParts(CodePart(CTxBarcodeParts::kNw7, "A1234567B", 0, 100, 250, 150));
        doc.SetPrintSettings(CPrintSettings(doc.GetPrintSettings()).SetUseCardData(1));
        ASSERT_TRUE(doc.OnSaveDocument(card));
    }

    std::vector<std::pair<std::string, std::string>> expected = {
        {"Codabar", "A1234567B"},
        {"CODE-128",
         "10AB12\x1D"
         "21XY"},
        {"EAN-13", "4901234567894"},
        {"QR-Code", "https://example.jp/card?id=42"},
        {"QR-Code", phoneBook},
    };
    std::sort(expected.begin(), expected.end());
    for (int direct : {0, 1}) {
        SCOPED_TRACE(direct ? "printed directly" : "printed through bands");
        const QString pdf = folders.Path(QStringLiteral("codes%1.pdf").arg(direct));
        PrintCard(card, pdf, direct);
        const auto pages = Rasterise(pdf, folders.Path(QStringLiteral("page%1").arg(direct)));
        ASSERT_EQ(pages.size(), 1u);
        KeepPictureToLookAt(pages[0], QStringLiteral("printed_codes%1.png").arg(direct));
        EXPECT_EQ(Read(pages[0]), expected);
    }
}

// Codes print solid where their cells touch, in every renderer: the card's codes have cells and
// bars of 0.4 mm or more, so that a white cell or space is more than two pixels wide at 150 dpi.
TEST(PrintedCodes, CodesPrintSolidInEveryRendererAndReadBack)
{
    if (const std::string missing = pdfrenderers::Missing(); !missing.empty())
        GTEST_FAIL() << "not installed: " << missing;
    ScopedTestFolders folders;
    RegisterStorableClasses();
    const std::string phoneBook = SavePhoneBookRecord();
    ASSERT_EQ(phoneBook.rfind("MECARD:", 0), 0u) << phoneBook;

    // A page of 110 x 76 mm with one label; the customer barcode's box on the label.
    constexpr double kPageW = 1100, kPageH = 760, kMargin = 50;
    constexpr DRect kCustomerBox{-480, 150, 420, 300};
    const QString card = folders.Path(QStringLiteral("solid.3zk"));
    {
        CQuorvi3Doc doc;
        SetFixedPaper(doc, kPageW, kPageH,
                      {Block(1, 1, kPageW - 2 * kMargin, kPageH - 2 * kMargin, kMargin, kMargin)});
        CTxPage* page = doc.GetFrontPages()[0];
        CTxFrameParts* frame = PhoneBookFrame(DRect{-480, -310, -180, -10});
        frame->m_barcode.m_qr.cellSize = 0.5;
        frame->m_barcode.m_qr.version = 5;
        page->AddParts(frame);
        auto* qr = new CTxBarcodeParts;
        qr->m_nSymbology = CTxBarcodeParts::kQr;
        qr->m_strData = "https://example.jp/card?id=78";
        qr->m_qr.cellSize = 0.5;
        qr->m_qr.version = 4;
        const double side = qr->GetQrSize(nullptr).x + 10.0;
        qr->SetRect(DRect{-150, -310, -150 + side, -310 + side});
        page->AddParts(qr);
        page->AddParts(BarsPart(CTxBarcodeParts::kCode128, "Q78", 170, -310));
        page->AddParts(BarsPart(CTxBarcodeParts::kNw7, "A78B", 170, -140));
        auto* customer = new CTxCustomerBarParts;
        customer->m_strData = "1000013";
        int w = int(kCustomerBox.right - kCustomerBox.left);
        int h = int(kCustomerBox.bottom - kCustomerBox.top);
        customer->FitToRect(GetScreenDC(), w, h);
        customer->SetRect(kCustomerBox);
        page->AddParts(customer);
        doc.SetPrintSettings(CPrintSettings(doc.GetPrintSettings()).SetUseCardData(1));
        ASSERT_TRUE(doc.OnSaveDocument(card));
    }
    std::vector<std::pair<std::string, std::string>> expected = {
        {"Codabar", "A78B"},
        {"CODE-128", "Q78"},
        {"QR-Code", "https://example.jp/card?id=78"},
        {"QR-Code", phoneBook},
    };
    std::sort(expected.begin(), expected.end());
    // The customer barcode's box on a page rendered at dpi, a little larger.
    const auto customerBox = [&](int dpi) {
        const double px = dpi / 254.0, x = kPageW / 2, y = kPageH / 2;
        return QRect(
                   QPoint(int((x + kCustomerBox.left) * px), int((y + kCustomerBox.top) * px)),
                   QPoint(int((x + kCustomerBox.right) * px), int((y + kCustomerBox.bottom) * px)))
            .adjusted(-10, -10, 10, 10);
    };

    for (const bool direct : {true, false}) {
        const char* mode = direct ? "direct" : "bands";
        SCOPED_TRACE(mode);
        const QString pdf = folders.Path(QString::fromLatin1(mode) + QStringLiteral(".pdf"));
        PrintCard(card, pdf, direct);
        for (const pdfrenderers::Renderer& renderer : pdfrenderers::All()) {
            for (const int dpi : {150, 300, 600}) {
                SCOPED_TRACE(std::string(renderer.name) + " at " + std::to_string(dpi) + " dpi");
                const QString stem =
                    folders.Path(QStringLiteral("%1-%2-%3").arg(mode).arg(renderer.name).arg(dpi));
                const QImage page = pdfrenderers::Render(renderer, pdf, dpi, stem);
                ASSERT_FALSE(page.isNull());
                KeepPictureToLookAt(page,
                                    QStringLiteral("solid_") + QFileInfo(stem).fileName() +
                                        QStringLiteral(".png"));
                QPoint first;
                EXPECT_EQ(pdfrenderers::SeamPixels(page, page.rect(), &first), 0)
                    << "first at " << first.x() << "," << first.y();
                EXPECT_EQ(Read(page), expected);
                EXPECT_EQ(barcodereader::CustomerBarKinds(page.copy(customerBox(dpi))),
                          barcode::CustomerBarKinds("1000013"));
            }
        }
    }
}

TEST(PrintedCodes, AQrCodePartReadsBackFromTheCanvas)
{
    ScopedTestFolders folders;
    ScriptedApp app;
    app.CreateQrControl();
    CQuorvi3Doc doc;
    SetFreePaper(doc, 600, 600, {FreeLabel(50, 50, 500, 500)});
    CTxPage* page = doc.GetFrontPages()[0];
    page->AddParts(QrPart("QUORVI-42", -150, -150));
    CQuorvi3View view(&doc);
    view.SetSheetMode(1);
    view.SetCurrentPage(page);
    SheetImage screen(600, 600, kScale, 400, false);
    CSheetRenderer(doc, view.GetSheetRenderOptions(&screen.dc)).DrawSheet(&screen.dc);
    const auto found = barcodereader::Decode(screen.image);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].type, "QR-Code");
    EXPECT_EQ(found[0].data, "QUORVI-42");
}

// Printing a QR code without the application's QR code control fails the job with the
// control's message instead of printing the card without its code.
TEST(PrintedCodes, PrintingWithoutTheQrControlFailsAndSaysWhy)
{
    ScopedTestFolders folders;
    ASSERT_EQ(CQRmakerPro::GetAppControl(), nullptr);
    CQuorvi3Doc doc;
    SetFreePaper(doc, 600, 600, {FreeLabel(50, 50, 500, 500)});
    CTxPage* page = doc.GetFrontPages()[0];
    page->AddParts(QrPart("QUORVI-42", -150, -150));
    doc.SetPrintSettings(CPrintSettings(doc.GetPrintSettings()).SetUseCardData(0));
    CQuorvi3View view(&doc);
    view.OnInitialUpdate();
    for (int direct : {0, 1}) {
        SCOPED_TRACE(direct ? "command line" : "window");
        CMessageBoxScript::Clear();
        const QString pdf = folders.Path(QStringLiteral("card%1.pdf").arg(direct));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setResolution(300);
        printer.setPageSize(
            QPageSize(QSizeF(60, 60), QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
        printer.setFullPage(true);
        printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        CPrintInfo info;
        info.m_bDirect = direct;
        info.m_pPrinter = &printer;
        EXPECT_EQ(view.DoPrint(info), 0);
        EXPECT_TRUE(info.m_strError.contains(QStringLiteral("QRmaker")))
            << info.m_strError.toStdString();
        const auto& shown = CMessageBoxScript::History();
        ASSERT_EQ(shown.size(), direct ? 0u : 1u);
        if (!direct) {
            EXPECT_EQ(shown[0].text, info.m_strError);
        }
    }
}
