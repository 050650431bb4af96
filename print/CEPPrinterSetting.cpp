/*
 * Keeps the settings of one attached printer as a driver state and changes them only in steps the
 * driver accepts. OpenUtility attaches the queue and takes over its state; after that the setters
 * alter a copy of the state and hand it to Put, which validates and stores it. The lists of
 * papers, sources and media serve the lookups by name, so RefreshAll should run before a selection
 * by name, though some methods load a list for themselves. The state finally leaves through
 * JobOptions or through a QPrinter and its device context.
 */
#include "CEPPrinterSetting.h"

#include "CPrintJobOptions.h"
#include "model/CPaperInfo.h"
#include "platform/CDC.h"

#include <QPrinter>

namespace {
// These codes carry a size of their own: FindPaperBySize takes them only as second choice, and
// SelectPaperByName fetches their dimensions from the driver.
bool IsUserSizeCode(int code)
{
    return code == 256 || (code >= 768 && code <= 797);
}
} // namespace

// A null driver is replaced by the default one.
CEPPrinterSetting::CEPPrinterSetting(std::shared_ptr<CPrinterDriver> driver)
    : m_driver(driver ? std::move(driver) : CPrinterDriver::Default())
{ }

CEPPrinterSetting::~CEPPrinterSetting() = default;

// Must be applied once only, since its outputs overlap its inputs: 261 becomes 257, and a second
// pass would turn that into 282.
int CEPPrinterSetting::MapPaperCode(int code)
{
    switch (code) {
    case 257: return 282;
    case 259: return 263;
    case 260: return 264;
    case 261: return 257;
    default: return code;
    }
}

int CEPPrinterSetting::AttachPrinter(const QString& printerName, int)
{
    return OpenUtility(printerName, nullptr);
}

// Without a usable source object this one ends up detached. The queue is opened through this
// object's own driver, and a media lookup already set here is kept.
int CEPPrinterSetting::CopyFrom(const CEPPrinterSetting* other, const CPrinterDriverState* state)
{
    if (!other || !other->IsAttached()) {
        Reset();
        return 0;
    }
    // State and name are copied before OpenUtility, whose Reset empties both; with references,
    // copying an object from itself would lose them.
    const CPrinterDriverState copy = state ? *state : other->m_state;
    const QString device = other->m_strPrinter;
    if (!m_mediaLookup)
        m_mediaLookup = other->m_mediaLookup;
    return OpenUtility(device, &copy);
}

// Resets first, so a failed opening leaves no printer attached. The new name and state are stored
// only after the driver has accepted the queue for the given maker.
int CEPPrinterSetting::OpenUtility(const QString& device, const CPrinterDriverState* state)
{
    Reset();
    CPrinterDriverState s;
    if (!m_driver || !m_driver->OpenMakersQueue(device, QStringLiteral("EPSON"), state, s))
        return 0;
    m_strPrinter = device;
    m_state = s;
    return 1;
}

// Clears what belongs to the attached printer; the driver, the media lookup and the printer behind
// a device context stay.
void CEPPrinterSetting::Reset()
{
    m_strPrinter.clear();
    m_state = CPrinterDriverState();
    m_papers.clear();
    m_sources.clear();
    m_media.clear();
    m_bFastMode = 0;
}

// Takes the state by value because Validate may adjust it. What is stored is the adjusted version,
// and on failure the old state remains complete.
bool CEPPrinterSetting::Put(CPrinterDriverState next)
{
    if (!IsAttached() || !m_driver->Validate(m_strPrinter, next))
        return false;
    m_state = next;
    return true;
}

// Entries without a name or with more than 255 characters are dropped. True says only that the
// driver answered; the list may still be empty.
bool CEPPrinterSetting::LoadList(DriverList list, CDriverChoiceList& out)
{
    out.clear();
    CDriverChoiceList all;
    if (!IsAttached() || !m_driver->GetChoices(m_strPrinter, list, all))
        return false;
    for (auto& c : all)
        if (!c.name.isEmpty() && c.name.size() <= 255)
            out.push_back(std::move(c));
    return true;
}

QStringList CEPPrinterSetting::JobOptions() const
{
    return IsAttached() ? m_driver->JobOptions(m_strPrinter, m_state) : QStringList();
}

bool CEPPrinterSetting::ApplyToPrinter(QPrinter& printer) const
{
    if (!IsAttached())
        return false;
    return ApplyDriverState(printer, *m_driver, m_strPrinter, m_state);
}

// The state is applied to the printer before the context is attached to it. The context refers to
// the QPrinter, so the member keeps that alive; if attaching fails, both are freed here. The
// caller hands the context back through DeletePrinterDC.
CDC* CEPPrinterSetting::CreatePrinterDC()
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

void CEPPrinterSetting::DeletePrinterDC(CDC* dc)
{
    // The context goes first, because it is attached to the printer released after it.
    delete dc;
    m_dcPrinter.reset();
}

// With the tray, disc source, A4, orientation and media are set one after the other, and the first
// refusal ends the call with 0 while the steps before it stay in effect. A media text given as
// well is then applied on top.
int CEPPrinterSetting::ApplyMediaSettings(int tray, const std::string& media, int rollPaper)
{
    if (!IsAttached())
        return 0;
    int result = 1;
    if (tray) {
        CPrinterDriverState s = m_state;
        s.source = 4;
        if (!Put(s))
            return 0;
        s.paperCode = 9;
        s.width = s.length = 0;
        if (!Put(s))
            return 0;
        s.orientation = 1;
        if (!Put(s))
            return 0;
        result = SetMediaType(283);
    } else {
        // The tray's source stays; otherwise roll paper or the normal source.
        const bool built = m_sources.empty();
        // SetPaperSourceByName looks names up in this list, so it must be filled first. The flag
        // remembers that it was empty, and it is emptied again afterwards.
        if (built)
            LoadList(DriverList::PaperSource, m_sources);
        const QString roll = DriverChoiceName(m_sources, 257);
        // If the queue has no roll source or refuses it, the normal source is tried instead.
        if (rollPaper && !roll.isEmpty() && SetPaperSourceByName(roll)) {
            NormalizeRollPaperFlags();
        } else {
            const QString normal = DriverChoiceName(m_sources, 7);
            if (!normal.isEmpty())
                SetPaperSourceByName(normal);
        }
        if (built)
            m_sources.clear();
    }
    if (media.empty())
        return result;

    // The lookup gives media codes in order of preference, and the first one the queue lists is
    // taken. With 5 and 3 wanted and 1 to 4 listed the choice is 3; with no match it is 1.
    const CIntList* numbers = m_mediaLookup ? m_mediaLookup(LeadingNumber(media)) : nullptr;
    const bool built = m_media.empty();
    if (built)
        LoadList(DriverList::MediaType, m_media);
    int chosen = 1;
    if (numbers) {
        for (int n : *numbers) {
            if (DriverChoiceListed(m_media, n)) {
                chosen = n;
                break;
            }
        }
    }
    if (built)
        m_media.clear();
    return SetMediaType(chosen);
}

// A media of -1 keeps the present one and only renews the fast mode flag, which changes only when
// the whole call succeeds.
int CEPPrinterSetting::SetMediaType(int media)
{
    if (!IsAttached())
        return 0;
    // Probe whether the media takes the fast mode, then put the former quality back.
    CPrinterDriverState probe = m_state;
    const int quality = probe.quality;
    probe.quality = 2;
    if (media != -1)
        probe.mediaType = media;
    if (!m_driver->Validate(m_strPrinter, probe))
        return 0;
    // Validate may accept the state yet replace a quality it does not offer, so a 2 that survives
    // shows that the fast mode exists.
    const int fast = probe.quality == 2;
    probe.quality = quality;
    if (!Put(probe))
        return 0;
    m_bFastMode = fast;
    return 1;
}

// Width and length must both match exactly. A named paper wins over a user paper of the same size,
// whichever comes first; of several user papers the first is kept, and -1 means none.
int CEPPrinterSetting::FindPaperBySize(int width, int length)
{
    CDriverChoiceList papers;
    if (!IsAttached() || !m_driver->GetChoices(m_strPrinter, DriverList::PaperSize, papers))
        return -1;
    int userMatch = -1;
    for (const auto& p : papers) {
        int w = 0, l = 0;
        if (!m_driver->GetPaperDimensions(m_strPrinter, p.code, w, l) || w != width || l != length)
            continue;
        if (!IsUserSizeCode(p.code))
            return p.code;
        if (userMatch < 0)
            userMatch = p.code;
    }
    return userMatch;
}

// Returns 1 on every path, also when no printer is attached or the driver refuses, so the result
// does not tell whether the paper was set.
int CEPPrinterSetting::SetPaperSize(int code, int orientation, int width, int height)
{
    if (!IsAttached())
        return 1;
    const int mapped = MapPaperCode(code);
    const bool built = m_papers.empty();
    if (built)
        LoadList(DriverList::PaperSize, m_papers);

    bool named = false;
    // A user size that equals a listed paper is set under that paper's code.
    if (mapped == 256) {
        const int found = FindPaperBySize(width, height);
        if (found >= 0 && DriverChoiceListed(m_papers, found)) {
            CPrinterDriverState s = m_state;
            s.paperCode = found;
            Put(s);
            named = true;
        }
    } else if (DriverChoiceListed(m_papers, mapped)) {
        CPrinterDriverState s = m_state;
        s.paperCode = mapped;
        s.width = s.length = 0;
        Put(s);
        named = true;
    }
    // The user size only when no named paper was set; without the driver's limits the size is
    // handed over unclamped and the driver judges it.
    if (!named && DriverChoiceListed(m_papers, 256)) {
        int minW = 0, minL = 0, maxW = 0, maxL = 0;
        if (m_driver->GetUserSizeRange(m_strPrinter, minW, minL, maxW, maxL)) {
            // std::clamp needs an upper bound not below the lower one, which std::max ensures.
            // With limits of 890 and 3290, a width of 500 becomes 890.
            width = std::clamp(width, minW, std::max(minW, maxW));
            height = std::clamp(height, minL, std::max(minL, maxL));
        }
        CPrinterDriverState s = m_state;
        s.paperCode = 256;
        s.width = width;
        s.length = height;
        Put(s);
    }
    if (built)
        m_papers.clear();
    // Set in a step of its own, so that a refused paper does not hold back the orientation.
    SetOrientation(orientation);
    return 1;
}

int CEPPrinterSetting::IsRollPaperMode() const
{
    return IsAttached() && m_state.source == 257 && (m_state.rollFlags & 4) ? 1 : 0;
}

// Keeps bits 4, 8 and 32 and clears the rest: 52 (4 + 16 + 32) becomes 36. Without bit 4 there is
// nothing to tidy, which counts as success.
int CEPPrinterSetting::NormalizeRollPaperFlags()
{
    if (!IsAttached())
        return 0;
    if (!(m_state.rollFlags & 4))
        return 1;
    CPrinterDriverState s = m_state;
    s.rollFlags &= 4 | 8 | 32;
    return Put(s) ? 1 : 0;
}

int CEPPrinterSetting::SetCopies(int copies)
{
    if (!IsAttached())
        return 0;
    CPrinterDriverState s = m_state;
    s.copies = copies;
    return Put(s) ? 1 : 0;
}

int CEPPrinterSetting::SetOrientation(int orientation)
{
    if (!IsAttached())
        return 0;
    // An unchanged orientation is answered without asking the driver.
    if (m_state.orientation == orientation)
        return 1;
    CPrinterDriverState s = m_state;
    s.orientation = orientation;
    return Put(s) ? 1 : 0;
}

// Each result goes into its own variable so that the four steps all run even when an early one
// fails; joining the calls with && would skip the later ones.
int CEPPrinterSetting::RefreshAll()
{
    const bool a = LoadList(DriverList::PaperSource, m_sources);
    const bool b = LoadList(DriverList::MediaType, m_media);
    const bool c = LoadList(DriverList::PaperSize, m_papers);
    const bool d = SetMediaType(-1) != 0;
    return a && b && c && d ? 1 : 0;
}

// Looks only in the loaded paper list, so an empty list finds nothing. Code 0 is the answer for an
// unknown name.
int CEPPrinterSetting::SelectPaperByName(const QString& name)
{
    const int code = DriverChoiceCode(m_papers, name, 0);
    if (!IsAttached() || code == 0)
        return 0;
    if (code == m_state.paperCode)
        return 1;
    CPrinterDriverState s = m_state;
    s.paperCode = code;
    if (IsUserSizeCode(code)) {
        // A user paper the queue names carries its own size.
        if (!m_driver->GetPaperDimensions(m_strPrinter, code, s.width, s.length))
            return 0;
        if (!Put(s))
            return 0;
        // The lists are loaded anew after a user paper is set; a failure there does not change the
        // result, since the paper is already in place.
        RefreshAll();
        return 1;
    }
    s.width = s.length = 0;
    return Put(s) ? 1 : 0;
}

// Media and papers are reloaded even when the source is unchanged. A result of 0 can therefore
// mean that the reloading failed although the new source is already stored.
int CEPPrinterSetting::SetPaperSourceByName(const QString& name)
{
    const int code = DriverChoiceCode(m_sources, name, 0);
    if (!IsAttached() || code == 0)
        return 0;
    if (code != m_state.source) {
        CPrinterDriverState s = m_state;
        s.source = code;
        if (!Put(s))
            return 0;
    }
    const bool a = LoadList(DriverList::MediaType, m_media);
    const bool b = LoadList(DriverList::PaperSize, m_papers);
    return a && b && SetMediaType(-1) ? 1 : 0;
}

int CEPPrinterSetting::SetMediaTypeByName(const QString& name)
{
    const int code = DriverChoiceCode(m_media, name, 0);
    if (code == 0)
        return 0;
    return SetMediaType(code);
}

// An unknown name gives 3, for which GetPrintModeName has no name and returns an empty text.
int CEPPrinterSetting::PrintModeOfName(const QString& name)
{
    if (name == QStringLiteral("きれい"))
        return 1;
    if (name == QStringLiteral("速い"))
        return 2;
    return 3;
}

QString CEPPrinterSetting::GetPrintModeName() const
{
    switch (m_state.quality) {
    case 1: return QStringLiteral("きれい");
    case 2: return QStringLiteral("速い");
    default: return {};
    }
}

// The driver may accept the state and still put another quality in place, so 1 does not prove that
// the mode was taken; GetPrintModeName shows what is stored.
int CEPPrinterSetting::SetPrintModeByName(const QString& name)
{
    if (!IsAttached())
        return 0;
    const int quality = PrintModeOfName(name);
    if (quality == m_state.quality)
        return 1;
    CPrinterDriverState s = m_state;
    s.quality = quality;
    return Put(s) ? 1 : 0;
}
