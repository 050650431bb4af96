// Field merge: a 10-up sheet of a business card with six frames bound to the card records (name,
// company, title, address, telephone, e-mail), merged with 1,000 records and printed at 400 dpi,
// each label rendered in bands; and the same sheet on the screen at 100 %.
#include "CQuorvi3Doc.h"
#include "CSheetRenderer.h"

#include "carddata/CTxFrameParts.h"
#include "graphics/SjisString.h"
#include "model/CPersonDataList.h"
#include "model/CTxPage.h"
#include "platform/CDC.h"
#include "platform/Cp932.h"

#include <QImage>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <memory>
#include <string>

namespace {

// With ten labels to a sheet, 1000 records fill sheets 0 to 99 exactly.
constexpr int kRecords = 1000;
constexpr int kLabels = 10;

// Owns the document and the records that DrawSheet lends to the renderer, so both stay alive for
// as long as sheets are drawn.
struct MergedCard {
    MergedCard()
    {
        CPaperInfo& paper = doc.GetPaper();
        // Lengths here are in tenths of a millimetre: 2100 x 2970 is A4 and a block of 910 x 550
        // is a 91 x 55 mm card.
        paper.m_nUnit = 2;
        paper.m_dWidth = 2100;
        paper.m_dHeight = 2970;
        paper.SetLayoutKind(kPaperLayoutFixed);
        CPaperFixedBlock block;
        block.m_dWidth = 910;
        block.m_dHeight = 550;
        // Two columns by five rows give the ten labels of kLabels. The cards touch: 140 + 910 =
        // 1050, and the second column ends at 1960, leaving 140 on the right as on the left. The
        // last row ends at 2310 + 550 = 2860, leaving 110 below.
        block.m_HorzPos = {140, 1050};
        block.m_VertPos = {110, 660, 1210, 1760, 2310};
        paper.m_Front.m_Blocks = {block};
        doc.m_bPagePerBlock = 1;
        doc.SetPrintSettings(CPrintSettings(doc.GetPrintSettings()).SetUseCardData(1));
        // The pages are rebuilt once layout and settings are complete, and the front page is
        // fetched only after that.
        doc.RebuildPages(FALSE);
        CTxPage* page = doc.GetFrontPages()[0];
        // Boxes are measured from the card's centre, so they must stay within -455 to 455 across
        // and -275 to 275 down. The field numbers of group 5 match the last index of fields[1][0]
        // filled below: 0, 4, 6, 8 and 11.
        const struct {
            int group, field;
            DRect box;
        } frames[] = {
            {1, 0, DRect{-400, -120, 150, 10}},   {5, 0, DRect{-400, -250, 400, -170}},
            {5, 4, DRect{-400, -165, 150, -125}}, {5, 6, DRect{-400, 60, 400, 130}},
            {5, 8, DRect{-400, 140, 400, 190}},   {5, 11, DRect{-400, 195, 400, 245}},
        };
        for (const auto& f : frames) {
            auto* frame = new CTxFrameParts(f.box);
            frame->m_nGroup = f.group;
            frame->m_nField = f.field;
            frame->m_style.nameAuto = 1;
            frame->m_style.halfToFull = 1;
            page->AddParts(frame);
        }
        const char* family[] = {"山田", "佐藤", "鈴木", "高橋", "勅使河原"};
        const char* given[] = {"太郎", "花子", "一", "美代子", "龍之介"};
        for (int i = 0; i < kRecords; ++i) {
            auto r = std::make_unique<CPersonRecord>();
            // The two remainders run through 25 different names of varying length before
            // repeating; record 7 takes family[2] and given[1].
            r->names[0][0] =
                cp932::FromUtf8(std::string(family[i % 5]) + "　" + given[(i / 5) % 5]);
            r->fields[1][0][0] = cp932::FromUtf8("株式会社クオルヴィ商事");
            r->fields[1][0][4] = cp932::FromUtf8(i % 2 ? "営業部長" : "主任");
            r->fields[1][0][6] = cp932::FromUtf8("東京都港区芝" + std::to_string(i % 9 + 1) +
                                                 "丁目" + std::to_string(i % 30 + 1) + "番地");
            // Widening works on the CP932 bytes, so it follows the conversion. Record 10 has the
            // numbers 2 and 11, which become full-width digits.
            SjisToFullWidth(r->fields[1][0][6]);
            r->fields[1][0][8] = "TEL:03-5555-" + std::to_string(1000 + i);
            r->fields[1][0][11] = "user" + std::to_string(i) + "@example.jp";
            records.Add(std::move(r));
        }
    }
    void DrawSheet(QImage& image, int dpi, bool printing, int sheet)
    {
        CDC dc;
        dc.AttachImage(&image, dpi);
        dc.m_bPrinting = printing;
        // The mode goes first, since GDI ignores extents set in a mode with a fixed scale. 254
        // units then span one inch, or dpi pixels, so a unit is 0.1 mm at either resolution, with
        // the origin at the image's centre.
        dc.SetMapMode(MM_ANISOTROPIC);
        dc.SetWindowExt(254, 254);
        dc.SetViewportExt(dpi, dpi);
        dc.SetViewportOrg(image.width() / 2, image.height() / 2);
        CSheetRenderOptions options;
        options.sheet = 1;
        options.currentPage = doc.GetFrontPages()[0];
        options.currentLabel = -1;
        options.records = &records;
        options.sheetNumber = sheet;
        CSheetRenderer(doc, options).DrawSheet(&dc);
    }
    CQuorvi3Doc doc;
    CPersonDataList records;
};

// Linux reports ru_maxrss in kilobytes. It is the peak of the whole process so far and never
// falls, so a benchmark run earlier in the same process can set the figure.
double PeakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// All 1,000 records: 100 printed sheets, every label rendered in bands at 400 dpi.
void BM_MergeThousandRecordsPrintedAt400(benchmark::State& state)
{
    MergedCard card;
    QImage page(3307, 4677, QImage::Format_RGB32); // A4 at 400 dpi, the printer's page
    for (auto _ : state) {
        for (int sheet = 0; sheet < kRecords / kLabels; ++sheet) {
            // The one page image is used for all sheets, so the previous sheet has to be wiped
            // first.
            page.fill(Qt::white);
            card.DrawSheet(page, 400, true, sheet);
            benchmark::DoNotOptimize(page.constBits());
        }
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
    state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_MergeThousandRecordsPrintedAt400)->Unit(benchmark::kMillisecond)->Iterations(1);

// One merged sheet on the screen at 100 %.
void BM_MergeSheetOnScreen(benchmark::State& state)
{
    MergedCard card;
    // A4 at 96 dpi: 793.7 x 1122.5, rounded up.
    QImage image(794, 1123, QImage::Format_RGB32);
    int sheet = 0;
    for (auto _ : state) {
        image.fill(Qt::white);
        card.DrawSheet(image, 96, false, sheet);
        // Wraps from 99 to 0, so the sheet number stays within the records however many passes are
        // run.
        sheet = (sheet + 1) % (kRecords / kLabels);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetItemsProcessed(state.iterations() * kLabels);
    state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_MergeSheetOnScreen)->Unit(benchmark::kMillisecond);

} // namespace
