// The paper information dialog "用紙情報": the description of one paper as read-only text.
#pragma once

#include <QDialog>
#include <string>

class CPaperInfo;
class QLineEdit;
class QPlainTextEdit;

class CPaperInfoDialog : public QDialog {
    Q_OBJECT

public:
    enum : int {
        IDD = 630,
        IDC_GROUP = 1781,
        IDC_USE = 1783,
        IDC_MAKER = 1784,
        IDC_PRODUCT = 1680,
        IDC_SIZE = 1683,
        IDC_SURFACES = 1688,
        IDC_LABELS = 1690,
    };

    explicit CPaperInfoDialog(QWidget* parent = nullptr);

    // The paper shown; not owned, may stay null (every field empty).
    const CPaperInfo* m_pPaper = nullptr;

    // The texts of the fields (CP932), filled from the paper on opening.
    std::string m_strGroup, m_strUse, m_strMaker, m_strProduct, m_strSize, m_strSurfaces,
        m_strLabels;

    // "A4(2100.0×2970.0 ×0.1mm)": size name, sheet size and unit text.
    static std::string FormatSize(const CPaperInfo& paper);
    // One line "ﾗﾍﾞﾙ%d : %.1f×%.1f%s\r\n" per front block or free label.
    static std::string FormatLabels(const CPaperInfo& paper);

    QLineEdit* Field(int id) const;
    QPlainTextEdit* LabelsField() const { return m_labels; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OnInitDialog();

    bool m_initialised = false;
    QLineEdit* m_fields[6] = {};
    QPlainTextEdit* m_labels = nullptr;
};
