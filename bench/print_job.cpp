// The reference print job: 1,000 card records on 10-up 91 x 55 mm business cards on A4 (100
// sheets), each card with name, company, address and telephone frames, a picture and a
// translucent figure (and a running number, so that no two cards are alike), printed into a PDF
// file at 600 dpi, once drawn directly and once through bands.
//
//   print_job               both modes, each in a process of its own; a table of the figures
//   print_job direct|band   one mode in this process
//   print_job ... --out FILE     keep the PDF (default: a temporary file)
//   print_job ... --save FILE    also save the document (.3zk) with its records left out
//   print_job ... --canvas PNG   also draw the first sheet as the canvas shows it
//   print_job ... --threads N    print on N threads (default: one per core; 1 the loop alone)
//
// Figures: the wall time and the CPU time of the printing (the document is built before the
// clock starts) and the peak resident memory of the process. For profiling the printing alone
// (perf record, --threads); `make bench` times the job users run, `quorvi3 /pt` as a whole
// process on the peer's job (bench/compare-peer.sh).
#include "CPrintInfo.h"
#include "CQuorvi3Doc.h"
#include "CQuorvi3View.h"
#include "CSheetRenderer.h"

#include "carddata/CTxFrameParts.h"
#include "graphics/StorableClasses.h"
#include "model/CPersonDataList.h"
#include "model/CPersonRecord.h"
#include "model/CTxBackGround.h"
#include "model/CTxEditSite.h"
#include "model/CTxFigParts.h"
#include "model/CTxImageParts.h"
#include "model/CTxPage.h"
#include "model/PartAttributes.h"
#include "platform/CDC.h"
#include "platform/CFont.h"
#include "platform/Cp932.h"
#include "platform/Profile.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr int kRecords = 1000;

double Seconds(const timeval& t)
{
    return double(t.tv_sec) + double(t.tv_usec) / 1e6;
}

double CpuSeconds(const rusage& u)
{
    return Seconds(u.ru_utime) + Seconds(u.ru_stime);
}

CTxFrameParts* TextFrame(CTxPage* page, const DRect& box, const char* utf8)
{
    auto* frame = new CTxFrameParts(box);
    frame->m_strOwnText = cp932::FromQString(QString::fromUtf8(utf8));
    frame->m_style.sizeMode = FrameTextStyle::kFitFrame;
    page->AddParts(frame);
    return frame;
}

// The running number of the card being drawn, as the canvas site tells it.
class CCardNumber : public CTxFigParts {
public:
    CTxParts* Clone(int) override { return new CCardNumber(*this); }
    void Draw(CDC* dc, CTxEditSite* site) override
    {
        std::string text = "0";
        if (site)
            site->GetNumberText(dc->IsPrinting(), "1", "1", text);
        LOGFONT lf;
        lf.lfHeight = -30;
        std::strcpy(lf.lfFaceName, "IPAGothic");
        CFont font;
        font.CreateFontIndirect(&lf);
        CFont* old = dc->SelectObject(&font);
        dc->SetBkMode(TRANSPARENT);
        const DRect box = GetRect();
        dc->TextOut(int(box.left), int(box.top), "No." + text);
        dc->SelectObject(old);
    }
};

// The card: a 2 x 5 grid of 91 x 55 mm cards on A4, one design for every card, one record per
// card.
struct Job {
    QTemporaryDir dir;
    CQuorvi3Doc doc;
    CPersonDataList records;
    std::unique_ptr<CQuorvi3View> view;

    Job()
    {
        CPaperInfo& paper = doc.GetPaper();
        paper.m_nUnit = 2;
        paper.m_nSizeCode = 2;
        paper.m_dWidth = 2100;
        paper.m_dHeight = 2970;
        paper.SetLayoutKind(kPaperLayoutFixed);
        CPaperFixedBlock block;
        block.m_dWidth = 910;
        block.m_dHeight = 550;
        block.m_HorzPos = {140, 1050};
        block.m_VertPos = {110, 660, 1210, 1760, 2310};
        paper.m_Front.m_Blocks = {block};
        paper.m_Back.m_Blocks = {block};
        doc.m_bPagePerBlock = 1;
        doc.RebuildPages(FALSE);
        doc.SetPrintSettings(CPrintSettings(doc.GetPrintSettings())
                                 .SetUseCardData(1)
                                 .SetPersonPerLabel(1)
                                 .SetLabelsPerPerson(1)
                                 .SetMarkedOnly(1)
                                 .SetGroupLabels(1)
                                 .SetPrintSides(0)
                                 .SetNumberAdvances(1));
        CTxPage* page = doc.GetFrontPages()[0];

        auto* bg = new CTxBackGround;
        bg->SetArea(DRect{-455, -275, 455, 275});
        bg->GetPaintStyle().fillKind = 1;
        bg->GetPaintStyle().color = RGB(250, 248, 240);
        page->SetBackGround(bg);

        // A photograph-like picture of 480 x 360 pixels.
        QImage picture(480, 360, QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(
                    x, y, qRgb((x * 255 / 480 + y / 3) % 256, y * 255 / 360, (x * y / 300) % 256));
        const QString path = dir.filePath(QStringLiteral("photo.png"));
        picture.save(path);
        auto* image = new CTxImageParts;
        image->SetRect(DRect{200, -240, 430, -60});
        image->LoadFile(path);
        page->AddParts(image);

        // A translucent band behind the name.
        auto* band = new CTxFigParts;
        band->SetRect(DRect{-440, -200, 160, -90});
        band->SetKind(CTxFigParts::kRect);
        PaintStyle fill;
        fill.fillKind = 1;
        fill.color = RGB(40, 110, 220);
        LineStyle none;
        none.kind = 0;
        band->SetAttribute(kAttrPaintStyle, &fill, 0);
        band->SetAttribute(kAttrLineStyle, &none, 0);
        BlockEffectStyle effect;
        effect.transparency = 60;
        band->SetAttribute(kAttrBlockEffect, &effect, 0);
        page->AddParts(band);

        TextFrame(page, DRect{-420, -190, 140, -100}, "山田 太郎");
        TextFrame(page, DRect{-420, -60, 420, 10}, "株式会社 サンプル商事 営業部");
        TextFrame(page, DRect{-420, 40, 420, 110},
                  "〒100-0001 東京都千代田区千代田1-1-1 見本ビル5階");
        TextFrame(page, DRect{-420, 140, 420, 210}, "TEL 03-1234-5678  FAX 03-1234-5679");

        // The card's number: no two cards of the job are alike.
        auto* number = new CCardNumber;
        number->SetRect(DRect{240, 225, 430, 265});
        page->AddParts(number);

        for (int i = 0; i < kRecords; ++i) {
            auto record = std::make_unique<CPersonRecord>();
            const QString n = QString::number(i + 1);
            record->names[0][0] = cp932::FromQString(QStringLiteral("山田 太郎%1").arg(n));
            record->fields[1][0][0] =
                cp932::FromQString(QStringLiteral("株式会社 サンプル%1").arg(n));
            record->fields[1][0][2] =
                cp932::FromQString(QStringLiteral("東京都千代田区千代田1-%1").arg(n));
            record->fields[1][0][4] = "03-1234-" + std::to_string(1000 + i);
            records.Add(std::move(record));
        }
        records.SetSelected(-1, TRUE);

        view = std::make_unique<CQuorvi3View>(&doc);
        view->SetRecordStore(&records);
        view->OnInitialUpdate();
    }

    // Prints every sheet into the PDF file; false when the job failed.
    bool Print(const QString& file)
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        printer.setResolution(600);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setFullPage(true);
        printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        view->SetPaperCheck(0);
        CPrintInfo info;
        info.m_bDirect = 1;
        info.m_pPrinter = &printer;
        const bool ok = view->DoPrint(info) != 0;
        if (!ok)
            std::fprintf(stderr, "print failed: %s\n", info.m_strError.toLocal8Bit().constData());
        else if (info.m_nPagesPrinted != kRecords / 10)
            std::fprintf(stderr, "unexpected page count %d\n", info.m_nPagesPrinted);
        return ok && info.m_nPagesPrinted == kRecords / 10;
    }
};

struct Figures {
    double wall = 0, cpu = 0;
    long peakKiB = 0;
};

// The first sheet as the canvas shows it, at 100 dpi, into a PNG file (to set beside the PDF).
void SaveCanvas(Job& job, const QString& png)
{
    const DPoint sheet = job.doc.GetLabelSize();
    const double scale = 100.0 / 254.0;
    QImage image(int(sheet.x * scale + 0.5), int(sheet.y * scale + 0.5), QImage::Format_RGB32);
    image.fill(Qt::white);
    CDC dc;
    dc.AttachImage(&image, 100);
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowExt(int(sheet.x), int(sheet.y));
    dc.SetViewportExt(image.width(), image.height());
    dc.SetWindowOrg(int(-sheet.x / 2), int(-sheet.y / 2));
    job.view->SetSheetMode(1);
    CSheetRenderOptions options = job.view->GetSheetRenderOptions(&dc);
    options.currentPage = nullptr;
    CSheetRenderer(job.doc, options).DrawSheet(&dc);
    job.view->SetSheetMode(0);
    image.save(png);
}

int RunOne(const char* mode, const QString& out, const QString& save, const QString& canvas)
{
    QTemporaryDir settings;
    CProfile::SetFileName(settings.filePath(QStringLiteral("settings.ini")));
    CProfile::WriteProfileInt("Config", "PrintDirect", std::strcmp(mode, "direct") == 0 ? 1 : 0);
    Job job;
    if (!save.isEmpty() && !job.doc.OnSaveDocument(save))
        std::fprintf(stderr, "could not save %s\n", save.toLocal8Bit().constData());
    if (!canvas.isEmpty())
        SaveCanvas(job, canvas);
    const QString file = out.isEmpty() ? settings.filePath(QStringLiteral("job.pdf")) : out;
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    QElapsedTimer clock;
    clock.start();
    const bool ok = job.Print(file);
    const double wall = clock.nsecsElapsed() / 1e9;
    getrusage(RUSAGE_SELF, &after);
    std::printf("%-6s wall %.2f s  cpu %.2f s  peak %.1f MiB  pdf %.1f MiB%s\n", mode, wall,
                CpuSeconds(after) - CpuSeconds(before), after.ru_maxrss / 1024.0,
                QFileInfo(file).size() / 1048576.0, ok ? "" : "  FAILED");
    std::fflush(stdout);
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    const char* mode = nullptr;
    QString out, save, canvas;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--out") && i + 1 < argc)
            out = QString::fromLocal8Bit(argv[++i]);
        else if (!std::strcmp(argv[i], "--save") && i + 1 < argc)
            save = QString::fromLocal8Bit(argv[++i]);
        else if (!std::strcmp(argv[i], "--canvas") && i + 1 < argc)
            canvas = QString::fromLocal8Bit(argv[++i]);
        else if (!std::strcmp(argv[i], "--threads") && i + 1 < argc)
            CQuorvi3View::SetPrintThreads(std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "direct") || !std::strcmp(argv[i], "band"))
            mode = argv[i];
    }
    if (!mode) {
        // Each mode in a child process of its own, so that each has its own peak memory.
        int failures = 0;
        for (const char* m : {"direct", "band"}) {
            const pid_t child = fork();
            if (child == 0) {
                execl("/proc/self/exe", argv[0], m, static_cast<char*>(nullptr));
                _exit(127);
            }
            int status = 0;
            rusage usage{};
            if (child < 0 || wait4(child, &status, 0, &usage) < 0 || !WIFEXITED(status) ||
                WEXITSTATUS(status) != 0)
                ++failures;
        }
        return failures ? 1 : 0;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RegisterStorableClasses();
    return RunOne(mode, out, save, canvas);
}
