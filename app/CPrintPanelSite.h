// The print panel's and the person selection panel's way to the document, its canvas view and
// the application (the record store, the printer adapters, the settings).
#pragma once

#include "sheets/IPrintPanelSite.h"

class CQuorvi3Doc;
class CQuorvi3View;
class QWidget;

class CPrintPanelSite : public IPrintPanelSite {
public:
    // Made for each panel shown: the panel lists the records of a file mended meanwhile.
    explicit CPrintPanelSite(CQuorvi3Doc* doc);

    CPrintSettings GetPrintSettings() override;
    void SetPrintSettings(const CPrintSettings& settings) override;
    void SetPrintSettingsForJob(const CPrintSettings& settings) override;
    void GetPrintFrameOptions(int& frameKind, int& guideLines, int& bleed) override;
    void SetPrintFrameOptions(int frameKind, int guideLines, int bleed, int copies) override;
    int GetLabelCount() override;
    int GetPagePerBlock() override;
    std::vector<int> GetPrintLabels() override;
    void SetPrintLabels(const std::vector<int>& marks) override;
    int RunDialog(QDialog& dialog) override;
    CPersonDataList* GetPersonDataList() override;
    void RecordsChanged() override;
    const CPaperInfo* GetPaper() override;
    QString GetPrinterName() override;
    int DoPrinterSetup() override;
    bool GetPrintableArea(RECT& area) override;
    int CheckPersonsToPrint() override;
    void EnablePrintCheck(int enable) override;
    int IsEpsonRollPrint() override;
    int IsBjPhotoPrint() override;
    int GetOrientation() override;
    int GetRollPrintOffset() override;
    int NeedsBuiltInOffsets() override;
    int GetOverhang() override;
    void SetPrintCopies(int copies) override;
    void HandOverPrinterSetup(int rollCopies, int copies) override;
    int SendPrintCommand() override;
    void RepaintCanvas() override;
    void ShowMessage(UINT id) override;
    void ShowMessageText(const QString& text) override;

private:
    CQuorvi3View* View() const;
    // The window the records' questions and waits show over: the canvas, else the main window.
    QWidget* Window() const;

    CQuorvi3Doc* m_pDoc;
    // A panel has a site of its own for as long as it is shown.
    bool m_bSaveRefusalShown = false;
};
