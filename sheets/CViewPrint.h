// Side panel of printing: the print button above the print settings of the document (sides,
// frame lines, copies, the card records merged, copies per person, the print offsets). Every
// change is written to the document at once; the button prints on the current printer.
#pragma once

#include "CSidePanelView.h"
#include "IPrintPanelSite.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QPushButton;
class QRadioButton;
class QSpinBox;

class CViewPrint : public CSidePanelView {
    Q_OBJECT
public:
    explicit CViewPrint(QWidget* parent = nullptr);

    // The site the panel reads and writes through; the controls are loaded from it.
    void SetPrintSite(IPrintPanelSite* site);
    // The same with a site the panel keeps and deletes.
    void AdoptPrintSite(std::unique_ptr<IPrintPanelSite> site);
    void LoadFromDocument();
    void StoreToDocument();
    // The print button: checks the persons, adds the roll-paper or photo-paper corrections for
    // the job, prints, and puts the user's offsets back. 1 when the print loop ran and printed.
    int OnPrint();
    int GetCopies() const;
    int IsEditFocused() const override;

    // The built-in photo-paper correction (1/10 mm) for orientation 1 or 2 and the driver's
    // overhang 0..3; an overhang outside that range (the query failed) adds nothing.
    static void BuiltInCorrection(int orientation, int overhang, int& dx, int& dy);
    // "RollPrintOffset" as a decimal integer: leading blanks and a sign, digits up to the first
    // other character; no digits gives 0.
    static int ParseOffset(const QString& text);

private:
    void UpdateEnabled();

    std::unique_ptr<IPrintPanelSite> m_ownedSite;
    IPrintPanelSite* m_site = nullptr;
    bool m_loading = false;
    int m_nCopiesPerPerson = 1;
    QSpinBox* m_copies = nullptr;
    QComboBox* m_frameKind = nullptr;
    QCheckBox* m_guideLines = nullptr;
    QCheckBox* m_bleed = nullptr;
    QComboBox* m_sides = nullptr;
    QCheckBox* m_backFirst = nullptr;
    QCheckBox* m_alternate = nullptr;
    QGroupBox* m_persons = nullptr;
    QRadioButton* m_onePerson = nullptr;
    QRadioButton* m_severalPersons = nullptr;
    QCheckBox* m_markedOnly = nullptr;
    QCheckBox* m_groupLabels = nullptr;
    QSpinBox* m_copiesPerPerson = nullptr;
    QDoubleSpinBox* m_offsetX = nullptr;
    QDoubleSpinBox* m_offsetY = nullptr;
    QPushButton* m_reset = nullptr;
};
