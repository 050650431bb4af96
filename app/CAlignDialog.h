// The alignment dialog of 位置合わせ and ブロック合わせ: a horizontal and a vertical choice
// (0 low edge, 1 centre, 2 high edge, 3 none) with a preview of three shapes aligned that way.
#pragma once

#include <QDialog>
#include <QString>

class QButtonGroup;

class CAlignDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int IDD = 557; // dialog id (its help page)
    explicit CAlignDialog(QWidget* parent = nullptr);

    int m_nHorz = 3;    // 0 左端, 1 中央, 2 右端, 3 なし
    int m_nVert = 3;    // 0 上端, 1 中央, 2 下端, 3 なし
    QString m_strTitle; // set by the caller

    // Shows the title and checks the radio buttons of the choices.
    void OnInitDialog();
    // Checks the buttons of the two choices (what a user's clicks do).
    void SetChoices(int horizontal, int vertical);
    // OK: takes the choices; with both none the dialog ends as if cancelled.
    void accept() override;

    // Offsets of the rectangle, ellipse and triangle of the preview for a choice, in units of
    // a sixth of the preview's size.
    static void PreviewOffsets(int choice, int vertical, int out[3]);

private:
    void UpdateChoices();

    QButtonGroup* m_horz = nullptr;
    QButtonGroup* m_vert = nullptr;
    QWidget* m_preview = nullptr;
};
