// The print loop of the canvas view on a PDF printer: which sheet, side and card records each
// printed page shows (records per label, sides, copies, ranges), the paper check, a job that
// breaks off, the printed PDF against the canvas, and bold text of a face without a bold form.
#include "CMainFrame.h"
#include "CPrintInfo.h"
#include "CQuorvi3App.h"
#include "MergedJobSupport.h"
#include "PdfPrintSupport.h"
#include "SheetTestSupport.h"
#include "TestPictures.h"

#include "CSheetRenderer.h"
#include "CViewCanvasSite.h"
#include "ImageInk.h"
#include "TestFolders.h"
#include "graphics/CUserException.h"
#include "graphics/StorableClasses.h"
#include "model/CPersonDataList.h"
#include "model/CPersonRecord.h"
#include "model/CTxBlockEffectFrame.h"
#include "platform/Cp932.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "res/CommandIds.h"
#include "res/StringTable.h"
#include "sheets/CViewPrint.h"
#include "sheets/CViewSelectPerson.h"
#include "text/CTxTextParts.h"

#include <QFile>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

using namespace pdfprint;
using namespace sheettest;

namespace {

// A part that notes, each time it is printed, the side, the sheet and the card record of the
// label it is drawn on (as the canvas site of the view that prints it works them out); it can
// break the job off. Print workers draw copies of it on views of their own, all at once: each
// page's entries are kept apart and read in the order of the pages of the job.
struct PrintLog {
    std::mutex mutex;
    std::map<std::pair<int, int>, std::string> pages; // (copy, page) -> "F0 F1 ..."
    std::atomic<int> failOnPage{-1};

    std::string Entries()
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::string all;
        for (const auto& [key, entries] : pages)
            all += (all.empty() || entries.empty() ? "" : " ") + entries;
        return all;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(mutex);
        pages.clear();
        failOnPage = -1;
    }
};

class CProbeParts : public CTxFigParts {
public:
    explicit CProbeParts(PrintLog* log) : m_log(log) { SetRect(DRect{-10, -10, 10, 10}); }
    CTxParts* Clone(int) override { return new CProbeParts(*this); }
    void Draw(CDC* dc, CTxEditSite* site) override
    {
        CTxFigParts::Draw(dc, site);
        if (!dc->IsPrinting())
            return;
        CQuorvi3View* view = static_cast<CViewCanvasSite*>(site)->GetCanvasView();
        const int page = view->GetDrawCounters(1).page;
        if (m_log->failOnPage >= 0 && page == m_log->failOnPage)
            throw CUserException();
        const int sheet = view->GetSheetNumber(1);
        const int record = view->GetRecordIndexForLabel(sheet, view->GetDrawCounters(1).label);
        std::lock_guard<std::mutex> lock(m_log->mutex);
        std::string& entries = m_log->pages[{view->GetCopies() - view->GetCopiesLeft(), page}];
        if (!entries.empty())
            entries += ' ';
        entries += (view->IsFrontSide() ? 'F' : 'B') + std::to_string(record);
    }

private:
    PrintLog* m_log;
};

// "F0 F1 F2" for side F and records first..last.
std::string Records(char side, int first, int last)
{
    std::string s;
    for (int i = first; i <= last; ++i)
        s += (s.empty() ? "" : " ") + std::string(1, side) + std::to_string(i);
    return s;
}

std::string Join(std::initializer_list<std::string> parts)
{
    std::string s;
    for (const std::string& p : parts)
        s += (s.empty() ? "" : " ") + p;
    return s;
}

// The merged job printed directly, the probe on both sides of the labels.
struct RecordJob : MergedJob {
    PrintLog log;

    explicit RecordJob(int records) : MergedJob(records, 1)
    {
        Front()->AddParts(new CProbeParts(&log));
        Back()->AddParts(new CProbeParts(&log));
    }

    // Prints; answers the pages printed (-1 when the job failed).
    int Print(int copies = 1, int from = 1, int to = CPrintInfo::kNoLimit)
    {
        CPrintInfo info;
        info.m_nFromPage = from;
        info.m_nToPage = to;
        return MergedJob::Print(QStringLiteral("job"), info, copies) ? info.m_nPagesPrinted : -1;
    }
};

} // namespace

TEST(PrintJob, PagesShowTheirSheetsSidesAndRecords)
{
    struct Case {
        const char* name;
        int records, sides, frontsThenBacks, backFirst, copies, from, to, pages;
        std::string printed;
    };
    const Case cases[] = {
        {"25 records on 10 labels", 25, 0, 0, 0, 1, 1, 0xFFFF, 3, Records('F', 0, 24)},
        {"backs only", 12, 1, 0, 0, 1, 1, 0xFFFF, 2, Records('B', 0, 11)},
        {"both sides alternating", 20, 2, 0, 0, 1, 1, 0xFFFF, 4,
         Join(
             {Records('F', 0, 9), Records('B', 0, 9), Records('F', 10, 19), Records('B', 10, 19)})},
        {"fronts then backs", 20, 2, 1, 0, 1, 1, 0xFFFF, 4,
         Join(
             {Records('F', 0, 9), Records('F', 10, 19), Records('B', 0, 9), Records('B', 10, 19)})},
        {"back first", 12, 2, 0, 1, 1, 1, 0xFFFF, 4,
         Join(
             {Records('B', 0, 9), Records('F', 0, 9), Records('B', 10, 11), Records('F', 10, 11)})},
        {"two copies", 15, 0, 0, 0, 2, 1, 0xFFFF, 4,
         Join({Records('F', 0, 14), Records('F', 0, 14)})},
        {"pages 2 to 3 of 4", 35, 0, 0, 0, 1, 2, 3, 2, Records('F', 10, 29)},
        {"page 2 twice", 35, 0, 0, 0, 2, 2, 2, 2,
         Join({Records('F', 10, 19), Records('F', 10, 19)})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordJob job(c.records);
        job.doc.SetPrintSettings(CPrintSettings(job.doc.GetPrintSettings())
                                     .SetPrintSides(c.sides)
                                     .SetFrontsThenBacks(c.frontsThenBacks)
                                     .SetBackFirst(c.backFirst));
        CTxPage* shown = job.view->GetCurrentPage();
        EXPECT_EQ(job.Print(c.copies, c.from, c.to), c.pages);
        EXPECT_EQ(job.log.Entries(), c.printed);
        // The job leaves the view on the page and side it showed, and no job running.
        EXPECT_EQ(job.view->GetCurrentPage(), shown);
        EXPECT_EQ(job.view->IsFrontSide(), 1);
        EXPECT_FALSE(CTxBlockEffectFrame::IsPrintJobRunning());
    }
}

TEST(PrintJob, LabelsOfAGroupShareTheirRecord)
{
    // Two labels a record: 7 records on 10 labels fill one sheet and 4 labels of the next;
    // one record for the whole sheet: a sheet per record.
    struct Case {
        const char* name;
        int personPerLabel, labelsPerRecord, records, pages;
        std::string printed;
    };
    const Case cases[] = {
        {"two labels a record", 1, 2, 7, 2, "F0 F0 F1 F1 F2 F2 F3 F3 F4 F4 F5 F5 F6 F6"},
        {"a sheet a record", 0, 10, 2, 2,
         Join({"F0 F0 F0 F0 F0 F0 F0 F0 F0 F0", "F1 F1 F1 F1 F1 F1 F1 F1 F1 F1"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordJob job(c.records);
        job.doc.SetPrintSettings(CPrintSettings(job.doc.GetPrintSettings())
                                     .SetPersonPerLabel(c.personPerLabel)
                                     .SetLabelsPerPerson(WORD(c.labelsPerRecord))
                                     .SetGroupLabels(1));
        EXPECT_EQ(job.Print(), c.pages);
        EXPECT_EQ(job.log.Entries(), c.printed);
    }
}

TEST(PrintJob, FrontsThenBacksOverCopiesAgreeWithTheCanvasSite)
{
    // Pages of one set: 2 sheets on both sides. Every front of every copy, then every back;
    // each sheet as often in a row as there are copies.
    std::string order;
    for (int copiesLeft : {2, 1})
        for (int d = 0; d < 4; ++d)
            order += std::to_string(CQuorvi3View::ComputeSheetNumber(d, 2, 1, 4, 2, copiesLeft));
    EXPECT_EQ(order, "00110011");
    EXPECT_EQ(CQuorvi3View::ComputeSheetNumber(3, 2, 0, 4, 1, 1), 1);
    EXPECT_EQ(CQuorvi3View::ComputeSheetNumber(3, 0, 0, 4, 1, 1), 3);
}

TEST(PrintJob, ErrorWhileDrawingAbandonsTheJob)
{
    // On one thread and on several: the job fails with its message, and no PDF is left (the
    // pages printed by the time it broke off are not kept).
    for (const int threads : {1, 4}) {
        SCOPED_TRACE(threads);
        RecordJob job(25);
        job.log.failOnPage = 1;
        CPrintInfo info;
        EXPECT_EQ(job.MergedJob::Print(QStringLiteral("job"), info, 1, threads), 0);
        EXPECT_EQ(info.m_strError, ResString(42190));
        EXPECT_FALSE(QFile::exists(job.Pdf(QStringLiteral("job"))));
        EXPECT_EQ(job.log.Entries().find('B'), std::string::npos);
        EXPECT_FALSE(CTxBlockEffectFrame::IsPrintJobRunning());
    }
    RecordJob job(25);
    // The next job prints again.
    job.log.Clear();
    EXPECT_EQ(job.Print(), 3);
}

TEST(PrintJob, PaperCheckAsksWhenThePrinterPaperDiffers)
{
    ScopedTestFolders folders;
    QTemporaryDir dir;
    CQuorvi3Doc doc;
    SetFixedPaper(doc, 2970, 2100, {Block(1, 1, 500, 500)});
    CQuorvi3View view(&doc);
    view.OnInitialUpdate();
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("check.pdf")));

    struct Case {
        const char* name;
        int sizeCode, asDefined;
        QPageSize::PageSizeId printerPaper;
        QPageLayout::Orientation orientation;
        bool asks;
    };
    const Case cases[] = {
        {"A4 landscape document, A4 portrait printer", 2, 0, QPageSize::A4, QPageLayout::Portrait,
         true},
        {"A4 landscape document, A4 landscape printer", 2, 0, QPageSize::A4, QPageLayout::Landscape,
         false},
        {"A4 portrait document, A3 printer: sizes compared", 2, 1, QPageSize::A3,
         QPageLayout::Portrait, true},
        {"a sheet of 297 x 210 mm on A4 turned", 0, 1, QPageSize::A4, QPageLayout::Landscape,
         false},
        {"a sheet of 297 x 210 mm on A5", 0, 1, QPageSize::A5, QPageLayout::Landscape, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc.GetPaper().m_nSizeCode = c.sizeCode;
        doc.m_bAsDefined = c.asDefined;
        printer.setPageSize(QPageSize(c.printerPaper));
        printer.setPageOrientation(c.orientation);
        for (int answer : {IDYES, IDNO}) {
            CMessageBoxScript::Clear();
            CMessageBoxScript::Push(answer);
            const int goOn = view.CheckPrinterPaper(&printer);
            EXPECT_EQ(CMessageBoxScript::History().size(), c.asks ? 1u : 0u);
            EXPECT_EQ(goOn, !c.asks || answer == IDYES);
        }
    }
    // With the check off nothing is asked.
    view.SetPaperCheck(0);
    CMessageBoxScript::Clear();
    EXPECT_EQ(view.CheckPrinterPaper(&printer), 1);
    EXPECT_TRUE(CMessageBoxScript::History().empty());

    // "No" ends the job before anything is printed.
    view.SetPaperCheck(1);
    printer.setPageSize(QPageSize(QPageSize::A5));
    CMessageBoxScript::Clear();
    CMessageBoxScript::Push(IDNO);
    CPrintInfo info;
    info.m_pPrinter = &printer;
    EXPECT_EQ(view.DoPrint(info), 0);
    EXPECT_EQ(info.m_nPagesPrinted, 0);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("check.pdf"))));
}

TEST(PrintJob, PrintedPdfShowsTheCanvasSheet)
{
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        << "pdftoppm (poppler-utils) is needed";
    for (int direct : {0, 1}) {
        SCOPED_TRACE(direct ? "direct" : "bands");
        ScopedTestFolders folders;
        CProfile::WriteProfileInt("Config", "PrintDirect", direct);
        QTemporaryDir dir;
        CQuorvi3Doc doc;
        // Two labels of different designs on a 100 x 60 mm sheet.
        SetFixedPaper(doc, 1000, 600, {Block(1, 2, 400, 400, 80, 100, 40)});
        CTxPage* left = doc.GetFrontPages()[0];
        CTxPage* right = doc.GetFrontPages()[1];
        SolidBackground(left, DRect{-200, -200, 200, 200}, RGB(255, 230, 150));
        Figure(left, CTxFigParts::kEllipse, DRect{-150, -150, 150, 150}, RGB(200, 30, 30), kBlack);
        SolidBackground(right, DRect{-200, -200, 200, 200}, RGB(180, 220, 255));
        Figure(right, CTxFigParts::kRect, DRect{-120, -60, 160, 120}, RGB(20, 120, 40), kBlack);
        Line(right, DPoint{-180, -180}, DPoint{180, 180}, 20, RGB(0, 0, 200));
        doc.SetPrintSettings(CPrintSettings(doc.GetPrintSettings()).SetUseCardData(0));
        CQuorvi3View view(&doc);
        view.OnInitialUpdate();
        view.SetPaperCheck(0);

        const QString pdf = dir.filePath(QStringLiteral("sheet.pdf"));
        CPrintInfo info;
        ASSERT_EQ(PrintToPdf(view, doc, pdf, 600, info), 1) << info.m_strError.toStdString();
        EXPECT_EQ(info.m_nPagesPrinted, 1);

        const int dpi = 127; // 2 design units a pixel
        const QImage printed = Rasterise(pdf, dpi, dir.filePath(QStringLiteral("page")));
        ASSERT_FALSE(printed.isNull());
        SheetImage canvas(1000, 600, 0.5, dpi, false);
        view.SetSheetMode(1);
        CSheetRenderOptions options = view.GetSheetRenderOptions(&canvas.dc);
        options.currentPage = nullptr; // no label marked
        CSheetRenderer(doc, options).DrawSheet(&canvas.dc);
        ASSERT_EQ(printed.size(), canvas.image.size());
        KeepPictureToLookAt(printed, QStringLiteral("printed%1.png").arg(direct));
        KeepPictureToLookAt(canvas.image, QStringLiteral("canvas%1.png").arg(direct));

        // Nearly every pixel agrees; edges of shapes may differ by their smoothing, and the
        // canvas outlines its labels.
        int differing = 0;
        for (int y = 0; y < printed.height(); ++y)
            for (int x = 0; x < printed.width(); ++x) {
                const QRgb a = printed.pixel(x, y), b = canvas.image.pixel(x, y);
                const int d =
                    std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                              std::abs(qBlue(a) - qBlue(b))});
                differing += d > 48;
            }
        EXPECT_LT(differing, printed.width() * printed.height() / 25)
            << "of " << printed.width() * printed.height();
        // And the shapes are where the canvas has them, in their colours.
        const struct {
            int x, y;
            COLORREF colour;
        } probes[] = {{140, 150, RGB(200, 30, 30)},
                      {60, 60, RGB(255, 230, 150)},
                      {320, 180, RGB(20, 120, 40)},
                      {440, 80, RGB(180, 220, 255)},
                      {10, 10, kWhite}};
        for (const auto& p : probes) {
            const QRgb got = printed.pixel(p.x, p.y);
            EXPECT_LE(std::abs(qRed(got) - int(GetRValue(p.colour))), 12) << p.x << "," << p.y;
            EXPECT_LE(std::abs(qGreen(got) - int(GetGValue(p.colour))), 12) << p.x << "," << p.y;
            EXPECT_LE(std::abs(qBlue(got) - int(GetBValue(p.colour))), 12) << p.x << "," << p.y;
            EXPECT_EQ(At(canvas.image, p.x, p.y), p.colour) << p.x << "," << p.y;
        }
    }
}

// Four labels of one design, a translucent rectangle, on a sheet of 100 x 60 mm times scale.
void TranslucentLabels(CQuorvi3Doc& doc, double scale)
{
    SetFixedPaper(doc, 1000 * scale, 600 * scale,
                  {Block(2, 2, 400 * scale, 250 * scale, 80 * scale, 40 * scale, 40 * scale)}, 1);
    CTxFigParts* band = Figure(doc.GetFrontPages()[0], CTxFigParts::kRect,
                               DRect{-150 * scale, -80 * scale, 150 * scale, 80 * scale},
                               RGB(40, 110, 220), RGB(40, 110, 220));
    BlockEffectStyle effect;
    effect.transparency = 60;
    band->SetAttribute(kAttrBlockEffect, &effect, 0);
    doc.SetPrintSettings(CPrintSettings(doc.GetPrintSettings()).SetUseCardData(0));
}

// A translucent figure on every label of a sheet, printed directly: each label shows it blended
// as on the canvas, and the PDF holds its picture once however many labels there are.
TEST(PrintJob, TranslucentFigureOfEveryLabelIsOnePictureOfThePdf)
{
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        << "pdftoppm (poppler-utils) is needed";
    ScopedTestFolders folders;
    CProfile::WriteProfileInt("Config", "PrintDirect", 1);
    QTemporaryDir dir;
    CQuorvi3Doc doc;
    // Four labels of one design on a 100 x 60 mm sheet.
    TranslucentLabels(doc, 1);
    CQuorvi3View view(&doc);
    view.OnInitialUpdate();
    view.SetPaperCheck(0);

    const QString pdf = dir.filePath(QStringLiteral("sheet.pdf"));
    CPrintInfo info;
    ASSERT_EQ(PrintToPdf(view, doc, pdf, 300, info), 1) << info.m_strError.toStdString();

    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().count("/Subtype /Image"), 1);

    const int dpi = 127; // 2 design units a pixel
    const QImage printed = Rasterise(pdf, dpi, dir.filePath(QStringLiteral("page")));
    ASSERT_FALSE(printed.isNull());
    SheetImage canvas(1000, 600, 0.5, dpi, false);
    view.SetSheetMode(1);
    CSheetRenderOptions options = view.GetSheetRenderOptions(&canvas.dc);
    options.currentPage = nullptr;
    CSheetRenderer(doc, options).DrawSheet(&canvas.dc);
    ASSERT_EQ(printed.size(), canvas.image.size());
    // The middle of the figure on each label (label centres at x 280 / 720, y 165 / 455 units).
    for (const int x : {140, 360})
        for (const int y : {82, 227}) {
            const QRgb got = printed.pixel(x, y), want = canvas.image.pixel(x, y);
            EXPECT_NE(want, qRgb(255, 255, 255)) << x << "," << y;
            EXPECT_NE(want, qRgb(40, 110, 220)) << x << "," << y; // blended, not opaque
            EXPECT_LE(std::abs(qRed(got) - qRed(want)), 12) << x << "," << y;
            EXPECT_LE(std::abs(qGreen(got) - qGreen(want)), 12) << x << "," << y;
            EXPECT_LE(std::abs(qBlue(got) - qBlue(want)), 12) << x << "," << y;
        }
}

// The same translucent label all over a sheet, printed through bands: the band bitmaps are
// reused from label to label, and the PDF still holds the label's picture once.
TEST(PrintJob, LabelsAlikePrintedThroughBandsAreOnePictureOfThePdf)
{
    ScopedTestFolders folders;
    CProfile::WriteProfileInt("Config", "PrintDirect", 0);
    QTemporaryDir dir;
    CQuorvi3Doc doc;
    // Labels of 80 x 50 mm: bands of some 2 MiB at 300 dpi.
    TranslucentLabels(doc, 2);
    CQuorvi3View view(&doc);
    view.OnInitialUpdate();
    view.SetPaperCheck(0);
    CQuorvi3View::SetPrintThreads(1);
    const QString pdf = dir.filePath(QStringLiteral("sheet.pdf"));
    CPrintInfo info;
    const int ok = PrintToPdf(view, doc, pdf, 300, info);
    CQuorvi3View::SetPrintThreads(0);
    ASSERT_EQ(ok, 1) << info.m_strError.toStdString();
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().count("/Subtype /Image"), 1);
}

// Pages of a PDF (its page objects).
int PdfPageCount(const QString& pdf)
{
    QFile file(pdf);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray data = file.readAll();
    int pages = 0;
    for (qsizetype at = data.indexOf("/Type /Page"); at >= 0;
         at = data.indexOf("/Type /Page", at + 1))
        if (data.mid(at + 11, 1) != "s")
            ++pages;
    return pages;
}

TEST(PrintJob, PrintPanelPrintsTheRecordsChosenInThePersonPanel)
{
    ScopedTestFolders folders;
    QTemporaryDir dir;
    CProfile::WriteProfileInt("Config", "PrintDirect", 1);
    CQuorvi3App app;
    for (int i = 0; i < 5; ++i)
        app.m_persons.Add(new CPersonRecord);
    auto doc = std::make_unique<CQuorvi3Doc>();
    SetFixedPaper(*doc, 1000, 600, {Block(1, 2, 400, 400, 80, 100, 40)}, 1);
    doc->SetPrintSettings(CPrintSettings(doc->GetPrintSettings())
                              .SetUseCardData(1)
                              .SetPersonPerLabel(1)
                              .SetMarkedOnly(1)
                              .SetGroupLabels(0));
    const QString pdf = dir.filePath(QStringLiteral("panel.pdf"));
    SetUpPdf(*app.GetPrinter(), pdf, *doc);
    // The PDF printer asks for its file each time.
    app.SetModalHook(pdfprint::ChoosePdfFile(pdf));
    auto frame = std::make_unique<CMainFrame>(doc.get());
    CQuorvi3View* view = frame->GetCanvasView();
    view->OnInitialUpdate();
    PrintLog log;
    doc->GetFrontPages()[0]->AddParts(new CProbeParts(&log));

    // Records 0, 2 and 3 chosen in the person selection panel.
    frame->OnCommand(ID_PANEL_SELECT_PERSON);
    auto* persons = dynamic_cast<CViewSelectPerson*>(frame->GetPanelView());
    ASSERT_NE(persons, nullptr);
    for (int row : {0, 2, 3})
        persons->Panel()->ToggleRow(row);

    int dialogs = 0;
    CQuorvi3View::SetDialogRunner([&](QDialog&) {
        ++dialogs;
        return int(QDialog::Accepted);
    });
    frame->OnCommand(ID_PANEL_PRINT);
    auto* panel = dynamic_cast<CViewPrint*>(frame->GetPanelView());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(QFile::exists(pdf), false); // showing the panel prints nothing
    view->SetPaperCheck(0);
    panel->findChild<QSpinBox*>(QStringLiteral("copies"))->setValue(2);
    auto* print = panel->findChild<QPushButton*>(QStringLiteral("printButton"));
    ASSERT_NE(print, nullptr);
    print->click();
    CQuorvi3View::SetDialogRunner(nullptr);
    EXPECT_EQ(dialogs, 0);
    // Three records on two labels a sheet: two sheets, twice.
    EXPECT_EQ(PdfPageCount(pdf), 4);
    // Each copy shows the chosen records and no other.
    auto count = [&](const std::string& entry) {
        int n = 0;
        for (std::size_t at = log.Entries().find(entry); at != std::string::npos;
             at = log.Entries().find(entry, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count("F0"), 2) << log.Entries();
    EXPECT_EQ(count("F2"), 2) << log.Entries();
    EXPECT_EQ(count("F3"), 2) << log.Entries();
    EXPECT_EQ(count("F1") + count("F4"), 0) << log.Entries();

    // All five records with a footer held in the file: three sheets, each numbered.
    app.m_persons.SetSelected(1, TRUE);
    app.m_persons.SetSelected(4, TRUE);
    doc->SetPrintSettings(
        CPrintSettings(doc->GetPrintSettings()).SetFooterPos(2).SetFooter("Page %n of %a"));
    log.Clear();
    QFile::remove(pdf);
    panel->findChild<QSpinBox*>(QStringLiteral("copies"))->setValue(1);
    print->click();
    EXPECT_EQ(PdfPageCount(pdf), 3);
    EXPECT_EQ(log.Entries().rfind("F0 F1 F2 F3 F4", 0), 0u) << log.Entries();
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(10000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    for (const char* footer : {"Page 1 of 3", "Page 2 of 3", "Page 3 of 3"})
        EXPECT_TRUE(printed.contains(QString::fromLatin1(footer))) << footer;
    frame.reset();
}

// Bold text in a face without a bold form (IPA Gothic), horizontal and vertical, saved and opened
// again, shows heavier strokes than the same text regular in every output: the label view, the
// sheet view, the printed bitmap bands and the PDF printed directly (vector outlines). The ink
// of the text is what a render has beyond that of the same card without it.
TEST(PrintJob, BoldTextOfAFaceWithoutBoldShowsInEveryOutput)
{
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        << "pdftoppm (poppler-utils) is needed";
    RegisterStorableClasses();
    // Ink of the label view, the sheet view, the bitmap print and the direct print, of the card
    // without text, with the regular and with the bold text.
    int inks[3][4] = {};
    for (int horizontal : {1, 0})
        for (int kind : {0, 1, 2}) {
            SCOPED_TRACE(horizontal ? "horizontal" : "vertical");
            ScopedTestFolders folders;
            QTemporaryDir dir;
            const QString path = dir.filePath(QStringLiteral("bold.3zk"));
            {
                CQuorvi3Doc doc;
                SetFixedPaper(doc, 1000, 600, {Block(1, 1, 800, 400, 100, 100)});
                auto* part = new CTxTextParts;
                part->Header().direction = WORD(horizontal);
                TextStyleRecord st;
                const std::string face = cp932::FromUtf8("ＭＳ ゴシック");
                std::memcpy(st.face, face.data(), face.size());
                st.unit = 0;
                st.size = 240;
                st.fillKind = 1;
                st.styleBits = kind == 2 ? TextStyleRecord::kBold : 0;
                const std::string text = cp932::FromUtf8("名刺印刷");
                ASSERT_TRUE(part->SetText(text, std::vector<BYTE>(text.size(), 0), {st}));
                part->SetBox(DRect{-350, -100, 350, 100});
                part->Expand();
                part->ComputeAdvances(static_cast<CDC*>(nullptr));
                part->Relayout(0);
                part->FitAcross(1);
                part->Compact();
                if (kind)
                    doc.GetFrontPages()[0]->AddParts(part);
                else
                    delete part;
                doc.SetPrintSettings(CPrintSettings(doc.GetPrintSettings()).SetUseCardData(0));
                ASSERT_TRUE(doc.OnSaveDocument(path));
            }
            CQuorvi3Doc doc;
            ASSERT_TRUE(doc.OnOpenDocument(path));
            CQuorvi3View view(&doc);
            view.OnInitialUpdate();
            view.SetPaperCheck(0);
            for (int sheet : {0, 1}) {
                view.SetSheetMode(sheet);
                SheetImage canvas(sheet ? 1000 : 800, sheet ? 600 : 400, 0.5);
                CSheetRenderOptions options = view.GetSheetRenderOptions(&canvas.dc);
                CSheetRenderer(doc, options).DrawSheet(&canvas.dc);
                inks[kind][sheet] = DarkPixels(canvas.image);
                KeepPictureToLookAt(canvas.image,
                                    QStringLiteral("bold%1_view%2.png").arg(kind).arg(sheet));
            }
            for (int direct : {0, 1}) {
                CProfile::WriteProfileInt("Config", "PrintDirect", direct);
                const QString pdf = dir.filePath(QStringLiteral("print%1.pdf").arg(direct));
                CPrintInfo info;
                ASSERT_EQ(PrintToPdf(view, doc, pdf, 127, info), 1)
                    << info.m_strError.toStdString();
                const QImage printed =
                    Rasterise(pdf, 127, dir.filePath(QStringLiteral("page%1").arg(direct)));
                ASSERT_FALSE(printed.isNull());
                inks[kind][2 + direct] = DarkPixels(printed);
                KeepPictureToLookAt(printed,
                                    QStringLiteral("bold%1_print%2.png").arg(kind).arg(direct));
            }
            if (kind < 2)
                continue;
            const char* ways[4] = {"label view", "sheet view", "bitmap print", "direct print"};
            for (int i = 0; i < 4; ++i) {
                const int regular = inks[1][i] - inks[0][i], heavy = inks[2][i] - inks[0][i];
                EXPECT_GT(regular, 500) << ways[i];
                EXPECT_GT(heavy, regular * 3 / 2) << ways[i] << ": " << regular << " regular";
            }
        }
}
