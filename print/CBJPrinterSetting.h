// The Canon BJ printer adapter: binds to a Canon print queue and puts the media type, cartridge,
// quality, paper size (photo paper, the CD-R tray), borderless printing and its overhang,
// orientation and copies of a card into the queue's settings, which a print job then takes.
#pragma once

#include "CPrinterDriver.h"

#include <QString>
#include <functional>
#include <memory>
#include <string>

class CDC;
class CIntList;
class QPrinter;

class CBJPrinterSetting {
public:
    using MediaLookup = std::function<const CIntList*(int)>;

    explicit CBJPrinterSetting(std::shared_ptr<CPrinterDriver> driver = {});
    virtual ~CBJPrinterSetting();

    // Binds the adapter to a queue. Nonzero (the BJ flag) when it is a Canon queue whose
    // settings can be read.
    virtual int AttachPrinter(const QString& printerName, int flags);
    int CopyFrom(const CBJPrinterSetting* other, const CPrinterDriverState* state = nullptr);
    virtual void Reset();
    bool IsAttached() const { return m_bBJ != 0; }

    virtual CDC* CreatePrinterDC();
    virtual void DeletePrinterDC(CDC* dc);
    bool ApplyToPrinter(QPrinter& printer) const;
    QStringList JobOptions() const;
    // A copy of the adapter's settings; null when not attached.
    std::unique_ptr<CPrinterDriverState> GetDevModeCopy() const;

    // Program paper code to the queue's paper code; codes 257 and 258 (photo paper) fill the
    // orientation when one is given. 256 when the queue has no such paper.
    int TranslatePaperCode(int code, int* orientation) const;

    // Tray flag, media code text, photo-paper flag. Always 1.
    virtual int ApplyMediaSettings(int tray, const std::string& media, int photoPaper);
    // Program paper code, orientation, width and length in 1/10 mm. Always 1.
    virtual int SetPaperSize(int code, int orientation, int width, int height);
    virtual int IsPhotoPaperMode() const;
    int IsBorderlessOn() const { return IsAttached() && m_state.borderless == 1; }
    // The overhang 0..3; 0xFFFF (-1 as a signed 16-bit value) when the queue has none.
    int GetOverhang() const;
    int SetOverhang(short index);
    int SetBorderless(int on);
    int SetOrientation(int orientation);
    int GetOrientation() const { return IsAttached() ? m_state.orientation : 0; }
    int SetCopies(int copies);
    int HasDiscTray() const { return m_bDiscTray; }
    int HasBorderless() const { return m_bBorderless; }

    // The setup dialog's boxes.
    int LoadPaperSizes();
    int LoadPaperSources();
    int LoadCartridges();
    int LoadMediaTypes();
    int FillQualities();
    int SetPaperSizeByName(const QString& name);
    int SetPaperSourceByName(const QString& name);
    int SetCartridgeByName(const QString& name);
    int SetMediaTypeByName(const QString& name);
    int SetQualityByName(const QString& name);
    QString GetPaperSizeName() const { return DriverChoiceName(m_papers, m_state.paperCode); }
    QString GetPaperSourceName() const { return DriverChoiceName(m_sources, m_state.source); }
    QString GetCartridgeName() const { return DriverChoiceName(m_cartridges, m_state.cartridge); }
    QString GetMediaTypeName();
    QString GetQualityName() const { return QualityName(m_state.quality); }
    static QString QualityName(int quality);
    const CDriverChoiceList& PaperSizes() const { return m_papers; }
    const CDriverChoiceList& PaperSources() const { return m_sources; }
    const CDriverChoiceList& Cartridges() const { return m_cartridges; }
    const CDriverChoiceList& MediaTypes() const { return m_media; }
    const CDriverChoiceList& Qualities() const { return m_qualities; }

    const QString& PrinterName() const { return m_strPrinter; }
    const CPrinterDriverState& State() const { return m_state; }
    const std::shared_ptr<CPrinterDriver>& Driver() const { return m_driver; }
    void SetMediaLookup(MediaLookup lookup) { m_mediaLookup = std::move(lookup); }

protected:
    int OpenDriver(const QString& device, const CPrinterDriverState* state);
    bool Put(CPrinterDriverState next);
    bool LoadList(DriverList list, CDriverChoiceList& out) const;

    std::shared_ptr<CPrinterDriver> m_driver;
    QString m_strPrinter;
    int m_bBJ = 0;
    int m_bDiscTray = 0;
    int m_bBorderless = 0;
    CPrinterDriverState m_state;
    CDriverChoiceList m_papers, m_sources, m_cartridges, m_media, m_borderlessMedia, m_qualities;
    MediaLookup m_mediaLookup;
    std::unique_ptr<QPrinter> m_dcPrinter;
};
