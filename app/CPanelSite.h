// The side panels' sheets reach the document and the canvas view through this site: undo
// snapshots and updates go through the document, the selection comes from the canvas view.
// The sheet-mode panel copies and clears cards through it.
#pragma once

#include "sheets/ISheetCopySite.h"
#include "sheets/ISheetSite.h"

class CMainFrame;

class CPanelSite : public ISheetSite, public ISheetCopySite {
public:
    explicit CPanelSite(CMainFrame* frame) : m_frame(frame) { }

    void SaveUndo() override;
    int UpdateParts(CTxParts* part, int mode) override;
    CTxParts* GetSelectedParts() override;
    std::vector<CTxParts*> GetSelection() override;
    void SelectAccelTable(int typing) override;
    ISheetCopySite* CopySite() override { return this; }

    // ---- ISheetCopySite ----
    int IsPagePerBlock() override;
    int IsPersonPerLabel() override;
    int CopyDesignToLabels(const std::vector<int>& marks) override;
    int CopyDesignToAllLabels() override;
    int CopyDesignToRow() override;
    int CopyDesignToColumn() override;
    int DeleteCurrentCard() override;
    int DeleteCards(const std::vector<int>* marks) override;
    int GetLabelCount() override;
    int GetCurrentLabelIndex() override;
    int GetCurrentSide() override;
    COLORREF GetDeskColor() override;
    const CPaperInfo* GetPaper() override;
    int RunDialog(QDialog& dialog) override;
    std::vector<int> GetPrintLabels() override;
    void SetPrintLabels(const std::vector<int>& marks) override;
    int InsertFrameParts(CTxParts* frame) override;
    int InsertStampParts(CTxParts* stamp) override;
    CPersonDataList* GetPersonDataList() override;
    void SetDrawingDefaults(const LineStyle& line, const ArrowStyle& arrow, const PaintStyle& paint,
                            const FigureShape& shape, const BlockEffectStyle& effect) override;
    bool GetDrawingDefaults(LineStyle& line, ArrowStyle& arrow, PaintStyle& paint,
                            FigureShape& shape, BlockEffectStyle& effect) override;
    int InsertParts(CTxParts* part) override;
    int InsertArtTextParts(CTxParts* artText) override;
    void DeleteSelection() override;

private:
    CMainFrame* m_frame;
};
