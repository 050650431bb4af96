// "名刺の選択": a picture of the sheet in which the user picks the labels that receive a copy
// of the current card. The current label is magenta, chosen labels cyan; a click toggles a
// label, 全て選択 chooses every label and 選択解除 none. The current label is never chosen.
// The same picture picks the labels to print (PickPrintLabels): no label is current there.
#pragma once

#include "platform/WinTypes.h"

#include <QDialog>
#include <QImage>
#include <functional>
#include <vector>

class CPaperInfo;
class ISheetCopySite;
class QPushButton;
class QWidget;

class CCopyTargetDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int IDD = 553; // dialog id (its help page)
    // Marks of the labels.
    enum : int { kNotChosen = 0, kChosen = 1, kCurrent = 2 };

    explicit CCopyTargetDialog(ISheetCopySite* site, QWidget* parent = nullptr);

    // "印刷するラベルの選択": marks (one per label, nonzero printed) edited in the picture of
    // the sheet's side (1 front, 0 back); run shows the dialog modally. True on OK, marks then
    // hold 0 or 1 for every label of the paper.
    static bool PickPrintLabels(const CPaperInfo* paper, int side, std::vector<int>& marks,
                                const std::function<int(QDialog&)>& run, QWidget* parent);
    // "印刷するラベル: n / N" of the marks.
    static QString PrintLabelsText(const std::vector<int>& marks);

    // One mark per label, in the document's label order.
    void SetMarks(std::vector<int> marks) { m_marks = std::move(marks); }
    const std::vector<int>& Marks() const { return m_marks; }
    void SetSide(int front) { m_side = front; }
    void SetDeskColor(COLORREF color) { m_desk = color; }
    int CurrentLabel() const { return m_current; }

    // After the marks are set: finds the current label.
    void OnInitDialog();
    // 全て選択 / 選択解除: every mark but the current one becomes 1 / 0.
    void SelectAll();
    void ClearAll();
    // A click at a point of the picture: toggles the label there; answers its index, else -1.
    int ClickAt(const QPoint& point);
    // The picture of the sheet at a size.
    QImage RenderPicture(const QSize& size) const;
    // Where label index lies in the picture (empty when the sheet has no such label).
    QRect LabelRect(int index) const;

    QWidget* Picture() const { return m_picture; }
    QPushButton* SelectAllButton() const { return m_all; }
    QPushButton* ClearButton() const { return m_clear; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Whether the document's paper has labels to pick.
    bool HasLayout() const;
    const CPaperInfo* Paper() const;
    void InvalidatePreviewRect();

    ISheetCopySite* m_site;
    const CPaperInfo* m_pPaper = nullptr; // without a site: the paper picked on (not owned)
    std::vector<int> m_marks;
    int m_current = -1;
    int m_side = 1;
    COLORREF m_desk = RGB(255, 255, 255);
    QWidget* m_picture = nullptr;
    QPushButton* m_all = nullptr;
    QPushButton* m_clear = nullptr;
};
