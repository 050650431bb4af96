// Loading a card document from arbitrary bytes: every input must end either in a loaded
// document or in one of the archive's errors, never in a crash, a hang or an absurd
// allocation; afterwards the document must be whole (even page lists, no dangling page), able
// to answer its label queries, to draw its label and its sheet on the screen and on a printer
// page (a memory DC), QR codes included, and to write itself again.
//
// With the environment variable QUORVI_DOC_SEEDS set to a folder, the first run writes seed
// documents there (one per paper kind, one holding a part of every kind) and exits; the
// corpus in fuzz/corpus/document was made so, with the ready-made designs of data/Template
// added.
#include "FuzzSupport.h"

#include "app/CQuorvi3Doc.h"

#include "app/CSheetRenderer.h"
#include "carddata/CQRmakerPro.h"
#include "carddata/CTxBarcodeParts.h"
#include "carddata/CTxCustomerBarParts.h"
#include "carddata/CTxFrameParts.h"
#include "carddata/CTxNumberingParts.h"
#include "graphics/CArchive.h"
#include "graphics/CException.h"
#include "graphics/CFileException.h"
#include "graphics/StorableClasses.h"
#include "graphics/StoredNumbers.h"
#include "model/CTxBackGround.h"
#include "model/CTxBezierParts.h"
#include "model/CTxFigParts.h"
#include "model/CTxGroupParts.h"
#include "model/CTxImageParts.h"
#include "model/CTxLineParts.h"
#include "model/CTxPage.h"
#include "model/CTxPolyParts.h"
#include "model/CTxRectParts.h"
#include "model/CTxWmfParts.h"
#include "platform/CDC.h"
#include "platform/Cp932.h"
#include "platform/ImageLoaders.h"
#include "text/CTxArtTextParts.h"
#include "text/CTxStampParts.h"
#include "text/CTxTextParts.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace fuzzsupport;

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

void AddPointsTo(CTxParts* part, std::initializer_list<DPoint> points)
{
    for (const DPoint& p : points)
        part->AddPoint(p.x, p.y);
}

// A card face holding a part of every kind, a group of two among them, and a background.
void FillEveryKind(CQuorvi3Doc& doc)
{
    CTxPage* page = doc.m_frontPages[0];
    auto rect = [&](CTxRectParts* part, DRect r) {
        part->SetRect(r);
        page->AddParts(part);
        return part;
    };
    rect(new CTxFigParts, DRect{-400, -250, -200, -100});
    auto* frame = new CTxFrameParts(DRect{-150, -250, 300, -150});
    frame->m_strOwnText = "Frame";
    page->AddParts(frame);
    auto* barcode = new CTxBarcodeParts;
    barcode->m_strData = "4901234567894";
    rect(barcode, DRect{-400, -80, -100, 40});
    auto* qr = new CTxBarcodeParts;
    qr->m_nSymbology = CTxBarcodeParts::kQr;
    qr->m_strData = "QUORVI";
    rect(qr, DRect{320, -250, 420, -150});
    rect(new CTxCustomerBarParts, DRect{-80, -80, 300, -20});
    rect(new CTxNumberingParts, DRect{-80, 0, 100, 60});
    // The texts laid out as the canvas lays them out, so that their stored layout is drawn.
    QImage scratch(8, 8, QImage::Format_RGB32);
    CDC measure;
    measure.AttachImage(&scratch);
    auto* text = new CTxTextParts;
    TextStyleRecord style;
    const std::string face = cp932::FromUtf8("ＭＳ ゴシック");
    std::memcpy(style.face, face.data(), face.size());
    style.size = 120;
    style.widthPercent = style.heightPercent = 100;
    style.fillKind = 1;
    style.styleBits = TextStyleRecord::kUnderline;
    const std::string words = cp932::FromUtf8("名刺Ab\n山田");
    text->Header().direction = 1;
    text->SetText(words, std::vector<BYTE>(words.size(), 0), {style});
    text->SetBox(DRect{120, 0, 400, 80});
    text->Expand();
    text->ComputeAdvances(&measure);
    text->Relayout(0);
    text->Compact();
    page->AddParts(text);
    for (BYTE engine : {0, 1}) {
        const double top = 60.0 + 60 * engine;
        auto* art = new CTxArtTextParts;
        ArtTextSettings settings = DefaultArtTextSettings();
        settings.SetText(cp932::FromUtf8("名刺Art"));
        settings.engineMode = engine;
        settings.shapeIndex = engine == 1 ? 8 : 1;
        settings.extrude = engine == 0;
        art->SetRect(DRect{-400, top, -399, top + 1});
        art->SetSettings(measure, settings, 254.0);
        art->FitRectToText(0);
        page->AddParts(art);
    }
    auto* seal = new CTxStampParts;
    seal->Record().SetText(cp932::FromUtf8("山田"));
    seal->Record().SetFace(cp932::FromUtf8("ＭＳ 明朝"));
    seal->Record().size = 140;
    seal->SetRect(DRect{-120, 80, 0, 200});
    seal->SetTextBoxSize(DPoint{120, 120});
    seal->Relayout(&measure, nullptr, 1);
    page->AddParts(seal);
    auto* picture = new CTxImageParts;
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    image.setPixel(0, 0, qRgb(0, 0, 255));
    CGlobalMem dib = PackedDibFromImage(image);
    picture->AttachDIB(dib);
    picture->SetRect(DRect{20, 100, 120, 200});
    page->AddParts(picture);
    // Pictures that keep their files' bytes, decoded again when the card is read.
    if (QTemporaryDir* scratch = ScratchDir("document-seed"); scratch->isValid()) {
        int left = -450;
        for (const char* kind : {"png", "jpg"}) {
            const QString path = scratch->filePath(QStringLiteral("seed.") + kind);
            image.save(path);
            auto* file = new CTxImageParts;
            if (file->LoadFile(path) != 1) {
                delete file;
                continue;
            }
            file->SetRect(DRect{double(left), 100, double(left + 60), 160});
            page->AddParts(file);
            left += 70;
        }
    }
    rect(new CTxWmfParts, DRect{140, 100, 240, 200});
    auto* line = new CTxLineParts;
    AddPointsTo(line, {{-450, 240}, {450, 240}});
    page->AddParts(line);
    auto* poly = new CTxPolyParts;
    AddPointsTo(poly, {{260, 100}, {400, 120}, {330, 220}, {260, 100}});
    page->AddParts(poly);
    auto* curve = new CTxBezierParts;
    AddPointsTo(curve, {{-450, -270}, {-300, -200}, {-200, -260}, {-100, -200}});
    page->AddParts(curve);
    page->Select(line, 0);
    page->Select(poly, 0);
    auto* group = new CTxGroupParts;
    if (CTxParts* front = group->GroupSelection(page)) {
        auto& list = page->GetPartsList();
        list.insert(std::next(std::find(list.begin(), list.end(), front)), group);
        group->SetPage(page);
    } else {
        delete group;
    }
    auto* background = new CTxBackGround;
    background->SetArea(DRect{-455, -275, 455, 275});
    background->GetPaintStyle().fillKind = 1;
    background->GetPaintStyle().color = RGB(250, 240, 200);
    page->SetBackGround(background);
}

void WriteDocument(CQuorvi3Doc& doc, const QString& path)
{
    QByteArray out;
    CArchive ar(&out, CArchive::store);
    ar.m_pDocument = &doc;
    doc.Serialize(ar);
    ar.Close();
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(out);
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
            WriteDocument(doc,
                          QStringLiteral("%1/seed-%2-%3.3zk").arg(folder).arg(kind).arg(perBlock));
        }
    CQuorvi3Doc doc;
    doc.m_paper.Copy(SeedPaper(kPaperLayoutFixed));
    doc.RebuildPages(FALSE);
    FillEveryKind(doc);
    WriteDocument(doc, QStringLiteral("%1/every-part-kind.3zk").arg(folder));
}

// The label (screen) and the sheet (screen and printer page) into a small image, whatever
// size the paper claims.
void DrawEverything(CQuorvi3Doc& doc)
{
    const double W = std::max(1.0, doc.m_paper.m_dWidth), H = std::max(1.0, doc.m_paper.m_dHeight);
    for (int pass = 0; pass < 3; ++pass) {
        QImage image(96, 96, QImage::Format_RGB32);
        image.fill(Qt::white);
        CDC dc;
        dc.AttachImage(&image, pass == 2 ? 300 : 96);
        dc.m_bPrinting = pass == 2;
        dc.SetMapMode(MM_ANISOTROPIC);
        dc.SetWindowExt(TruncToInt(W), TruncToInt(H));
        dc.SetViewportExt(image.width(), image.height());
        dc.SetWindowOrg(TruncToInt(-W / 2), TruncToInt(-H / 2));
        CSheetRenderOptions options;
        options.sheet = pass == 0 ? 0 : 1;
        options.currentPage = doc.m_frontPages[0];
        options.frameLineStyle = 1;
        options.printAuxLines = 1;
        CSheetRenderer(doc, options).Draw(&dc);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    StartApplication(argc, argv);
    // The application's QR code control, as every way of drawing has it: the codes of a
    // document are drawn, on the printer page as well.
    static CQRmakerPro qrControl;
    CQRmakerPro::SetAppControl(&qrControl);
    RegisterStorableClasses();
    WriteSeedsIfAsked("QUORVI_DOC_SEEDS", WriteSeeds);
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
    } catch (const CException& e) {
        // The bytes are in memory: whatever fails is damaged contents (a picture that does not
        // decode included), never a fault of a disc that could not be read or written.
        Check(dynamic_cast<const CFileException*>(&e) == nullptr);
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
    if (loaded)
        DrawEverything(doc);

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
