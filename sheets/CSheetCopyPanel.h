// The panel dialog of sheet mode: copies the current card's design to every label, its row,
// its column or labels picked in a picture of the sheet, and clears cards; picks the labels that
// print. Moving cards is done
// by dragging on the canvas; the panel says so.
//
// A = the document keeps one page for the whole label block: nothing to copy, 削除 clears all.
// B = the document prints one person per label: nothing to copy, both deletes work.
#pragma once

#include <QImage>
#include <QWidget>

class CBitmapButtonEx;
class ISheetCopySite;
class QGroupBox;
class QLabel;
class QPushButton;

class CSheetCopyPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int IDD = 536; // dialog id (its help page)
    explicit CSheetCopyPanel(QWidget* parent = nullptr);

    void SetSite(ISheetCopySite* site) { m_site = site; }
    // Buttons, labels and texts from the document's layout pattern.
    void OnInitDialog();

    void OnCopyAll();
    void OnCopyRow();
    void OnCopyColumn();
    // The copy-target dialog; on OK the current card goes to the chosen labels.
    void OnCopyChosen();
    void OnDeleteCard();
    void OnDeleteAll();
    // The labels to print, picked in a picture of the sheet; the count beside the button.
    void OnChoosePrintLabels();
    void UpdatePrintLabels();

    CBitmapButtonEx* CopyAllButton() const { return m_copyAll; }
    CBitmapButtonEx* CopyRowButton() const { return m_copyRow; }
    CBitmapButtonEx* CopyColumnButton() const { return m_copyColumn; }
    CBitmapButtonEx* CopyChosenButton() const { return m_copyChosen; }
    CBitmapButtonEx* DeleteCardButton() const { return m_deleteCard; }
    CBitmapButtonEx* DeleteAllButton() const { return m_deleteAll; }
    QGroupBox* CopyGroup() const { return m_copyGroup; }
    // The hint below the copy frame's title (hidden when copying is off).
    QLabel* CopyHint() const { return m_copyHint; }
    QLabel* DeleteCardLabel() const { return m_deleteCardLabel; }
    QLabel* DeleteAllLabel() const { return m_deleteAllLabel; }
    QPushButton* PrintLabelsButton() const { return m_printLabels; }
    QLabel* PrintLabelsCount() const { return m_printLabelCount; }

    // The button pictures (the colour 0xC0C0C0 stands for the button face).
    static QImage ButtonPicture(int id);

private:
    ISheetCopySite* m_site = nullptr;
    QGroupBox* m_copyGroup = nullptr;
    QLabel* m_copyHint = nullptr;
    CBitmapButtonEx* m_copyAll = nullptr;
    CBitmapButtonEx* m_copyRow = nullptr;
    CBitmapButtonEx* m_copyColumn = nullptr;
    CBitmapButtonEx* m_copyChosen = nullptr;
    CBitmapButtonEx* m_deleteCard = nullptr;
    CBitmapButtonEx* m_deleteAll = nullptr;
    QLabel* m_deleteCardLabel = nullptr;
    QLabel* m_deleteAllLabel = nullptr;
    QPushButton* m_printLabels = nullptr;
    QLabel* m_printLabelCount = nullptr;
};
