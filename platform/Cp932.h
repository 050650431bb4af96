// Code page 932 (Shift-JIS with the vendor rows). Text inside the program and in every file is
// kept as CP932 bytes in std::string; these functions convert at the edges (widgets, drawing,
// file-system paths). Conversion goes through iconv's "CP932".
#pragma once

#include <QString>
#include <QStringList>
#include <string>
#include <string_view>
#include <vector>

namespace cp932 {

// True when b starts a two-byte character (0x81-0x9F, 0xE0-0xFC).
constexpr bool IsLeadByte(unsigned char b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}
// True when b can be the second byte of a two-byte character (0x40-0x7E, 0x80-0xFC).
constexpr bool IsTrailByte(unsigned char b)
{
    return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}

// Length in bytes of the character that starts at s[i]: 2 for a lead byte followed by a byte,
// else 1 (a lead byte at the end counts as one byte).
std::size_t CharLength(std::string_view s, std::size_t i);

// CP932 to Unicode. A byte or pair that has no Unicode counterpart becomes U+FFFD; never fails.
QString ToQString(std::string_view cp932);
std::string ToUtf8(std::string_view cp932);

// A character that CP932 lacks, as a conversion met it: the byte offset of the '?' that stands
// for it in the result, and the character (one UTF-16 unit, or a surrogate pair).
struct Unkept {
    std::size_t offset = 0;
    QString character;
};

// Unicode to CP932. A character that CP932 lacks becomes '?'; never fails. lost, when given,
// receives those characters in the order they come.
std::string FromQString(const QString& text, std::vector<Unkept>* lost = nullptr);
std::string FromUtf8(std::string_view utf8);

// The characters of text that CP932 lacks (those FromQString turns into '?'), each once, in the
// order they first come. Every place that tells a user what a text kept as CP932 loses asks this.
QStringList Unencodable(const QString& text);

// True when every character of text exists in CP932.
bool CanEncode(const QString& text);

} // namespace cp932

// Conversions for the file system: stored names are CP932, paths on Linux are UTF-8.
inline QString Cp932Path(std::string_view cp932)
{
    return cp932::ToQString(cp932);
}
