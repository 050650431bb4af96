// Helpers of the document tests: a fake canvas view that records what the document asks of it,
// papers, a part that reports face names, and byte building for hand-made files.
#pragma once

#include "app/CQuorvi3Doc.h"
#include "app/ICanvasView.h"
#include "graphics/StorableClasses.h"

#include "graphics/CArchive.h"
#include "graphics/CDIB.h"
#include "model/CFontList.h"
#include "model/CPaperInfo.h"
#include "model/CTxPage.h"
#include "model/CTxRectParts.h"
#include "model/PaperTestUtil.h"
#include "model/PartAttributes.h"
#include "platform/CDC.h"
#include "platform/Cp932.h"
#include "text/CTxArtTextParts.h"

#include <QImage>

#include <QByteArray>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace doctest {

inline std::string Sj(const char* utf8)
{
    return cp932::FromUtf8(utf8);
}

// An art text of the settings whose box starts at (left, top) and is fitted to the text as the
// canvas measures it.
inline CTxArtTextParts* FittedArtText(const ArtTextSettings& s, double left, double top)
{
    auto* part = new CTxArtTextParts;
    part->SetRect({left, top, left + 1, top + 1});
    QImage scratch(10, 10, QImage::Format_RGB32);
    CDC measure;
    measure.AttachImage(&scratch);
    part->SetSettings(measure, s, 254.0);
    part->FitRectToText(0);
    return part;
}

// A canvas view that answers fixed values and counts the document's calls.
class FakeCanvasView : public ICanvasView {
public:
    int inserted = 0, cleared = 0, dropped = 0, invalidated = 0, choosePersons = 0;
    int undoSaved = 0, paperCheck = -1, copiesLeft = 0, copiesTotal = 0;
    int frameKind = 2, guideLines = 1, bleed = 1;
    int side = 1;
    CTxPage* current = nullptr;
    std::function<std::unique_ptr<CDIB>()> thumbnail;

    int InsertFrameParts(CTxParts*) override { return ++inserted; }
    int SetBackGround(CTxParts*) override { return 1; }
    int InsertParts(CTxParts*) override { return ++inserted; }
    int InsertImageParts(CTxParts*) override { return ++inserted; }
    int InsertStampParts(CTxParts*) override { return ++inserted; }
    int InsertArtTextParts(CTxParts*) override { return ++inserted; }
    int InsertScannedImage() override { return 1; }
    int InsertFrameImage(CTxParts*) override { return ++inserted; }
    int DeleteParts(CTxParts*) override { return 1; }
    int SetFrameImageColor(CTxParts*, COLORREF) override { return 1; }
    void SaveUndo() override { ++undoSaved; }
    int UpdateParts(CTxParts*, int mode) override { return mode + 10; }
    CTxParts* GetSelectedParts() override { return nullptr; }
    CTxParts* GetFrameImageParts() override { return nullptr; }
    CTxParts* GetBackGround() override { return nullptr; }
    int BeginDrawFigure(int kind) override { return kind + 1; }
    int CopyDesignToLabels(const std::vector<int>&) override { return 1; }
    int CopyDesignToAllLabels() override { return 1; }
    int CopyDesignToRow() override { return 1; }
    int CopyDesignToColumn() override { return 1; }
    int DeleteCurrentCard() override { return 1; }
    int DeleteCards(const std::vector<int>*) override { return 1; }
    void UpdatePatternStatus() override { }
    void InvalidateMergeFrames() override { }
    void InvalidateCanvas(bool) override { ++invalidated; }
    void OnDocumentUpdate(int, CTxParts*) override { }
    void SendPrintCommand() override { }
    int GetCurrentLabelIndex() override { return 3; }
    int GetCurrentSide() override { return side; }
    COLORREF GetDeskColor() override { return RGB(1, 2, 3); }
    CTxPage* GetCurrentPage() override { return current; }
    int IsLayerShown(CTxParts*) override { return 1; }
    std::unique_ptr<CDIB> CreateThumbnail() override { return thumbnail ? thumbnail() : nullptr; }
    void GetPrintFrameOptions(int& k, int& g, int& b) override
    {
        k = frameKind;
        g = guideLines;
        b = bleed;
    }
    void SetPrintFrameOptions(int k, int g, int b) override
    {
        frameKind = k;
        guideLines = g;
        bleed = b;
    }
    void SetPrintCopies(int left, int total) override
    {
        copiesLeft = left;
        copiesTotal = total;
    }
    void SetPaperCheck(int check) override { paperCheck = check; }
    void ClearUndo() override { ++cleared; }
    void DropCurrentPage() override
    {
        current = nullptr;
        ++dropped;
    }
    void PostChoosePersons() override { ++choosePersons; }
};

// A part reporting one face (id 1) and, like a frame, a second face (id 7); it keeps the faces
// and the indexes the font mapping gives it.
class FaceParts : public CTxRectParts {
public:
    FaceParts(std::string face, std::string second = {})
        : face(std::move(face)), second(std::move(second))
    { }
    int GetAttribute(int id, void* out, std::intptr_t) override
    {
        auto* list = static_cast<FaceNameList*>(out);
        if (id == kAttrFaces)
            list->push_back(face);
        else if (id == kAttrSecondFace && !second.empty())
            list->push_back(second);
        else
            return 0;
        return 1;
    }
    int SetAttribute(int id, const void* in, std::intptr_t) override
    {
        const auto& table = *static_cast<const FaceReplacementList*>(in);
        std::string& target = id == kAttrFaces ? face : second;
        int& index = id == kAttrFaces ? faceIndex : secondIndex;
        if ((id != kAttrFaces && id != kAttrSecondFace) || target.empty())
            return 0;
        for (const FaceReplacement& r : table)
            if (r.oldFace == target) {
                target = r.newFace;
                index = r.newIndex;
                return 1;
            }
        return 1;
    }
    std::string face, second;
    int faceIndex = -2, secondIndex = -2;
};

// A rectangle part spanning the given box (empty parts are dropped on reading).
inline CTxParts* NewRectPart(double l, double t, double r, double b)
{
    auto* part = new CTxRectParts();
    part->SetRect(DRect{l, t, r, b});
    return part;
}

// A fixed-block record: columns x rows labels of w x h at the given positions, the back mirrored.
inline CPaperInfo FixedPaper(std::vector<double> columns, std::vector<double> rows, double w,
                             double h, double sheetW = 2100, double sheetH = 2970)
{
    CPaperInfo p = papertest::FixedSheet(std::move(columns), std::move(rows), w, h, sheetW, sheetH);
    p.MakeMirroredBack(1);
    return p;
}

// A free-label record with labels of w x h at the given top-left corners.
inline CPaperInfo FreePaper(std::vector<DPoint> corners, double w, double h)
{
    CPaperInfo p;
    p.m_nLayoutKind = kPaperLayoutFree;
    p.m_dWidth = 2100;
    p.m_dHeight = 2970;
    for (const DPoint& c : corners) {
        CPaperFreeLabel l;
        l.m_dWidth = w;
        l.m_dHeight = h;
        l.m_dX = c.x;
        l.m_dY = c.y;
        p.m_Front.m_Labels.push_back(l);
    }
    p.MakeMirroredBack(1);
    return p;
}

// Puts the paper into the document with empty pages (per label unless perBlock).
inline void UsePaper(CQuorvi3Doc& doc, const CPaperInfo& paper, int perBlock = 0)
{
    doc.m_paper.Copy(paper);
    doc.m_bAsDefined = 1;
    doc.m_bPagePerBlock = perBlock;
    doc.RebuildPages(FALSE);
}

// The stored form of the document.
inline QByteArray Store(CQuorvi3Doc& doc)
{
    QByteArray out;
    CArchive ar(&out, CArchive::store);
    ar.m_pDocument = &doc;
    doc.Serialize(ar);
    ar.Close();
    return out;
}

// Reads bytes into the document (errors go to the caller).
inline void Load(CQuorvi3Doc& doc, const QByteArray& bytes)
{
    QByteArray copy = bytes;
    CArchive ar(&copy, CArchive::load);
    ar.m_pDocument = &doc;
    doc.Serialize(ar);
}

} // namespace doctest
