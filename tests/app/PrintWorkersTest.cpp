// Printing a job into a PDF on several threads: the pages come out as the loop on one thread
// prints them (records, sides, copies, numbering, translucent and banded drawing), a cancel
// stops every worker at once, and a job that fails or is cancelled leaves no PDF behind.
#include "CMainFrame.h"
#include "CPrintInfo.h"
#include "CQuorvi3App.h"
#include "CViewCanvasSite.h"
#include "CWaitDialog.h"
#include "MergedJobSupport.h"
#include "SheetTestSupport.h"

#include "TestFolders.h"
#include "carddata/CTxFrameParts.h"
#include "graphics/CUserException.h"
#include "model/CPersonDataList.h"
#include "model/CPersonRecord.h"
#include "model/CTxBlockEffectFrame.h"
#include "model/PartAttributes.h"
#include "platform/Cp932.h"
#include "platform/Profile.h"
#include "res/StringTable.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QMouseEvent>
#include <QPrinter>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <vector>

using namespace sheettest;

namespace {

// Marks drawn on printed pages, by every worker, since the start of the program.
std::atomic<int> g_marksDrawn{0};

// A mark that shows what the printing view tells the label: the record as a bar of its length,
// the running number as a second bar, the side by its colour, and the record in bold text and in
// cells as a code draws them. It can break the job off at a given running number.
class CRecordMark : public CTxFigParts {
public:
    explicit CRecordMark(int failAt = -1) : m_failAt(failAt) { SetRect(DRect{-180, -95, 180, 95}); }
    CTxParts* Clone(int) override { return new CRecordMark(*this); }
    void Draw(CDC* dc, CTxEditSite* site) override
    {
        if (!dc->IsPrinting())
            return;
        ++g_marksDrawn;
        CQuorvi3View* view = static_cast<CViewCanvasSite*>(site)->GetCanvasView();
        const int number = view->GetDrawCounters(1).number;
        if (number == m_failAt)
            throw CUserException();
        const int record =
            view->GetRecordIndexForLabel(view->GetSheetNumber(1), view->GetDrawCounters(1).label);
        const COLORREF colour = view->IsFrontSide() ? RGB(200, 40, 40) : RGB(40, 40, 200);
        const RECT bar{-170, -70, -170 + 10 * (record + 1), -10};
        dc->FillSolidRect(&bar, colour);
        const RECT count{-170, 10, -170 + 5 * (number + 1), 70};
        dc->FillSolidRect(&count, RGB(20, 140, 60));
        // Bold without a bold face (outlines, which a PDF holds once) and the record's bits.
        CFont font;
        LOGFONT lf{};
        lf.lfHeight = -20;
        lf.lfWeight = FW_BOLD;
        lf.lfCharSet = SHIFTJIS_CHARSET;
        std::strcpy(lf.lfFaceName, "IPAGothic");
        font.CreateFontIndirect(&lf);
        CFont* old = dc->SelectObject(&font);
        dc->SetBkMode(TRANSPARENT);
        dc->SetTextColor(RGB(120, 0, 60));
        const std::string text = cp932::FromUtf8("名刺") + std::to_string(record);
        dc->TextOut(20, -90, text.c_str(), int(text.size()));
        dc->SelectObject(old);
        std::vector<RECT> cells;
        for (int bit = 0; bit < 6; ++bit)
            if ((record >> bit) & 1)
                cells.push_back(RECT{20 + 12 * bit, 75, 30 + 12 * bit, 85});
        cells.push_back(RECT{20, 85, 92, 93});
        dc->FillSolidRects(cells, RGB(0, 0, 0));
    }

private:
    int m_failAt;
};

// The merged job on both sides, its labels numbered: a background, a translucent figure and the
// mark on both sides.
struct MarkedJob : MergedJob {
    MarkedJob(int records, int direct, int failAt = -1) : MergedJob(records, direct)
    {
        doc.SetPrintSettings(
            CPrintSettings(doc.GetPrintSettings()).SetPrintSides(2).SetNumberAdvances(1));
        for (CTxPage* page : {Front(), Back()}) {
            SolidBackground(page, DRect{-200, -100, 200, 100}, RGB(250, 240, 200));
            CTxFigParts* band = Figure(page, CTxFigParts::kEllipse, DRect{-150, -90, 190, 90},
                                       RGB(30, 90, 220), kBlack);
            BlockEffectStyle effect;
            effect.transparency = 50;
            band->SetAttribute(kAttrBlockEffect, &effect, 0);
            page->AddParts(new CRecordMark(failAt));
        }
    }
};

} // namespace

TEST(PrintWorkers, PagesAreThoseOfTheLoopOnOneThread)
{
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        << "pdftoppm (poppler-utils) is needed";
    // 25 records on both sides of 10 labels, twice: 12 pages, numbers running over the copies.
    for (const int direct : {0, 1}) {
        SCOPED_TRACE(direct ? "direct" : "bitmap");
        MarkedJob job(25, direct);
        job.doc.SetPrintSettings(CPrintSettings(job.doc.GetPrintSettings()).SetNumberOverCopies(1));
        CPrintInfo one, many;
        ASSERT_EQ(job.Print(QStringLiteral("one"), one, 2, 1), 1) << one.m_strError.toStdString();
        ASSERT_EQ(job.Print(QStringLiteral("many"), many, 2, 4), 1)
            << many.m_strError.toStdString();
        EXPECT_EQ(one.m_nPagesPrinted, 12);
        EXPECT_EQ(many.m_nPagesPrinted, 12);
        const std::vector<QImage> a = pdfprint::RasterisePages(job.Pdf(QStringLiteral("one")), 48);
        const std::vector<QImage> b = pdfprint::RasterisePages(job.Pdf(QStringLiteral("many")), 48);
        ASSERT_EQ(a.size(), 12u);
        ASSERT_EQ(b.size(), a.size());
        for (std::size_t i = 0; i < a.size(); ++i)
            EXPECT_TRUE(a[i] == b[i]) << "page " << i + 1;
        // Printed directly, the bold glyphs of the 100 labels are in the file once each (名, 刺
        // and digits), however many threads drew them.
        QFile pdf(job.Pdf(QStringLiteral("many")));
        ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
        const qsizetype forms = pdf.readAll().count("/Subtype /Form");
        if (direct)
            EXPECT_TRUE(forms >= 2 && forms <= 12) << forms;
        else
            EXPECT_EQ(forms, 0);
        // The pages differ from one another (records, sides and numbers reach the drawing).
        EXPECT_FALSE(a[0] == a[2]);
        EXPECT_FALSE(a[0] == a[1]);
        EXPECT_FALSE(a[0] == a[6]);
        EXPECT_FALSE(CTxBlockEffectFrame::IsPrintJobRunning());
    }
}

TEST(PrintWorkers, FramesFittedToTheirBoxPrintAsOnOneThread)
{
    // An address too long for its frame is narrowed to fit on every card. The fit stores the
    // narrowed spacing in the frame; a card must not start from the spacing the card drawn
    // before it left there, or the first card of every worker's run prints differently.
    for (const int direct : {0, 1}) {
        SCOPED_TRACE(direct ? "direct" : "bitmap");
        MergedJob job(30, direct);
        auto* frame = new CTxFrameParts(DRect{-190, -60, 190, 60});
        frame->m_strOwnText = cp932::FromQString(
            QStringLiteral("〒100-0001 東京都千代田区千代田1-1-1 見本ビル5階 受付"));
        frame->m_style.sizeMode = FrameTextStyle::kFitFrame;
        frame->m_style.charSpacing = 40;
        job.Front()->AddParts(frame);
        const FrameTextStyle before = frame->m_style;
        CPrintInfo one, many;
        ASSERT_EQ(job.Print(QStringLiteral("one"), one, 1, 1), 1) << one.m_strError.toStdString();
        // Printing leaves the document's frame as it was.
        EXPECT_EQ(frame->m_style.charSpacing, before.charSpacing);
        EXPECT_EQ(frame->m_style.fontSize, before.fontSize);
        EXPECT_EQ(frame->m_style.widthPercent, before.widthPercent);
        ASSERT_EQ(job.Print(QStringLiteral("many"), many, 1, 3), 1)
            << many.m_strError.toStdString();
        const std::vector<QImage> a = pdfprint::RasterisePages(job.Pdf(QStringLiteral("one")), 150);
        const std::vector<QImage> b =
            pdfprint::RasterisePages(job.Pdf(QStringLiteral("many")), 150);
        ASSERT_GE(a.size(), 3u);
        ASSERT_EQ(b.size(), a.size());
        for (std::size_t i = 0; i < a.size(); ++i)
            EXPECT_TRUE(a[i] == b[i]) << "page " << i + 1;
    }
}

TEST(PrintWorkers, EveryLabelPrintedThroughBandsShowsItsOwnRecord)
{
    // Bands are drawn into bitmaps reused from label to label: each label of the first sheet
    // still shows its own record, a bar 10 units longer for each record (0..9), however many
    // threads print.
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        << "pdftoppm (poppler-utils) is needed";
    for (const int threads : {1, 4}) {
        SCOPED_TRACE(threads);
        MarkedJob job(25, 0);
        CPrintInfo info;
        ASSERT_EQ(job.Print(QStringLiteral("job"), info, 1, threads), 1)
            << info.m_strError.toStdString();
        const QImage first = pdfprint::Rasterise(job.Pdf(QStringLiteral("job")), 96,
                                                 job.dir.filePath(QStringLiteral("first")));
        ASSERT_FALSE(first.isNull());
        const double px = 96.0 / 254.0; // pixels a design unit
        std::vector<int> bars;
        for (int row = 0; row < 5; ++row) {
            for (int column = 0; column < 2; ++column) {
                // The label's centre, and the row through its record bar (40 units above it).
                const double cx = 100 + column * 420 + 200, cy = 50 + row * 220 + 100;
                const int y = int((cy - 40) * px);
                int red = 0;
                for (int x = int((cx - 200) * px); x < int((cx + 200) * px); ++x) {
                    const QRgb c = first.pixel(x, y);
                    red += qRed(c) > 150 && qGreen(c) < 110 && qBlue(c) < 110;
                }
                bars.push_back(red);
            }
        }
        std::sort(bars.begin(), bars.end());
        for (std::size_t i = 0; i < bars.size(); ++i)
            EXPECT_NEAR(bars[i], 10 * (int(i) + 1) * px, 2.0) << "record " << i;
    }
}

TEST(PrintWorkers, FailedPageEndsTheJobAndLeavesNoFile)
{
    // The label numbered 43 is on the fifth page: the job fails, the PDF is not there, and a
    // PDF the same name had before is kept as it was.
    MarkedJob job(25, 0, 43);
    QFile old(job.Pdf(QStringLiteral("job")));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    CPrintInfo info;
    EXPECT_EQ(job.Print(QStringLiteral("job"), info, 1, 4), 0);
    EXPECT_EQ(info.m_strError, ResString(42190));
    EXPECT_FALSE(info.m_bCancelled);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old"));
}

TEST(PrintWorkers, CancelStopsEveryWorkerAtOnce)
{
    // 3000 records: 600 pages of 10 labels in runs of 50, four workers. The job is cancelled
    // once 17 pages are done, and each worker then ends the page it is drawing: at most a few
    // pages each are drawn after the cancel. Going on, they would draw the rest of their runs,
    // some 180 pages. Labels are counted, not timed, so a busy machine changes nothing.
    MarkedJob job(3000, 0);
    CPrintInfo info;
    int cancels = 0, total = 0, drawnAtCancel = 0;
    info.m_progress = [&](int done, int all) {
        total = all;
        if (done < 17)
            return true;
        ++cancels;
        drawnAtCancel = g_marksDrawn;
        return false;
    };
    EXPECT_EQ(job.Print(QStringLiteral("job"), info, 1, 4), 0);
    const int labelsAfterCancel = g_marksDrawn - drawnAtCancel;
    constexpr int kWorkers = 4, kLabelsOnAPage = 10;
    EXPECT_GE(drawnAtCancel, 17 * kLabelsOnAPage);
    EXPECT_LE(labelsAfterCancel, 3 * kWorkers * kLabelsOnAPage)
        << drawnAtCancel << " labels were drawn before the cancel";
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(total, 600);
    EXPECT_TRUE(info.m_bCancelled);
    EXPECT_TRUE(info.m_strError.isEmpty());
    EXPECT_FALSE(QFile::exists(job.Pdf(QStringLiteral("job"))));
}

TEST(PrintWorkers, WaitDialogShowsTheSheetsAndItsCancelEndsTheJob)
{
    // Printed from the window: the wait dialog counts the sheets, and a click on its cancel
    // button ends the job with no file written.
    ScopedTestFolders folders;
    QTemporaryDir dir;
    CProfile::WriteProfileInt("Config", "PrintDirect", 0);
    CQuorvi3App app;
    for (int i = 0; i < 300; ++i)
        app.m_persons.Add(new CPersonRecord);
    app.m_persons.SetSelected(-1, TRUE);
    auto doc = std::make_unique<CQuorvi3Doc>();
    SetFixedPaper(*doc, 1000, 1200, {Block(5, 2, 400, 200, 100, 50, 20)}, 1);
    doc->SetPrintSettings(CPrintSettings(doc->GetPrintSettings())
                              .SetUseCardData(1)
                              .SetPersonPerLabel(1)
                              .SetMarkedOnly(0)
                              .SetGroupLabels(0));
    Figure(doc->GetFrontPages()[0], CTxFigParts::kEllipse, DRect{-150, -90, 190, 90},
           RGB(30, 90, 220), kBlack);
    const QString pdf = dir.filePath(QStringLiteral("window.pdf"));
    QPrinter& printer = *app.GetPrinter();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setResolution(96);
    auto frame = std::make_unique<CMainFrame>(doc.get());
    frame->resize(1024, 700);
    frame->show();
    CQuorvi3View* view = frame->GetCanvasView();
    view->OnInitialUpdate();
    view->SetPaperCheck(0);
    CQuorvi3View::SetPrintThreads(4);

    QString shown;
    bool clicked = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* wait = frame->findChild<CWaitDialog*>();
        if (!wait || clicked || !wait->ShownText().contains(QStringLiteral(" / ")))
            return;
        shown = wait->ShownText();
        auto* cancel = wait->findChild<QPushButton*>(QStringLiteral("cancel"));
        ASSERT_NE(cancel, nullptr);
        const QPointF at(cancel->rect().center());
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(type, at, cancel->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
            QCoreApplication::sendEvent(cancel, &e);
        }
        clicked = true;
    });
    poll.start(5);
    // The PDF printer asks for its file first.
    app.SetModalHook([&](QDialog& d) {
        auto* dialog = dynamic_cast<QFileDialog*>(&d);
        EXPECT_NE(dialog, nullptr);
        if (!dialog)
            return int(QDialog::Rejected);
        dialog->selectFile(pdf);
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(view->OnFilePrint(), 0);
    poll.stop();
    CQuorvi3View::SetPrintThreads(0);
    EXPECT_TRUE(clicked);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("印刷しています"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral(" / 30 枚"))) << shown.toStdString();
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_EQ(frame->findChild<CWaitDialog*>(), nullptr);
    frame.reset();
}
