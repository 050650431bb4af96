// The Canon BJ printer utility: binds to a BJ printer and puts the media type, photo-paper mode
// and paper size of a card into its driver settings. On this system no driver utility is
// reachable, so the adapter takes no printer (AttachPrinter answers 0) and the application
// prints through its own printer settings.
#pragma once

#include <QString>
#include <string>

class CDC;

class CBJPrinterSetting {
public:
    CBJPrinterSetting() = default;
    virtual ~CBJPrinterSetting() = default;

    virtual int AttachPrinter(const QString& printerName, int flags);
    virtual void Reset();
    virtual CDC* CreatePrinterDC();
    virtual void DeletePrinterDC(CDC* dc);
    // Paper source and media type (tray flag, media code, photo-paper flag).
    virtual void ApplyMediaSettings(int tray, const std::string& media, int photoPaper);
    // Codes 257 and 258 select photo paper (orientation 2 or 1); others as the EPSON utility's.
    virtual void SetPaperSize(int code, int orientation, int width, int height);
    virtual int IsPhotoPaperMode() const;

    const QString& PrinterName() const { return m_strPrinter; }

protected:
    QString m_strPrinter;
};
