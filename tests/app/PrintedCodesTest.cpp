// Every kind of code a card carries reads back from every output: a card made through the parts'
// own interfaces is printed through the command line into a PDF, through bands and directly, and
// its codes are read from the PDF rasterised at 300 dpi; a QR code part reads back from the
// canvas.
#include "AppTestSupport.h"
#include "CPrintInfo.h"
#include "CSheetRenderer.h"
#include "SheetTestSupport.h"

#include "BarcodeReader.h"
#include "CQuorvi3Doc.h"
#include "carddata/CQRmakerPro.h"
#include "carddata/CTxBarcodeParts.h"
#include "carddata/CTxFrameParts.h"
#include "graphics/StorableClasses.h"
#include "model/CPersonDataList.h"
#include "model/CPersonRecord.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"

#include <QImage>
#include <QPageLayout>
#include <QPrinter>
#include <QProcess>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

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

} // namespace

TEST(PrintedCodes, EveryCodeOfACardReadsBackFromThePrintedPdf)
{
    ScopedTestFolders folders;
    RegisterStorableClasses();
    // One chosen record with a telephone and an e-mail address: the phone-book code shows it.
    std::string phoneBook;
    {
        CPersonDataList persons;
        auto record = std::make_unique<CPersonRecord>();
        record->names[0][0] = "Yamada Taro";
        record->fields[0][0][3] = "03-1234-5678";
        record->fields[0][0][6] = "taro@example.jp";
        record->flags = CPersonRecord::kSelected | CPersonRecord::kCurrent;
        phoneBook = CPersonDataList::GetField(record.get(), 0, 0, 15, 0);
        persons.Add(std::move(record));
        ASSERT_TRUE(persons.Save());
    }
    ASSERT_EQ(phoneBook.rfind("MECARD:", 0), 0u) << phoneBook;

    // A card of one 140 x 90 mm label holding every kind of code, the bars fitted small.
    const QString card = folders.Path(QStringLiteral("codes.3zk"));
    {
        CQuorvi3Doc doc;
        SetFixedPaper(doc, 1500, 1000, {Block(1, 1, 1400, 900, 50, 50)});
        CTxPage* page = doc.GetFrontPages()[0];
        auto* frame = new CTxFrameParts(DRect{-680, -430, -280, -30});
        frame->m_nGroup = 3;
        frame->m_nField = CTxFrameParts::kPhoneBookField;
        frame->m_nKind = CTxFrameParts::kQr;
        page->AddParts(frame);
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
        CProfile::WriteProfileInt("Config", "PrintDirect", direct);
        const QString pdf = folders.Path(QStringLiteral("codes%1.pdf").arg(direct));
        int exitCode = -1;
        {
            ScriptedApp app;
            testing::internal::CaptureStderr();
            app.InitInstance({QStringLiteral("/pt"), card, pdf});
            const std::string err = testing::internal::GetCapturedStderr();
            exitCode = app.GetExitCode();
            app.ExitInstance();
            ASSERT_EQ(exitCode, 0) << err;
        }
        const auto pages = Rasterise(pdf, folders.Path(QStringLiteral("page%1").arg(direct)));
        ASSERT_EQ(pages.size(), 1u);
        if (const char* out = std::getenv("QUORVI_SHOTS"))
            pages[0].save(QString::fromLocal8Bit(out) +
                          QStringLiteral("/printed_codes%1.png").arg(direct));
        std::vector<std::pair<std::string, std::string>> read;
        for (const auto& d : barcodereader::Decode(pages[0]))
            read.emplace_back(d.type, d.data);
        std::sort(read.begin(), read.end());
        EXPECT_EQ(read, expected);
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
        if (!direct)
            EXPECT_EQ(shown[0].text, info.m_strError);
    }
}
