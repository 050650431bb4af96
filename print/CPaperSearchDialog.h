// The paper search dialog "用紙情報の検索": conditions on group, maker and product texts, the
// number of labels, the paper size, the label size, the use text and the label shape.
// FilterPapers keeps the papers of a list that meet every condition.
#pragma once

#include "model/CPaperInfo.h"

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

class QButtonGroup;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

class CPaperSearchDialog : public QDialog {
    Q_OBJECT

public:
    enum : int {
        IDD = 526,
        IDC_GROUP = 1177,
        IDC_MAKER = 1270,
        IDC_PRODUCT = 1322,
        IDC_COUNT_AXES = 1419,
        IDC_ROWS = 1615,
        IDC_COLUMNS = 1192,
        IDC_TOTAL = 1034,
        IDC_PAPER_SIZE = 1321,
        IDC_LABEL_AXES = 1420,
        IDC_LABEL_HEIGHT = 1616,
        IDC_LABEL_WIDTH = 1193,
        IDC_USE = 1467,
        IDC_SHAPE = 1243,
    };

    // The conditions, in CP932 for the texts.
    struct Conditions {
        std::string group, maker, product, use;
        int countMode = 0; // 0 none, 1 columns and rows, 2 total
        int countAxes = 0; // 0 both, 1 rows only, 2 columns only
        int rows = 10, columns = 10, total = 10;
        int sizeMode = 0;                           // 0 none, 1 paper size, 2 label size, 3 both
        int paperSize = 0;                          // index of the size list
        int labelAxes = 0;                          // 0 both, 1 height only, 2 width only
        double labelHeight = 1.0, labelWidth = 1.0; // millimetres
        int shape = 0;                              // 0 none, 1 rectangular labels, 2 round labels
        bool HasCondition() const;
    };

    explicit CPaperSearchDialog(QWidget* parent = nullptr);

    // Set by the caller before the run; not owned.
    const std::vector<std::string>* m_pGroups = nullptr;
    const std::vector<CPaperInfo*>* m_pPapers = nullptr;

    Conditions m_cond;

    // Where the per-paper progress goes while the lists are filled (the caller's status bar);
    // an empty text clears it.
    using StatusHandler = std::function<void(const QString&)>;
    void SetStatusHandler(StatusHandler handler) { m_showStatus = std::move(handler); }

    // Empties result and fills it with the papers of source that meet every condition (the
    // result points into source). 1 when the result holds a paper.
    int FilterPapers(std::vector<CPaperInfo*>& result,
                     const std::vector<CPaperInfo*>& source) const;
    static bool Matches(const Conditions& c, const CPaperInfo& paper);
    // The size code of an index of the paper size list.
    static int SizeCodeOfIndex(int index);
    // Millimetres per unit of a record's lengths.
    static double UnitFactor(int unit);

    // Dialog data exchange.
    void LoadToControls();
    void StoreFromControls();

    QComboBox* Combo(int id) const;
    QSpinBox* IntField(int id) const;
    QDoubleSpinBox* SizeField(int id) const;
    QLineEdit* UseField() const { return m_use; }
    QButtonGroup* CountModes() const { return m_countModes; }
    QButtonGroup* SizeModes() const { return m_sizeModes; }
    QPushButton* SearchButton() const { return m_ok; }

public slots:
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OnInitDialog();
    void UpdateCountControls();
    void UpdateSizeControls();
    // Adds text to an editable combo unless an entry equal to it is listed.
    static void AddUnique(QComboBox* combo, const std::string& cp932Text);

    bool m_initialised = false;
    StatusHandler m_showStatus;
    QComboBox* m_group = nullptr;
    QComboBox* m_maker = nullptr;
    QComboBox* m_product = nullptr;
    QComboBox* m_countAxes = nullptr;
    QComboBox* m_paperSize = nullptr;
    QComboBox* m_labelAxes = nullptr;
    QComboBox* m_shape = nullptr;
    QSpinBox* m_rows = nullptr;
    QSpinBox* m_columns = nullptr;
    QSpinBox* m_total = nullptr;
    QDoubleSpinBox* m_labelHeight = nullptr;
    QDoubleSpinBox* m_labelWidth = nullptr;
    QLineEdit* m_use = nullptr;
    QButtonGroup* m_countModes = nullptr;
    QButtonGroup* m_sizeModes = nullptr;
    QPushButton* m_ok = nullptr;
};
