// The printer setup dialog: the machine's print queues and the PDF printer (printing into a file
// the print command asks for), each with its state, type, location and comment; for an EPSON or
// Canon queue the adapter's paper size, source, cartridge, media type and quality boxes stand in
// place of the standard size and source boxes. On OK the dialog's adapter and mode, or the paper
// size and source chosen in the standard boxes, are the ones the caller takes.
#pragma once

#include "CBJPrinterSetting.h"
#include "CEPPrinterSetting.h"

#include <QDialog>
#include <QPageSize>
#include <string>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QPrinter;
class QPushButton;
class QRadioButton;

class CPrintSetupDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr int IDD = 760; // dialog id (its help page)
    enum { kModeNone = 0, kModeEpson = 256, kModeBj = 512 };

    // printerNames: the queues to offer (default: the machine's CUPS queues).
    explicit CPrintSetupDlg(QPrinter* printer, QWidget* parent = nullptr,
                            const QStringList& printerNames = QStringList());
    ~CPrintSetupDlg() override;

    // The application's adapter state: mode, tray flag, media codes and adapters. Fills the boxes.
    void Initialise(int mode, int tray, const std::string& epsonMedia, const std::string& bjMedia,
                    const CEPPrinterSetting* epson, const CBJPrinterSetting* bj);

    // The name under which the PDF printer is listed beside the queues.
    static QString PdfPrinterName();

    int UtilityMode() const { return m_nMode; }
    QString PrinterName() const;
    // The paper size chosen in the standard size box (invalid while the adapter's boxes show).
    QPageSize StandardPageSize() const;
    // 1 portrait, 2 landscape as the radio buttons show.
    int Orientation() const;
    const CEPPrinterSetting& Epson() const { return m_epson; }
    const CBJPrinterSetting& Bj() const { return m_bj; }

    // Chooses a queue as the user does in the printer box.
    void SelectPrinter(const QString& name);
    // For a queue neither adapter takes: the job options the user changed from the queue's
    // defaults in the properties editor (name, value, ...).
    QStringList PlainJobOptions() const;

    QComboBox* m_printerBox = nullptr;
    QPushButton* m_properties = nullptr;
    QComboBox* m_stdSize = nullptr;
    QComboBox* m_stdSource = nullptr;
    QComboBox* m_size = nullptr;
    QComboBox* m_source = nullptr;
    QComboBox* m_cartridge = nullptr;
    QComboBox* m_media = nullptr;
    QComboBox* m_quality = nullptr;
    QLabel* m_qualityLabel = nullptr;
    QLabel* m_sizeLabel = nullptr;
    QLabel* m_sourceLabel = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_type = nullptr;
    QLabel* m_location = nullptr;
    QLabel* m_comment = nullptr;
    QPushButton* m_help = nullptr;
    QRadioButton* m_portrait = nullptr;
    QRadioButton* m_landscape = nullptr;
    QGroupBox* m_borderless = nullptr;

private:
    void OnDeviceChange();
    void FillBoxes();
    void FillStandardBoxes();
    void OnStandardSourceChange();
    void UpdateDescription();
    // The queue's own settings, read once per queue (for the standard boxes and the properties).
    bool LoadPlain(const QString& device);
    void OnSizeChange();
    void OnSourceChange();
    void OnCartridgeChange();
    void OnMediaChange();
    void OnQualityChange();
    void OnOrientation(int orientation);
    void OnProperties();

    QPrinter* m_printer;
    QString m_strDevice;
    int m_nMode = kModeNone;
    int m_nTray = 0;
    std::string m_strEpsonMedia, m_strBjMedia;
    CEPPrinterSetting m_epson;
    CBJPrinterSetting m_bj;
    bool m_bFilling = false;
    // The properties editor's settings for a queue neither adapter takes.
    QString m_plainDevice;
    CPrinterDriverState m_plain;
};
