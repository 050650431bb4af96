// Printing a card document read from arbitrary bytes, with a small store of card records of
// which some are marked: the job's page count (by which the print panel's button, the print
// switches and the print workers size a job), the refusal of a job of more pages than any real
// one, the print loop run ahead without drawing (PlanPrintedPages, as the print workers plan a
// job) and the first and last pages of the plan drawn on a printer page (a memory DC), the card
// records and numbers coming from the view's canvas site as they do when printing. Every input
// must end in a refused document, a refused job or pages drawn, in a time that does not grow
// with the counts the file holds, and the plan must hold the pages the job counts.
//
// The last byte of an input, which no card reads (the end of a card file is reserved), sets up
// the job: the sides (bits 0-1: front, back, both), all fronts first (bit 2), the back first
// (bit 3), direct printing (bit 4), the labels chosen (bits 5-6: all, every other one, the last
// one, none) and two copies (bit 7).
//
// With the environment variable QUORVI_PRINT_SEEDS set to a folder, the first run writes seed
// cards there (cards merging card records on each kind of sheet, with several job set-ups, and
// the cards whose counts once hung printing) and exits; the cards of fuzz/corpus/document serve
// as seeds as well.
#include "FuzzSupport.h"

#include "app/CPrintInfo.h"
#include "app/CQuorvi3Doc.h"
#include "app/CQuorvi3View.h"
#include "carddata/CQRmakerPro.h"
#include "carddata/CTxFrameParts.h"
#include "carddata/CTxNumberingParts.h"
#include "graphics/CArchive.h"
#include "graphics/CException.h"
#include "graphics/StorableClasses.h"
#include "model/CPersonDataList.h"
#include "model/CPersonRecord.h"
#include "model/CTxFigParts.h"
#include "model/CTxPage.h"
#include "platform/CDC.h"
#include "platform/Cp932.h"
#include "platform/Profile.h"
#include "text/CTxStampParts.h"

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

namespace {

using namespace fuzzsupport;

// Seven persons with a name, a company and a telephone number; four marked for printing.
CPersonDataList& Persons()
{
    static CPersonDataList store = [] {
        CPersonDataList s;
        const char* const names[] = {"山田 太郎", "佐藤 花子", "Smith",    "鈴木 一郎",
                                     "高橋",      "田中 実",   "伊藤 美紀"};
        for (const char* name : names) {
            auto* record = new CPersonRecord;
            record->names[0][0] = cp932::FromUtf8(name);
            record->fields[1][0][0] = cp932::FromUtf8("株式会社カルセトニア");
            record->fields[1][0][8] = "03-1234-5678";
            s.Add(record);
        }
        for (const int marked : {0, 2, 3, 6})
            s.SetSelected(marked, TRUE);
        return s;
    }();
    return store;
}

CPaperInfo SeedPaper(int kind)
{
    CPaperInfo p;
    p.m_nUnit = 2;
    p.m_dWidth = 2100;
    p.m_dHeight = 2970;
    p.m_nLayoutKind = kind;
    if (kind == kPaperLayoutFixed) {
        CPaperFixedBlock b;
        b.m_dWidth = 910;
        b.m_dHeight = 550;
        b.m_HorzPos = {140, 1050};
        b.m_VertPos = {110, 660, 1210, 1760, 2310};
        p.m_Front.m_Blocks.push_back(b);
    } else if (kind == kPaperLayoutFree) {
        for (int i = 0; i < 3; ++i) {
            CPaperFreeLabel l;
            l.m_dWidth = 900;
            l.m_dHeight = 500;
            l.m_dX = 100;
            l.m_dY = 100 + 700.0 * i;
            p.m_Front.m_Labels.push_back(l);
        }
    }
    p.MakeMirroredBack(1);
    return p;
}

// A face of a card merging card records: a figure, the person's name and company, a running
// number and a seal stamp.
void FillCard(CTxPage* page)
{
    auto* figure = new CTxFigParts;
    figure->SetRect(DRect{-440, -260, 440, 260});
    page->AddParts(figure);
    for (const int field : {0, 1}) {
        auto* frame = new CTxFrameParts(DRect{-400, -220 + 90.0 * field, 200, -150 + 90.0 * field});
        frame->m_nGroup = field == 0 ? 1 : 5; // the Japanese name, the company's first line
        frame->m_nField = 0;
        page->AddParts(frame);
    }
    auto* number = new CTxNumberingParts;
    number->SetRect(DRect{220, -220, 420, -150});
    page->AddParts(number);
    QImage scratch(8, 8, QImage::Format_RGB32);
    CDC measure;
    measure.AttachImage(&scratch);
    auto* seal = new CTxStampParts;
    seal->Record().SetText(cp932::FromUtf8("山田"));
    seal->Record().SetFace(cp932::FromUtf8("ＭＳ 明朝"));
    seal->Record().size = 140;
    seal->SetRect(DRect{260, 60, 380, 180});
    seal->SetTextBoxSize(DPoint{120, 120});
    seal->Relayout(&measure, nullptr, 1);
    page->AddParts(seal);
}

void WriteSeed(CQuorvi3Doc& doc, const QString& path, std::uint8_t setup)
{
    QByteArray out;
    CArchive ar(&out, CArchive::store);
    ar.m_pDocument = &doc;
    doc.Serialize(ar);
    ar.Close();
    // The last of the reserved bytes sets up the job.
    out[out.size() - 1] = char(setup);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(out);
}

void WriteSeeds(const QString& folder)
{
    QDir().mkpath(folder);
    struct Seed {
        const char* name;
        int kind, perBlock, personPerLabel, labelsPerRecord, numbering;
        std::uint8_t setup;
    } seeds[] = {
        {"card-0", kPaperLayoutFixed, 0, 1, 1, 1, 0x00},
        {"card-1", kPaperLayoutFixed, 1, 0, 10, 0, 0x06},
        {"card-2", kPaperLayoutFixed, 1, 1, 3, 1, 0xAA},
        {"card-3", kPaperLayoutFree, 0, 1, 2, 1, 0x31},
        {"card-4", kPaperLayoutFree, 0, 0, 3, 0, 0x52},
        {"card-5", 0, 1, 1, 3, 1, 0x9E},
        {"card-6", kPaperLayoutFixed, 0, 1, 1, 0, 0x60},
        // 65535 labels a person, both sides: the page count walked label by label for every
        // page planned; now refused as damaged.
        {"labels-per-person-65535-hung-printing", kPaperLayoutFixed, 1, 1, 0xFFFF, 1, 0x02},
        // 10000 labels a person on the last label, two copies: 80,000 pages; now refused.
        {"job-of-80000-pages", kPaperLayoutFixed, 1, 1, 10000, 1, 0xC0},
    };
    for (const Seed& s : seeds) {
        CQuorvi3Doc doc;
        doc.m_paper.Copy(SeedPaper(s.kind));
        doc.m_bPagePerBlock = s.perBlock;
        doc.RebuildPages(FALSE);
        FillCard(doc.m_frontPages[0]);
        FillCard(doc.m_backPages[0]);
        doc.SetPrintSettings(CPrintSettings(doc.GetPrintSettings())
                                 .SetUseCardData(1)
                                 .SetPersonPerLabel(s.personPerLabel)
                                 .SetLabelsPerPerson(WORD(s.labelsPerRecord))
                                 .SetNumberAdvances(s.numbering)
                                 .SetCountSkippedLabels(s.numbering && (s.setup & 0x20))
                                 .SetHeaderPos(2)
                                 .SetHeader("%n / %a"));
        WriteSeed(doc, QStringLiteral("%1/%2.3zk").arg(folder, QString::fromLatin1(s.name)),
                  s.setup);
    }
}

// Direct printing or printing through bitmaps, as the settings file says.
void SetPrintDirect(int direct)
{
    static int current = -1;
    if (direct != current)
        CProfile::WriteProfileInt("Config", "PrintDirect", direct);
    current = direct;
}

// The labels chosen for printing: all (no selection), every other one, the last one, none.
void ChooseLabels(CQuorvi3Doc& doc, int choice)
{
    if (choice == 0)
        return;
    const std::size_t labels = std::size_t(std::max(1, doc.m_paper.GetLabelCount()));
    std::vector<UINT> selection(labels, 0);
    for (std::size_t i = 0; i < labels; ++i)
        selection[i] = choice == 1 ? UINT(i % 2 == 0) : choice == 2 ? UINT(i + 1 == labels) : 0;
    doc.SetPrintSelection(selection, 1);
}

// A planned page drawn as the print loop draws it, on a memory DC in place of the printer's.
void DrawPlannedPage(CQuorvi3View& view, CDC& dc, const CQuorvi3View::PrintedPage& page, int copies)
{
    view.GetDrawCounters(1) = page.counters;
    view.SetPrintCopies(page.copiesLeft, copies);
    view.SetPrintMapping(&dc);
    const int saved = dc.SaveDC();
    try {
        view.OnDraw(&dc);
    } catch (const std::exception&) {
        // The print loop abandons the job (a bitmap or a code that cannot be made).
    }
    dc.RestoreDC(saved);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The view is a widget.
    static QApplication app(*argc, *argv);
    static CQRmakerPro qrControl;
    CQRmakerPro::SetAppControl(&qrControl);
    RegisterStorableClasses();
    // The settings of the run (direct printing) in a file of its own.
    CProfile::SetFileName(
        ScratchDir("quorvi-print-fuzz")->filePath(QStringLiteral("settings.ini")));
    WriteSeedsIfAsked("QUORVI_PRINT_SEEDS", WriteSeeds);
    (void)Persons();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    CMessageBoxScript::Clear();
    CQuorvi3Doc doc;
    try {
        CArchive ar(data, size, CArchive::kMinBufferSize);
        ar.m_pDocument = &doc;
        doc.Serialize(ar);
    } catch (const CException&) {
        // Refused as damaged: nothing is printed.
        return 0;
    }
    const std::uint8_t setup = data[size - 1];
    const int copies = setup & 0x80 ? 2 : 1;
    SetPrintDirect(setup & 0x10 ? 1 : 0);
    doc.SetPrintSettings(CPrintSettings(doc.GetPrintSettings())
                             .SetPrintSides((setup & 3) % 3)
                             .SetFrontsThenBacks(setup & 4 ? 1 : 0)
                             .SetBackFirst(setup & 8 ? 1 : 0));
    ChooseLabels(doc, (setup >> 5) & 3);
    // Persons are marked in the store: the print button and the print switches go on (their
    // check asks the application's store, which a fuzz run has not).

    CQuorvi3View view(&doc);
    view.SetRecordStore(&Persons());
    view.OnInitialUpdate();
    view.SetPaperCheck(0);
    view.SetPrintCopies(copies, copies);
    const int pages = view.GetPageCount();
    Check(pages >= 1);
    const std::int64_t jobPages = view.GetJobPageCount(copies);
    Check(jobPages >= pages);
    CPrintInfo info;
    if (!view.CheckJobSize(info)) {
        Check(jobPages > CQuorvi3View::kMaxJobPages && !info.m_strError.isEmpty());
        return 0;
    }

    // An A4 page at 20 dpi.
    QImage image(165, 234, QImage::Format_RGB32);
    image.fill(Qt::white);
    CDC dc;
    dc.AttachImage(&image, 20);
    dc.m_bPrinting = true;
    view.OnBeginPrinting(&dc, &info);
    Check(info.m_nMaxPage == pages + 1);
    const std::vector<CQuorvi3View::PrintedPage> plan = view.PlanPrintedPages(info);
    Check(std::int64_t(plan.size()) == jobPages);
    DrawPlannedPage(view, dc, plan.front(), copies);
    if (plan.size() > 1)
        DrawPlannedPage(view, dc, plan.back(), copies);
    view.OnEndPrinting(&dc);
    return 0;
}
