#include "DecimalText.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>

double StrtodC(const char* text, const char** end)
{
    if (end)
        *end = text;
    if (!text)
        return 0.0;
    const char* p = text;
    while (std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    if (*p == '+' || *p == '-') // one sign only
        return 0.0;
    double value = 0.0;
    const std::from_chars_result r =
        std::from_chars(p, p + std::strlen(p), value, std::chars_format::general);
    if (r.ec == std::errc::invalid_argument)
        return 0.0;
    if (end) // a number out of range is passed over all the same, as strtod does
        *end = r.ptr;
    return negative ? -value : value;
}

double AtofC(const char* text)
{
    return StrtodC(text, nullptr);
}

std::string FormatFixedC(double value, int decimals, int width, bool zeroPad)
{
    decimals = decimals < 0 ? 6 : decimals;
    const bool negative = std::signbit(value) && !std::isnan(value);
    // 309 digits before the point at most, as many after as asked.
    std::string digits(std::size_t(330 + decimals), '\0');
    const std::to_chars_result r = std::isfinite(value)
        ? std::to_chars(digits.data(), digits.data() + digits.size(), std::fabs(value),
                        std::chars_format::fixed, decimals)
        : std::to_chars(digits.data(), digits.data() + digits.size(), std::fabs(value));
    digits.resize(r.ec == std::errc() ? std::size_t(r.ptr - digits.data()) : 0);
    std::string out = negative ? "-" : "";
    const std::size_t length = out.size() + digits.size();
    if (width > 0 && length < std::size_t(width)) {
        const std::size_t fill = std::size_t(width) - length;
        if (zeroPad && std::isfinite(value))
            out.append(fill, '0');
        else
            out.insert(0, fill, ' ');
    }
    return out + digits;
}
