// The EPSON printer utility: binds to an EPSON printer and puts the paper source, media type and
// paper size of a card into its driver settings. On this system no driver utility is reachable,
// so the adapter takes no printer (AttachPrinter answers 0) and the application prints through
// its own printer settings.
#pragma once

#include <QString>
#include <string>

class CDC;

class CEPPrinterSetting {
public:
    CEPPrinterSetting() = default;
    virtual ~CEPPrinterSetting() = default;

    // Binds the adapter to a printer (empty: the default printer). Nonzero when the printer is
    // one the utility handles; 0 otherwise.
    virtual int AttachPrinter(const QString& printerName, int flags);
    // Forgets the printer.
    virtual void Reset();
    // A DC of the attached printer with the driver's settings, or null.
    virtual CDC* CreatePrinterDC();
    virtual void DeletePrinterDC(CDC* dc);
    // Paper source and media type (tray flag, media code, roll-paper flag).
    virtual void ApplyMediaSettings(int tray, const std::string& media, int rollPaper);
    // Paper code (below 256 a printer code, 256 user size, 257 roll paper), orientation (1
    // portrait, 2 landscape), width and height in 1/10 mm.
    virtual void SetPaperSize(int code, int orientation, int width, int height);
    virtual int IsRollPaperMode() const;

    const QString& PrinterName() const { return m_strPrinter; }

protected:
    QString m_strPrinter;
};
