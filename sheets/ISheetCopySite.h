// What the sheet-mode panel needs of the document: copying the current card's design to other
// labels of the sheet, clearing cards, and the sheet's layout for the label picker. The
// application implements it over the document and its canvas view; tests give a fake.
#pragma once

#include "platform/WinTypes.h"

#include <vector>

class CPaperInfo;
class QDialog;

class ISheetCopySite {
public:
    virtual ~ISheetCopySite() = default;

    // The document keeps one page for the whole label block (no label has a design of its own).
    virtual int IsPagePerBlock() = 0;
    // The document prints one person per label.
    virtual int IsPersonPerLabel() = 0;

    // Copies of the current label's page; marks: one entry per label, 1 = copy there.
    virtual int CopyDesignToLabels(const std::vector<int>& marks) = 0;
    virtual int CopyDesignToAllLabels() = 0;
    virtual int CopyDesignToRow() = 0;
    virtual int CopyDesignToColumn() = 0;
    // Clearing after the user confirmed: the current label, or the marked ones (null: all).
    virtual int DeleteCurrentCard() = 0;
    virtual int DeleteCards(const std::vector<int>* marks) = 0;

    // The sheet as the canvas shows it.
    virtual int GetLabelCount() = 0;
    virtual int GetCurrentLabelIndex() = 0;
    // 1 front, 0 back.
    virtual int GetCurrentSide() = 0;
    virtual COLORREF GetDeskColor() = 0;
    // The document's paper (null without a document).
    virtual const CPaperInfo* GetPaper() = 0;
    // Runs a modal dialog of the panel; answers QDialog::Accepted or Rejected.
    virtual int RunDialog(QDialog& dialog) = 0;

    // The labels chosen for printing: one mark per label, 1 printed (empty without a document).
    virtual std::vector<int> GetPrintLabels() { return {}; }
    // The user's new choice of the labels to print.
    virtual void SetPrintLabels(const std::vector<int>& /*marks*/) { }
};
