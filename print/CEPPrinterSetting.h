// The EPSON printer adapter: binds to an EPSON print queue and puts the paper source (roll paper,
// disc tray), media type, print mode, paper size, orientation and copies of a card into the
// queue's settings, which a print job then takes (CreatePrinterDC).
#pragma once

#include "CPrinterDriver.h"

#include <QString>
#include <functional>
#include <memory>
#include <string>

class CDC;
class CIntList;
class QPrinter;

class CEPPrinterSetting {
public:
    // The application's media table: the driver media numbers of a media code, or null.
    using MediaLookup = std::function<const CIntList*(int)>;

    explicit CEPPrinterSetting(std::shared_ptr<CPrinterDriver> driver = {});
    virtual ~CEPPrinterSetting();

    static int MapPaperCode(int code);

    // Binds the adapter to a queue (empty: none). Nonzero when it is an EPSON queue whose
    // settings can be read; otherwise the adapter stays reset.
    virtual int AttachPrinter(const QString& printerName, int flags);
    // Opens this adapter on the other's queue with the given settings (or the other's own).
    int CopyFrom(const CEPPrinterSetting* other, const CPrinterDriverState* state = nullptr);
    virtual void Reset();
    bool IsAttached() const { return !m_strPrinter.isEmpty(); }

    // A DC on a printer for the queue carrying the adapter's settings, or null.
    virtual CDC* CreatePrinterDC();
    virtual void DeletePrinterDC(CDC* dc);
    // Puts the settings into a printer for the queue (page size, orientation, copies, options).
    bool ApplyToPrinter(QPrinter& printer) const;
    QStringList JobOptions() const;

    // Tray flag, media code text (its first three digits), roll-paper flag.
    virtual int ApplyMediaSettings(int tray, const std::string& media, int rollPaper);
    // Program paper code, orientation (1, 2), width and length in 1/10 mm. Always 1.
    virtual int SetPaperSize(int code, int orientation, int width, int height);
    virtual int IsRollPaperMode() const;
    int SetMediaType(int media);
    int SetCopies(int copies);
    int SetOrientation(int orientation);
    int GetOrientation() const { return IsAttached() ? m_state.orientation : 0; }
    int NormalizeRollPaperFlags();
    int FindPaperBySize(int width, int length);
    int IsFastMode() const { return m_bFastMode; }

    // The setup dialog's boxes.
    int RefreshAll();
    int SelectPaperByName(const QString& name);
    int SetPaperSourceByName(const QString& name);
    int SetMediaTypeByName(const QString& name);
    int SetPrintModeByName(const QString& name);
    QString GetPaperSizeName() const { return DriverChoiceName(m_papers, m_state.paperCode); }
    QString GetPaperSourceName() const { return DriverChoiceName(m_sources, m_state.source); }
    QString GetMediaTypeName() const { return DriverChoiceName(m_media, m_state.mediaType); }
    QString GetPrintModeName() const;
    static int PrintModeOfName(const QString& name);
    const CDriverChoiceList& PaperSizes() const { return m_papers; }
    const CDriverChoiceList& PaperSources() const { return m_sources; }
    const CDriverChoiceList& MediaTypes() const { return m_media; }

    const QString& PrinterName() const { return m_strPrinter; }
    const CPrinterDriverState& State() const { return m_state; }
    const std::shared_ptr<CPrinterDriver>& Driver() const { return m_driver; }
    void SetMediaLookup(MediaLookup lookup) { m_mediaLookup = std::move(lookup); }

protected:
    int OpenUtility(const QString& device, const CPrinterDriverState* state);
    bool Put(CPrinterDriverState next);
    bool LoadList(DriverList list, CDriverChoiceList& out);

    std::shared_ptr<CPrinterDriver> m_driver;
    QString m_strPrinter;
    CPrinterDriverState m_state;
    CDriverChoiceList m_papers, m_sources, m_media;
    int m_bFastMode = 0;
    MediaLookup m_mediaLookup;
    std::unique_ptr<QPrinter> m_dcPrinter;
};
