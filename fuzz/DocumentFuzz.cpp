// Loading a card document from arbitrary bytes: every input must end either in a loaded
// document or in one of the archive's errors, never in a crash, a hang or an absurd
// allocation; afterwards the document must be whole (even page lists, no dangling page) and
// able to answer its label queries and to write itself again.
//
// With the environment variable QUORVI_DOC_SEEDS set to a folder, the first run writes a few
// seed documents there (the corpus in fuzz/corpus/document was made so) and exits.
#include "app/CQuorvi3Doc.h"

#include "graphics/CArchive.h"
#include "graphics/CException.h"
#include "graphics/StorableClasses.h"
#include "model/CTxPage.h"
#include "model/CTxRectParts.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

CPaperInfo SeedPaper(int kind)
{
    CPaperInfo p;
    p.m_nLayoutKind = kind;
    if (kind == kPaperLayoutFixed) {
        CPaperFixedBlock b;
        b.m_dWidth = 900;
        b.m_dHeight = 500;
        b.m_HorzPos = {100, 1000};
        b.m_VertPos = {200, 700, 1200};
        p.m_Front.m_Blocks.push_back(b);
    } else if (kind == kPaperLayoutFree) {
        for (int i = 0; i < 3; ++i) {
            CPaperFreeLabel l;
            l.m_dWidth = l.m_dHeight = 400;
            l.m_dX = 500.0 * i;
            p.m_Front.m_Labels.push_back(l);
        }
    }
    p.MakeMirroredBack(1);
    return p;
}

void WriteSeeds(const QString& folder)
{
    QDir().mkpath(folder);
    for (int kind = 0; kind < 3; ++kind)
        for (int perBlock = 0; perBlock < 2; ++perBlock) {
            CQuorvi3Doc doc;
            doc.m_paper.Copy(SeedPaper(kind));
            doc.m_bPagePerBlock = perBlock;
            doc.RebuildPages(FALSE);
            auto* part = new CTxRectParts();
            part->SetRect(DRect{-100, -50, 100, 50});
            doc.m_frontPages[0]->AddParts(part);
            doc.SetPrintSettings(CPrintSettings(doc.GetPrintSettings()).SetHeader("header"));
            QByteArray out;
            CArchive ar(&out, CArchive::store);
            ar.m_pDocument = &doc;
            doc.Serialize(ar);
            ar.Close();
            QFile f(QStringLiteral("%1/seed-%2-%3.3zk").arg(folder).arg(kind).arg(perBlock));
            if (f.open(QIODevice::WriteOnly))
                f.write(out);
        }
}

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    RegisterStorableClasses();
    if (const char* seeds = std::getenv("QUORVI_DOC_SEEDS")) {
        WriteSeeds(QString::fromLocal8Bit(seeds));
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CQuorvi3Doc doc;
    bool loaded = false;
    try {
        CArchive ar(data, size, CArchive::kMinBufferSize);
        ar.m_pDocument = &doc;
        doc.Serialize(ar);
        loaded = true;
    } catch (const CException&) {
    }

    // Whole either way.
    Check(doc.GetFileVersion() == CQuorvi3Doc::kCurrentVersion);
    Check(!doc.m_frontPages.empty());
    Check(doc.m_frontPages.size() == doc.m_backPages.size());
    for (CTxPage* page : doc.m_frontPages)
        Check(page && page->GetDocument() == &doc);
    if (!loaded)
        for (CTxPage* page : doc.m_frontPages)
            Check(page->GetPartsCount() == 0);

    // The label queries on whatever paper was read.
    const int labels = doc.m_paper.GetLabelCount();
    for (int i = -1; i <= std::min(labels, 64); ++i)
        (void)doc.GetPageOfLabel(i);
    for (CTxPage* page : doc.m_frontPages) {
        (void)doc.GetPageLabelSize(page);
        (void)doc.FindBlockOfPage(page);
        (void)doc.FindFreeLabelOfPage(page);
    }
    const DPoint probes[] = {{0, 0}, {-500, -700}, {300, 400}};
    for (const DPoint& p : probes)
        (void)doc.HitTestLabel(&p);
    doc.CopyPageToLabels(doc.m_frontPages[0], 0, 0, 0, nullptr);
    doc.FitBackgrounds();

    // And it writes itself again.
    if (loaded) {
        QByteArray out;
        CArchive ar(&out, CArchive::store);
        ar.m_pDocument = &doc;
        doc.Serialize(ar);
        ar.Close();
    }
    return 0;
}
