// What the print panel and the person selection panel need of the document, the canvas view
// and the application: the print settings, the print options the view keeps, the record store
// and the print command. The main frame gives the panels one over its document.
#pragma once

#include "platform/WinTypes.h"
#include "print/CPrintSettings.h"

#include <QString>

#include <vector>

class CPaperInfo;
class CPersonDataList;
class QDialog;

class IPrintPanelSite {
public:
    virtual ~IPrintPanelSite() = default;

    virtual CPrintSettings GetPrintSettings() = 0;
    // The user's change: what the document file keeps marks the document modified.
    virtual void SetPrintSettings(const CPrintSettings& settings) = 0;
    // A change for the time of a print job only (the corrections of the offsets, and putting
    // the user's values back): the document is not marked modified.
    virtual void SetPrintSettingsForJob(const CPrintSettings& settings)
    {
        SetPrintSettings(settings);
    }
    // Frame line kind 0..3, guide lines, bleed (the view's print options).
    virtual void GetPrintFrameOptions(int& frameKind, int& guideLines, int& bleed) = 0;
    virtual void SetPrintFrameOptions(int frameKind, int guideLines, int bleed, int copies) = 0;
    // The labels on the sheet.
    virtual int GetLabelCount() = 0;
    // Whether the document has a page per label block (a person may fill a block of labels).
    virtual int GetPagePerBlock() { return 0; }
    // The card-record store (null when there is none).
    virtual CPersonDataList* GetPersonDataList() = 0;
    // The merge frames and the status bar's print pattern after the records changed.
    virtual void RecordsChanged() { }
    // The document's sheet (null when there is none).
    virtual const CPaperInfo* GetPaper() { return nullptr; }
    // The labels chosen for printing: one mark per label, 1 printed (empty without a document).
    virtual std::vector<int> GetPrintLabels() { return {}; }
    // The user's new choice of the labels to print.
    virtual void SetPrintLabels(const std::vector<int>& /*marks*/) { }
    // Runs a modal dialog of the panel; answers QDialog::Accepted or Rejected.
    virtual int RunDialog(QDialog& /*dialog*/) { return 0; }

    // ---- The printer ----------------------------------------------------------------------
    // The name of the printer the job goes to; empty when it cannot be had.
    virtual QString GetPrinterName() { return QString(); }
    // The printer setup dialog; 1 when the user confirmed it.
    virtual int DoPrinterSetup() { return 0; }
    // The printer's printable area, 1/10 mm from the sheet's top-left corner; false while the
    // printer's metrics are unknown.
    virtual bool GetPrintableArea(RECT& /*area*/) { return false; }

    // ---- The print command ----------------------------------------------------------------
    // -1: card data is used but there are no records; 1: none is marked; -2: none is marked and
    // the card-record file could not be read (the store's GetUnreadableFile); 0: go on.
    virtual int CheckPersonsToPrint() = 0;
    virtual void EnablePrintCheck(int enable) = 0;
    virtual int IsEpsonRollPrint() = 0;
    virtual int IsBjPhotoPrint() = 0;
    // 1 or 2 (which axis the sheet feeds along).
    virtual int GetOrientation() = 0;
    // Extra offset of roll paper, 1/10 mm.
    virtual int GetRollPrintOffset() = 0;
    // Whether the built-in photo-paper correction is switched on.
    virtual int NeedsBuiltInOffsets() = 0;
    // The borderless overhang 0..3 of the photo-paper driver, -1 when it cannot be read.
    virtual int GetOverhang() = 0;
    virtual void SetPrintCopies(int copies) = 0;
    // Hands the active printer adapter's setup to the printer (rollCopies: the driver repeats).
    virtual void HandOverPrinterSetup(int rollCopies, int copies) = 0;
    // Runs the print loop on the current printer, no dialog; 1 when every page was printed.
    virtual int SendPrintCommand() = 0;
    // The canvas is repainted after a corrected print.
    virtual void RepaintCanvas() { }
    // Shows a message (MB_OK): a string of the table, or a text.
    virtual void ShowMessage(UINT id) = 0;
    virtual void ShowMessageText(const QString& text) = 0;
};
