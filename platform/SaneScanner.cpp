/*
 * Wraps the SANE C calls in a class that owns one open device handle and turns SANE's values into
 * Qt strings, doubles and plain structs. The methods that read or set an option look it up by name
 * through Find, then let its descriptor decide the type check, the buffer size and the conversion.
 * The library start is shared by a process-wide count, so Init must succeed before Devices or Open
 * can give a device. A lookup that finds nothing, or a closed device, ends in false, an empty
 * value or Inval, not in a SANE call.
 */
#include "SaneScanner.h"

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <cstring>
#include <vector>

namespace {

// Successful Init calls not yet matched by an Exit; the library runs while this is above zero.
int g_initCount = 0;

SANE_Handle H(void* h)
{
    return static_cast<SANE_Handle>(h);
}

} // namespace

// Vendor "A", model "B" and name "x:1" give "A B (x:1)". With vendor and model both empty only the
// blank between them is left, which trimming removes, so the name stands alone.
QString SaneDeviceInfo::Label() const
{
    QString label = QStringLiteral("%1 %2").arg(vendor, model).trimmed();
    return label.isEmpty() ? name : QStringLiteral("%1 (%2)").arg(label, name);
}

bool CSaneScanner::Init()
{
    if (g_initCount == 0) {
        SANE_Int version = 0;
        if (sane_init(&version, nullptr) != SANE_STATUS_GOOD)
            return false;
    }
    // Counted only after a successful start, so that a failed one leaves 0 and the next Init tries
    // again.
    ++g_initCount;
    return true;
}

void CSaneScanner::Exit()
{
    // The first test keeps an Exit without an Init from taking the count below zero. After two
    // Inits the first Exit leaves 1 and the second stops SANE. Open scanners must be closed before
    // that last Exit, because sane_exit ends their handles.
    if (g_initCount > 0 && --g_initCount == 0)
        sane_exit();
}

std::vector<SaneDeviceInfo> CSaneScanner::Devices(bool localOnly)
{
    std::vector<SaneDeviceInfo> out;
    if (g_initCount == 0)
        return out;
    const SANE_Device** list = nullptr;
    if (sane_get_devices(&list, localOnly ? SANE_TRUE : SANE_FALSE) != SANE_STATUS_GOOD || !list)
        return out;
    // A null pointer ends the list. SANE owns the list and its strings and may replace them at the
    // next sane_get_devices, so the texts are copied out.
    for (int i = 0; list[i]; ++i) {
        const SANE_Device* d = list[i];
        auto text = [](const char* s) { return s ? QString::fromLocal8Bit(s) : QString(); };
        out.push_back({text(d->name), text(d->vendor), text(d->model), text(d->type)});
    }
    return out;
}

QString CSaneScanner::StatusText(int status)
{
    return QString::fromLocal8Bit(sane_strstatus(SANE_Status(status)));
}

CSaneScanner::CSaneScanner() = default;

CSaneScanner::~CSaneScanner()
{
    Close();
}

// The device held before is closed first, so after a failed Open none is open and DeviceName is
// empty. An empty name searches network devices too, and gives Inval when nothing is found or the
// library is not started. Other failures are SANE's own status.
int CSaneScanner::Open(const QString& name)
{
    Close();
    QString device = name;
    if (device.isEmpty()) {
        const std::vector<SaneDeviceInfo> all = Devices(false);
        if (all.empty())
            return Inval;
        device = all.front().name;
    }
    SANE_Handle handle = nullptr;
    const QByteArray bytes = device.toLocal8Bit();
    const SANE_Status status = sane_open(bytes.constData(), &handle);
    if (status != SANE_STATUS_GOOD)
        return status;
    m_handle = handle;
    m_name = device;
    return Good;
}

// Resetting the handle lets Open and the destructor call this whether or not a device is open.
void CSaneScanner::Close()
{
    if (m_handle)
        sane_close(H(m_handle));
    m_handle = nullptr;
    m_name.clear();
}

// The search starts at 1 because SANE keeps option 0 for the number of options, and it ends at the
// null descriptor past the last one. Entries without a name are passed over. Callers therefore
// take any result of 0 or less as not found.
int CSaneScanner::Find(const char* name) const
{
    if (!m_handle)
        return -1;
    for (SANE_Int i = 1;; ++i) {
        const SANE_Option_Descriptor* d = sane_get_option_descriptor(H(m_handle), i);
        if (!d)
            return -1;
        if (d->name && std::strcmp(d->name, name) == 0)
            return i;
    }
}

bool CSaneScanner::HasOption(const char* name) const
{
    return Find(name) > 0;
}

// An option that exists but can only be read, or is switched off by the device's present settings,
// counts as not active.
bool CSaneScanner::IsActive(const char* name) const
{
    const int i = Find(name);
    if (i <= 0)
        return false;
    const SANE_Option_Descriptor* d = sane_get_option_descriptor(H(m_handle), i);
    return SANE_OPTION_IS_ACTIVE(d->cap) && SANE_OPTION_IS_SETTABLE(d->cap);
}

// value is written only when the answer is true.
bool CSaneScanner::GetNumber(const char* name, double& value) const
{
    const int i = Find(name);
    if (i <= 0)
        return false;
    const SANE_Option_Descriptor* d = sane_get_option_descriptor(H(m_handle), i);
    if ((d->type != SANE_TYPE_INT && d->type != SANE_TYPE_FIXED) ||
        d->size < int(sizeof(SANE_Word)))
        return false;
    // The size is in bytes and an option may be an array, which SANE writes whole. A size of 12
    // gives 12 / 4 + 1 = 4 words, enough for the three values; only the first is used.
    std::vector<SANE_Word> words(std::size_t(d->size) / sizeof(SANE_Word) + 1);
    if (sane_control_option(H(m_handle), i, SANE_ACTION_GET_VALUE, words.data(), nullptr) !=
        SANE_STATUS_GOOD)
        return false;
    // Fixed values are 16.16 numbers: the word 98304 is 98304 / 65536 = 1.5.
    value = d->type == SANE_TYPE_FIXED ? SANE_UNFIX(words[0]) : double(words[0]);
    return true;
}

bool CSaneScanner::SetNumber(const char* name, double value)
{
    const int i = Find(name);
    if (i <= 0)
        return false;
    const SANE_Option_Descriptor* d = sane_get_option_descriptor(H(m_handle), i);
    if (d->type != SANE_TYPE_INT && d->type != SANE_TYPE_FIXED)
        return false;
    if (!SANE_OPTION_IS_ACTIVE(d->cap) || !SANE_OPTION_IS_SETTABLE(d->cap))
        return false;
    std::vector<SANE_Word> words(std::size_t(d->size) / sizeof(SANE_Word) + 1);
    const SANE_Word w = d->type == SANE_TYPE_FIXED ? SANE_FIX(value) : SANE_Word(value + 0.5);
    // Each element of an array option gets the same value.
    for (SANE_Word& each : words)
        each = w;
    SANE_Int info = 0;
    // True means that SANE took the call. A device may settle on a nearby value, which GetNumber
    // then tells.
    return sane_control_option(H(m_handle), i, SANE_ACTION_SET_VALUE, words.data(), &info) ==
        SANE_STATUS_GOOD;
}

SaneNumberConstraint CSaneScanner::NumberConstraint(const char* name) const
{
    SaneNumberConstraint c;
    const int i = Find(name);
    if (i <= 0)
        return c;
    const SANE_Option_Descriptor* d = sane_get_option_descriptor(H(m_handle), i);
    const bool fixed = d->type == SANE_TYPE_FIXED;
    if (d->type != SANE_TYPE_INT && !fixed)
        return c;
    auto num = [fixed](SANE_Word w) { return fixed ? SANE_UNFIX(w) : double(w); };
    if (d->constraint_type == SANE_CONSTRAINT_RANGE && d->constraint.range) {
        c.valid = true;
        c.min = num(d->constraint.range->min);
        c.max = num(d->constraint.range->max);
        c.quant = num(d->constraint.range->quant);
    } else if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST && d->constraint.word_list) {
        const SANE_Word* list = d->constraint.word_list;
        // Element 0 of a SANE word list is its length: {3, 75, 150, 300} gives the list 75, 150,
        // 300. min and max come from its first and last entries, without a search.
        for (SANE_Word k = 1; k <= list[0]; ++k)
            c.list.push_back(num(list[k]));
        c.valid = !c.list.empty();
        if (c.valid) {
            c.min = c.list.front();
            c.max = c.list.back();
        }
    }
    return c;
}

QString CSaneScanner::GetString(const char* name) const
{
    const int i = Find(name);
    if (i <= 0)
        return QString();
    const SANE_Option_Descriptor* d = sane_get_option_descriptor(H(m_handle), i);
    if (d->type != SANE_TYPE_STRING || d->size <= 0)
        return QString();
    // The extra zero byte ends the text even when the device fills all of its size.
    std::vector<char> text(std::size_t(d->size) + 1, '\0');
    if (sane_control_option(H(m_handle), i, SANE_ACTION_GET_VALUE, text.data(), nullptr) !=
        SANE_STATUS_GOOD)
        return QString();
    return QString::fromLocal8Bit(text.data());
}

bool CSaneScanner::SetString(const char* name, const QString& value)
{
    const int i = Find(name);
    if (i <= 0)
        return false;
    const SANE_Option_Descriptor* d = sane_get_option_descriptor(H(m_handle), i);
    if (d->type != SANE_TYPE_STRING || !SANE_OPTION_IS_SETTABLE(d->cap))
        return false;
    QByteArray bytes = value.toLocal8Bit();
    // SANE's size counts the closing zero, so a size of 8 takes at most 7 bytes. They are counted
    // after the conversion to the local encoding, where one character may need several.
    if (bytes.size() >= d->size)
        return false;
    // Padded with zeros to the full size, since SANE may read that many bytes from the buffer.
    bytes.resize(d->size, '\0');
    SANE_Int info = 0;
    return sane_control_option(H(m_handle), i, SANE_ACTION_SET_VALUE, bytes.data(), &info) ==
        SANE_STATUS_GOOD;
}

QStringList CSaneScanner::StringList(const char* name) const
{
    QStringList out;
    const int i = Find(name);
    if (i <= 0)
        return out;
    const SANE_Option_Descriptor* d = sane_get_option_descriptor(H(m_handle), i);
    if (d->type == SANE_TYPE_STRING && d->constraint_type == SANE_CONSTRAINT_STRING_LIST &&
        d->constraint.string_list) {
        for (int k = 0; d->constraint.string_list[k]; ++k)
            out << QString::fromLocal8Bit(d->constraint.string_list[k]);
    }
    return out;
}

// SANE wants a start for each frame: when Parameters answered lastFrame false, this is called
// again after Eof.
int CSaneScanner::Start()
{
    return m_handle ? int(sane_start(H(m_handle))) : int(Inval);
}

int CSaneScanner::Parameters(SaneFrame& frame) const
{
    if (!m_handle)
        return Inval;
    SANE_Parameters p{};
    const SANE_Status status = sane_get_parameters(H(m_handle), &p);
    if (status != SANE_STATUS_GOOD)
        return status;
    // Copied as a number, which works because SaneFrame::Format has the values of SANE_Frame.
    // frame is left untouched on failure.
    frame.format = int(p.format);
    frame.lastFrame = p.last_frame != SANE_FALSE;
    frame.bytesPerLine = p.bytes_per_line;
    frame.pixelsPerLine = p.pixels_per_line;
    frame.lines = p.lines;
    frame.depth = p.depth;
    return Good;
}

// A Good answer may bring fewer bytes than maxLength, so the caller goes on by length until
// another status comes.
int CSaneScanner::Read(unsigned char* buffer, int maxLength, int& length)
{
    length = 0;
    if (!m_handle)
        return Inval;
    SANE_Int got = 0;
    const SANE_Status status = sane_read(H(m_handle), buffer, maxLength, &got);
    length = got;
    return status;
}

// The handle stays open, so another scan can be started on it.
void CSaneScanner::Cancel()
{
    if (m_handle)
        sane_cancel(H(m_handle));
}
