/*
 * Holds the settings of one print queue in m_state and changes them through the driver. OpenDriver
 * binds a queue and fills m_state; the setters copy m_state, change the copy and hand it to Put,
 * which stores it only if the driver accepts it. The ByName setters and most name getters search
 * the choice lists, so these have to be loaded first. ApplyMediaSettings and SetPaperSize turn the
 * program's own codes into the queue's, and ApplyToPrinter, JobOptions and CreatePrinterDC pass
 * the result on to printing.
 */
#include "CBJPrinterSetting.h"

#include "CPrintJobOptions.h"
#include "model/CPaperInfo.h"
#include "platform/CDC.h"

#include <QPrinter>

namespace {
const int kPhotoPaperNumber = 54;
const int kDiscMedia = 31;
} // namespace

CBJPrinterSetting::CBJPrinterSetting(std::shared_ptr<CPrinterDriver> driver)
    : m_driver(driver ? std::move(driver) : CPrinterDriver::Default())
{ }

CBJPrinterSetting::~CBJPrinterSetting() = default;

int CBJPrinterSetting::AttachPrinter(const QString& printerName, int)
{
    return OpenDriver(printerName, nullptr);
}

// Takes over the queue of other, with state in place of its settings when given. The queue is
// opened through this object's own driver, and a media lookup already set here is kept. An
// unattached or null other leaves this object reset.
int CBJPrinterSetting::CopyFrom(const CBJPrinterSetting* other, const CPrinterDriverState* state)
{
    if (!other || !other->IsAttached()) {
        Reset();
        return 0;
    }
    // Both values are copied before OpenDriver, whose Reset clears m_strPrinter and m_state;
    // references would be emptied if other were this object.
    const CPrinterDriverState copy = state ? *state : other->m_state;
    const QString device = other->m_strPrinter;
    if (!m_mediaLookup)
        m_mediaLookup = other->m_mediaLookup;
    return OpenDriver(device, &copy);
}

// Resets first, so a queue that cannot be opened leaves the adapter detached and not bound to the
// former one. m_bBJ is the flag that IsAttached tests.
int CBJPrinterSetting::OpenDriver(const QString& device, const CPrinterDriverState* state)
{
    Reset();
    CPrinterDriverState s;
    if (!m_driver || !m_driver->OpenMakersQueue(device, QStringLiteral("Canon"), state, s))
        return 0;
    m_strPrinter = device;
    m_state = s;
    m_bBJ = 1;
    m_bDiscTray = m_driver->Supports(device, DriverFeature::DiscTray) ? 1 : 0;
    m_bBorderless = m_driver->Supports(device, DriverFeature::Borderless) ? 1 : 0;
    return m_bBJ;
}

// Forgets the queue, its settings and its lists, but keeps the driver, the media lookup and the
// printer behind an open DC.
void CBJPrinterSetting::Reset()
{
    m_strPrinter.clear();
    m_bBJ = m_bDiscTray = m_bBorderless = 0;
    m_state = CPrinterDriverState();
    for (auto* list :
         {&m_papers, &m_sources, &m_cartridges, &m_media, &m_borderlessMedia, &m_qualities})
        list->clear();
}

// The setters change m_state only through here. On refusal the earlier settings stay whole, so a
// setter can simply report 0.
bool CBJPrinterSetting::Put(CPrinterDriverState next)
{
    if (!IsAttached() || !m_driver->Validate(m_strPrinter, next))
        return false;
    m_state = next;
    return true;
}

bool CBJPrinterSetting::LoadList(DriverList list, CDriverChoiceList& out) const
{
    out.clear();
    return IsAttached() && m_driver->GetChoices(m_strPrinter, list, out);
}

QStringList CBJPrinterSetting::JobOptions() const
{
    return IsAttached() ? m_driver->JobOptions(m_strPrinter, m_state) : QStringList();
}

bool CBJPrinterSetting::ApplyToPrinter(QPrinter& printer) const
{
    return IsAttached() && ApplyDriverState(printer, *m_driver, m_strPrinter, m_state);
}

std::unique_ptr<CPrinterDriverState> CBJPrinterSetting::GetDevModeCopy() const
{
    if (!IsAttached())
        return nullptr;
    return std::make_unique<CPrinterDriverState>(m_state);
}

// The caller gets the DC, while the QPrinter it is attached to stays in m_dcPrinter. Hand the DC
// back to DeletePrinterDC before asking for another, since a new one replaces that printer.
CDC* CBJPrinterSetting::CreatePrinterDC()
{
    if (!IsAttached())
        return nullptr;
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setPrinterName(m_strPrinter);
    ApplyToPrinter(*printer);
    auto dc = std::make_unique<CDC>();
    if (!dc->AttachPrinter(printer.get()))
        return nullptr;
    m_dcPrinter = std::move(printer);
    return dc.release();
}

void CBJPrinterSetting::DeletePrinterDC(CDC* dc)
{
    // The DC goes first because it is attached to the printer released next.
    delete dc;
    m_dcPrinter.reset();
}

int CBJPrinterSetting::TranslatePaperCode(int code, int* orientation) const
{
    // The program's codes are mapped only when orientation is given; otherwise code goes to the
    // driver as it is. With it, 257 becomes 54 with orientation 2, 258 becomes 54 with orientation
    // 1, 259 becomes 20, and an unlisted code such as 260 becomes 256.
    int number = code;
    if (orientation) {
        switch (code) {
        case 257:
            number = kPhotoPaperNumber;
            *orientation = 2;
            break;
        case 258:
            number = kPhotoPaperNumber;
            *orientation = 1;
            break;
        case 259: number = 20; break;
        case 261: number = 7; break;
        default:
            if (code > 256)
                number = 256;
        }
    }
    int translated = 256;
    if (!IsAttached() || !m_driver->TranslatePaperNumber(m_strPrinter, number, translated))
        return 256;
    return translated;
}

// Works in two steps: the disc tray first, if asked for and supported, then the media code. When
// both are given, the second step replaces the media type set by the first but leaves its paper.
int CBJPrinterSetting::ApplyMediaSettings(int tray, const std::string& media, int photoPaper)
{
    if (!IsAttached())
        return 1;
    if (tray && m_bDiscTray) {
        CPrinterDriverState s = m_state;
        s.mediaType = kDiscMedia;
        Put(s);
        CDriverChoiceList papers;
        LoadList(DriverList::PaperSize, papers);
        // Paper code 9 is used when no paper name begins with the tray's name.
        int id = 9;
        for (const auto& p : papers) {
            if (p.name.startsWith(QStringLiteral("CD-Rトレイ"))) {
                id = p.code;
                break;
            }
        }
        // Starts again from m_state, so a media type that Put refused is not carried into the
        // paper change.
        s = m_state;
        s.paperCode = id;
        Put(s);
    }
    if (media.empty())
        return 1;

    const CIntList* numbers = m_mediaLookup ? m_mediaLookup(LeadingNumber(media)) : nullptr;
    // Works on copies: lists that are still empty are loaded for this call only, and the member
    // lists stay as they were.
    CDriverChoiceList mediaList = m_media, borderlessList = m_borderlessMedia;
    if (mediaList.empty())
        LoadList(DriverList::MediaType, mediaList);
    if (photoPaper && borderlessList.empty())
        LoadList(DriverList::BorderlessMedia, borderlessList);
    int chosen = 0;
    bool allowsBorderless = false;
    if (numbers) {
        // The first number that the queue lists wins: for 5 then 8, with only 8 listed, chosen is
        // 8. With no match it stays 0.
        for (int n : *numbers) {
            if (DriverChoiceListed(mediaList, n)) {
                chosen = n;
                allowsBorderless = photoPaper && DriverChoiceListed(borderlessList, n);
                break;
            }
        }
    }
    CPrinterDriverState s = m_state;
    s.mediaType = chosen;
    // Borderless printing is tried only after the media type has been accepted. It is then kept,
    // with overhang 0, only if the queue can translate the photo paper number; otherwise it is
    // switched off again.
    if (Put(s) && m_bBorderless && allowsBorderless && SetBorderless(1)) {
        int photo = 0;
        if (m_driver->TranslatePaperNumber(m_strPrinter, kPhotoPaperNumber, photo))
            SetOverhang(0);
        else
            SetBorderless(0);
    }
    return 1;
}

int CBJPrinterSetting::SetPaperSize(int code, int orientation, int width, int height)
{
    if (!IsAttached())
        return 1;
    // May overwrite the orientation parameter: code 257 makes it 2 whatever the caller passed, and
    // SetOrientation below uses that value.
    const int translated = TranslatePaperCode(code, &orientation);
    const bool built = m_papers.empty();
    if (built)
        LoadList(DriverList::PaperSize, m_papers);
    const QString name = translated != 256 ? DriverChoiceName(m_papers, translated) : QString();
    if (!name.isEmpty()) {
        SetPaperSizeByName(name);
    } else if (DriverChoiceListed(m_papers, 256)) {
        // The queue does not name the paper but lists 256, so the caller's own width and height
        // are stored with that code.
        CPrinterDriverState s = m_state;
        s.paperCode = 256;
        s.width = width;
        s.length = height;
        Put(s);
    }
    // Cleared only now, because SetPaperSizeByName searches m_papers; a list that was loaded
    // before the call is kept.
    if (built)
        m_papers.clear();
    SetOrientation(orientation);
    return 1;
}

// Needs both the queue's photo paper code and borderless printing; either alone gives 0.
int CBJPrinterSetting::IsPhotoPaperMode() const
{
    int photo = 0;
    if (!IsAttached() || !m_driver->TranslatePaperNumber(m_strPrinter, kPhotoPaperNumber, photo))
        return 0;
    return m_state.paperCode == photo && IsBorderlessOn() ? 1 : 0;
}

int CBJPrinterSetting::GetOverhang() const
{
    if (!IsAttached() || !m_driver->Supports(m_strPrinter, DriverFeature::Overhang))
        return 0xFFFF;
    // Stored values outside 0 to 2, negative ones included, are reported as 3.
    const int value = m_state.overhang;
    return value >= 0 && value <= 2 ? value : 3;
}

int CBJPrinterSetting::SetOverhang(short index)
{
    if (index < 0 || !IsAttached() || !m_driver->Supports(m_strPrinter, DriverFeature::Overhang))
        return 0;
    CPrinterDriverState s = m_state;
    // Larger indexes are cut to 3, so 7 is stored as 3; negative ones were refused above.
    s.overhang = std::min<int>(index, 3);
    return Put(s) ? 1 : 0;
}

int CBJPrinterSetting::SetBorderless(int on)
{
    CPrinterDriverState s = m_state;
    s.borderless = on ? 1 : 0;
    return Put(s) ? 1 : 0;
}

int CBJPrinterSetting::SetOrientation(int orientation)
{
    if (!IsAttached())
        return 0;
    CPrinterDriverState s = m_state;
    s.orientation = orientation;
    return Put(s) ? 1 : 0;
}

int CBJPrinterSetting::SetCopies(int copies)
{
    CPrinterDriverState s = m_state;
    s.copies = copies;
    return Put(s) ? 1 : 0;
}

int CBJPrinterSetting::LoadPaperSizes()
{
    return LoadList(DriverList::PaperSize, m_papers) ? 1 : 0;
}

int CBJPrinterSetting::LoadPaperSources()
{
    return LoadList(DriverList::PaperSource, m_sources) ? 1 : 0;
}

int CBJPrinterSetting::LoadCartridges()
{
    return LoadList(DriverList::Cartridge, m_cartridges) ? 1 : 0;
}

int CBJPrinterSetting::LoadMediaTypes()
{
    return LoadList(DriverList::MediaType, m_media) ? 1 : 0;
}

// Takes only the codes from the driver and names them through QualityName, so a code other than 1
// to 3 is listed with an empty name.
int CBJPrinterSetting::FillQualities()
{
    CDriverChoiceList all;
    m_qualities.clear();
    if (!LoadList(DriverList::Quality, all))
        return 0;
    for (const auto& q : all)
        m_qualities.push_back({q.code, QualityName(q.code)});
    return 1;
}

QString CBJPrinterSetting::QualityName(int quality)
{
    switch (quality) {
    case 1: return QStringLiteral("きれい");
    case 2: return QStringLiteral("標準");
    case 3: return QStringLiteral("はやい");
    default: return {};
    }
}

int CBJPrinterSetting::SetPaperSizeByName(const QString& name)
{
    CPrinterDriverState s = m_state;
    s.paperCode = DriverChoiceCode(m_papers, name, 9);
    // Only code 256 uses an explicit size, so measurements left from an earlier custom paper are
    // removed for other codes.
    if (s.paperCode != 256)
        s.width = s.length = 0;
    return Put(s) ? 1 : 0;
}

int CBJPrinterSetting::SetPaperSourceByName(const QString& name)
{
    CPrinterDriverState s = m_state;
    s.source = DriverChoiceCode(m_sources, name, 0);
    return Put(s) ? 1 : 0;
}

int CBJPrinterSetting::SetCartridgeByName(const QString& name)
{
    CPrinterDriverState s = m_state;
    s.cartridge = DriverChoiceCode(m_cartridges, name, 0);
    return Put(s) ? 1 : 0;
}

int CBJPrinterSetting::SetMediaTypeByName(const QString& name)
{
    CPrinterDriverState s = m_state;
    s.mediaType = DriverChoiceCode(m_media, name, 0);
    return Put(s) ? 1 : 0;
}

// Searches the names made by FillQualities, not the driver's own, so that method has to run first.
int CBJPrinterSetting::SetQualityByName(const QString& name)
{
    CPrinterDriverState s = m_state;
    s.quality = DriverChoiceCode(m_qualities, name, 0);
    return Put(s) ? 1 : 0;
}

// Can change the settings: when the current media type has no name in m_media, the queue's default
// type is put in its place and named instead. Call LoadMediaTypes first, because in an empty list
// no type has a name.
QString CBJPrinterSetting::GetMediaTypeName()
{
    QString name = DriverChoiceName(m_media, m_state.mediaType);
    if (name.isEmpty() && IsAttached()) {
        CPrinterDriverState defaults;
        if (m_driver->GetDefaults(m_strPrinter, defaults)) {
            CPrinterDriverState s = m_state;
            s.mediaType = defaults.mediaType;
            if (Put(s))
                name = DriverChoiceName(m_media, m_state.mediaType);
        }
    }
    return name;
}
