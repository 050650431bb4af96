// Side panel of printing: the print button above the print settings of the document (printer,
// a summary of the sheet, sides, frame lines, copies, the card records merged, copies per person,
// the print offsets with a preview of the sheet). Every change is written to the document at
// once; the button prints on the current printer.
#pragma once

#include "CSidePanelView.h"
#include "IPrintPanelSite.h"

#include <QImage>

#include <memory>

class CPaperPreviewFrame;
class CPersonSelectPanel;
class QButtonGroup;
class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class CPaperInfo;

class CViewPrint : public CSidePanelView {
    Q_OBJECT
public:
    // Dialog ids of the pages (their help pages).
    static constexpr int kSettingPageId = 551; // 印刷指定
    static constexpr int kPersonsPageId = 635; // 流し込み
    static constexpr int kOffsetPageId = 550;  // 位置調整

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

    // "プリンタ設定(&P)": the printer setup dialog, then the printer name and the preview again.
    void OnPrinterSetup();
    // The offset preview: the sheet moved by the offsets and the printer's printable area.
    QImage RenderOffsetPreview(const QSize& size) const;

    // The read-only summary of the print-setting page: maker and product, the paper size by its
    // size code and the sheet's size in its unit, upright (orientation 1) or turned, and the
    // print offsets (1/10 mm). Empty without a paper.
    static QString SummaryText(const CPaperInfo* paper, int orientation, int offsetX, int offsetY);
    // Rebuilds the summary from the document (the page becoming active, after the printer setup).
    void UpdateSummary();
    // The picture beside the frame-line button of kind 0..3 (none, solid, dotted, corners).
    static QImage FrameLinePicture(int kind);
    // "印刷するラベル(&E)...": the labels of the sheet that print, picked in a picture of it.
    void OnChoosePrintLabels();

private:
    void UpdateEnabled();
    void UpdatePrinterName();

    std::unique_ptr<IPrintPanelSite> m_ownedSite;
    IPrintPanelSite* m_site = nullptr;
    bool m_loading = false;
    QSpinBox* m_copies = nullptr;
    QButtonGroup* m_frameKind = nullptr; // ids: frame line kind 0..3
    QCheckBox* m_guideLines = nullptr;
    QCheckBox* m_bleed = nullptr;
    QButtonGroup* m_sides = nullptr; // ids: print sides 0..2 (front, back, both)
    QCheckBox* m_backFirst = nullptr;
    QCheckBox* m_alternate = nullptr;
    QTabWidget* m_sheet = nullptr;
    CPersonSelectPanel* m_persons = nullptr;
    QDoubleSpinBox* m_offsetX = nullptr;
    QDoubleSpinBox* m_offsetY = nullptr;
    QPushButton* m_reset = nullptr;
    QLineEdit* m_printerName = nullptr;
    QPlainTextEdit* m_summary = nullptr;
    QWidget* m_settingPage = nullptr;
    QPushButton* m_printLabels = nullptr;
    QLabel* m_printLabelCount = nullptr;
    CPaperPreviewFrame* m_preview = nullptr;
};
