#include "Cp932.h"

#include <cerrno>
#include <iconv.h>

namespace cp932 {

namespace {

// One converter per direction and thread, opened on first use: iconv handles are not thread
// safe, and print workers convert the text of every label at once.
struct Converter {
    iconv_t handle;
    Converter(const char* to, const char* from) : handle(iconv_open(to, from)) { }
    ~Converter()
    {
        if (handle != iconv_t(-1))
            iconv_close(handle);
    }
};

Converter& Decoder()
{
    thread_local Converter c("UTF-16LE", "CP932");
    return c;
}

Converter& Encoder()
{
    thread_local Converter c("CP932", "UTF-16LE");
    return c;
}

// Converts one unit (a CP932 character, or one UTF-16 character) and appends the result.
// Answers false when iconv rejects it.
bool ConvertUnit(Converter& c, const char* in, std::size_t inLen, std::string& out)
{
    if (c.handle == iconv_t(-1))
        return false;
    char buf[16];
    char* inPtr = const_cast<char*>(in);
    std::size_t inLeft = inLen;
    char* outPtr = buf;
    std::size_t outLeft = sizeof buf;
    iconv(c.handle, nullptr, nullptr, nullptr, nullptr);
    std::size_t r = iconv(c.handle, &inPtr, &inLeft, &outPtr, &outLeft);
    if (r == std::size_t(-1) || inLeft != 0)
        return false;
    out.append(buf, std::size_t(outPtr - buf));
    return true;
}

} // namespace

std::size_t CharLength(std::string_view s, std::size_t i)
{
    if (i < s.size() && IsLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size())
        return 2;
    return 1;
}

QString ToQString(std::string_view text)
{
    QString result;
    result.reserve(int(text.size()));
    Converter& c = Decoder();
    std::string unit;
    for (std::size_t i = 0; i < text.size();) {
        unsigned char b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            result.append(QChar(b));
            ++i;
            continue;
        }
        std::size_t len = CharLength(text, i);
        unit.clear();
        if (ConvertUnit(c, text.data() + i, len, unit) && unit.size() >= 2) {
            result.append(QString::fromUtf16(reinterpret_cast<const char16_t*>(unit.data()),
                                             qsizetype(unit.size() / 2)));
        } else {
            result.append(QChar(0xFFFD));
        }
        i += len;
    }
    return result;
}

std::string ToUtf8(std::string_view text)
{
    return ToQString(text).toStdString();
}

std::string FromQString(const QString& text, std::vector<Unkept>* lost)
{
    std::string result;
    result.reserve(std::size_t(text.size()) * 2);
    Converter& c = Encoder();
    for (qsizetype i = 0; i < text.size();) {
        char16_t ch = text.at(i).unicode();
        if (ch < 0x80) {
            result.push_back(char(ch));
            ++i;
            continue;
        }
        qsizetype n = (QChar::isHighSurrogate(ch) && i + 1 < text.size() &&
                       QChar::isLowSurrogate(text.at(i + 1).unicode()))
            ? 2
            : 1;
        const char* in = reinterpret_cast<const char*>(text.constData() + i);
        if (!ConvertUnit(c, in, std::size_t(n) * 2, result)) {
            if (lost)
                lost->push_back({result.size(), text.mid(i, n)});
            result.push_back('?');
        }
        i += n;
    }
    return result;
}

std::string FromUtf8(std::string_view utf8)
{
    return FromQString(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
}

QStringList Unencodable(const QString& text)
{
    std::vector<Unkept> lost;
    FromQString(text, &lost);
    QStringList characters;
    for (const Unkept& u : lost)
        if (!characters.contains(u.character))
            characters << u.character;
    return characters;
}

bool CanEncode(const QString& text)
{
    std::vector<Unkept> lost;
    FromQString(text, &lost);
    return lost.empty();
}

} // namespace cp932
