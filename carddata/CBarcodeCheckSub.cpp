/*
 * Decides whether a CP932 text can be drawn as a given barcode, and in what cut form. The two
 * Accept methods are the full rules: they trim where the symbology asks for it, test the length
 * and pass the text to one of the character tests, which can also be called alone. Those tests
 * walk the bytes, fail at the first one that does not fit and hold no state, so calls may come in
 * any order.
 */
#include "CBarcodeCheckSub.h"

#include "platform/Cp932.h"
#include "res/StringTable.h"

#include <cstring>

QUORVI_IMPLEMENT_DYNCREATE(CBarcodeCheckSub, CObject)

namespace {

constexpr unsigned char kMarker = 0xDB;

bool IsDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

bool IsUpper(unsigned char c)
{
    return c >= 'A' && c <= 'Z';
}

bool InSet(unsigned char c, const char* set)
{
    // strchr also finds the closing zero of the set, so a zero byte has to be ruled out first.
    return c != 0 && std::strchr(set, c) != nullptr;
}

bool IsCode39Char(unsigned char c)
{
    return IsDigit(c) || IsUpper(c) || InSet(c, "-. $/+%");
}

// Printable ASCII: digits, both cases of letters and the 33 other characters from space to "~".
bool IsCode128Char(unsigned char c)
{
    return c >= 0x20 && c <= 0x7E;
}

bool IsNw7StartStop(unsigned char c)
{
    return InSet(c, "ABCDabcdTtNnEe*");
}

bool IsNw7Inner(unsigned char c)
{
    return IsDigit(c) || InSet(c, "-$:/.+");
}

bool IsSpace(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

int Fail(int report, UINT id)
{
    if (report)
        AfxMessageBox(id, MB_OK);
    return 0;
}

} // namespace

std::string CBarcodeCheckSub::Trim(const std::string& text)
{
    std::size_t b = 0, e = text.size();
    while (b < e && IsSpace(static_cast<unsigned char>(text[b])))
        ++b;
    while (e > b && IsSpace(static_cast<unsigned char>(text[e - 1])))
        --e;
    return text.substr(b, e - b);
}

int CBarcodeCheckSub::IsDigits(const std::string& text) const
{
    for (unsigned char c : text)
        if (!IsDigit(c))
            return 0;
    return 1;
}

int CBarcodeCheckSub::IsCode39Text(const std::string& text) const
{
    for (unsigned char c : text)
        if (!IsCode39Char(c))
            return 0;
    return 1;
}

int CBarcodeCheckSub::IsCode128Text(const std::string& text, int markerCount) const
{
    // Markers are single-byte 0xDB bytes; a 0xDB trail byte of a double-byte character is not one.
    int markers = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (cp932::IsLeadByte(c)) {
            ++i;
            continue;
        }
        if (c == kMarker)
            ++markers;
    }
    // The total has to be known before a marker can be judged: with markerCount 2, a text holding
    // one marker fails at that marker. A double-byte character fails at its lead byte, which is
    // neither printable ASCII nor the marker.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (IsCode128Char(c))
            continue;
        if (c == kMarker && markers == markerCount)
            continue;
        return 0;
    }
    return 1;
}

int CBarcodeCheckSub::IsNw7Text(const std::string& text, int report) const
{
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // Tested before the position, so a double-byte character at either end gives message 42012
        // and not 42013.
        if (cp932::IsLeadByte(c))
            return Fail(report, 42012);
        // A123B passes; in A12C3B the inner C fails with 42012.
        if (i == 0 || i == n - 1) {
            if (!IsNw7StartStop(c))
                return Fail(report, 42013);
        } else if (!IsNw7Inner(c)) {
            return Fail(report, 42012);
        }
    }
    return 1;
}

int CBarcodeCheckSub::HasPostalCodeHead(const std::string& text) const
{
    if (text.size() < 7)
        return 0;
    for (std::size_t i = 0; i < 7; ++i)
        if (!IsDigit(static_cast<unsigned char>(text[i])))
            return 0;
    return 1;
}

int CBarcodeCheckSub::IsCustomerBarText(const std::string& text) const
{
    for (unsigned char c : text)
        if (!IsDigit(c) && !IsUpper(c) && c != '-')
            return 0;
    return 1;
}

int CBarcodeCheckSub::IsQrText(const std::string& text) const
{
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char l = static_cast<unsigned char>(text[i]);
        if (!cp932::IsLeadByte(l))
            continue;
        const unsigned char t = i + 1 < n ? static_cast<unsigned char>(text[i + 1]) : 0;
        // The bounds are byte pairs: 0xEA 0xA4 still passes, 0xEA 0xA5 fails, and so does any lead
        // byte from 0xEB up.
        if ((l == 0x81 && t < 0x40) || (l == 0x9F && t > 0xFC) || (l == 0xE0 && t < 0x40) ||
            (l == 0xEA && t > 0xA4) || l > 0xEA)
            return 0;
        // Steps over the trail byte, which may itself have the value of a lead byte.
        ++i;
    }
    return 1;
}

int CBarcodeCheckSub::AcceptBarcodeText(int symbology, const std::string& text, int markerCount,
                                        std::string* accepted) const
{
    if (text.empty())
        return 0;
    // CODE 39, CODE 128 and QR keep their outer spaces: a space is a character they can hold.
    const bool trims = symbology == 0 || symbology == 1 || symbology == 4 || symbology == 5 ||
        symbology == 6 || symbology == 7;
    std::string s = trims ? Trim(text) : text;
    const std::size_t n = s.size();
    int ok = 0;
    switch (symbology) {
    case 0:   // JAN-8: 7 digits, or 8 with the typed check digit dropped
    case 1:   // JAN-13
    case 4:   // UPC-A
    case 5: { // UPC-E
        // Indexed by symbology; the zeros at 2 and 3 are fillers, as those codes have their own
        // cases below.
        static constexpr std::size_t kData[] = {7, 12, 0, 0, 11, 6};
        const std::size_t data = kData[symbology];
        if (n != data && n != data + 1)
            return 0;
        // For JAN-8 the 8 digits 12345678 become 1234567, and the seven that remain are tested.
        s.resize(data);
        ok = IsDigits(s);
        break;
    }
    case 2: ok = n <= 32 && IsCode39Text(s); break;
    case 3: ok = n <= 32 && IsCode128Text(s, markerCount); break;
    case 6: ok = n <= 32 && IsNw7Text(s, 0); break;
    case 7: ok = n <= 32 && IsDigits(s); break;
    case 100: ok = IsQrText(s); break;
    default: return 0;
    }
    if (ok && accepted)
        *accepted = s;
    return ok;
}

int CBarcodeCheckSub::AcceptCustomerBarText(const std::string& text, std::string* trimmed) const
{
    const std::string s = Trim(text);
    if (trimmed)
        *trimmed = s;
    if (s.size() < 7 || !HasPostalCodeHead(s))
        return 0;
    // 12345673-20 passes with the rest 3-20; a lower-case letter or a space in the rest fails.
    return s.size() == 7 || IsCustomerBarText(s.substr(7)) ? 1 : 0;
}
