/*
 * Reads text data files into lines and takes a line apart into its value, fields or version.
 * ReadLines delivers the lines, the trimming and comparing helpers serve to recognise them,
 * GetDefinitionValue cuts a line down to its value, and SplitValues divides such a value into
 * fields. The functions share no state. The trimming helpers answer views into the caller's text,
 * which must outlive them.
 */
#include "DefinitionText.h"

#include "platform/Cp932.h"
#include "platform/RegularFile.h"

#include <QFile>

namespace deftext {

std::string_view TrimLeft(std::string_view line)
{
    std::size_t i = 0;
    while (i < line.size() && IsBlank(line[i]))
        ++i;
    return line.substr(i);
}

std::string_view TrimRight(std::string_view line)
{
    std::size_t n = line.size();
    while (n > 0 && (IsBlank(line[n - 1]) || line[n - 1] == '\r' || line[n - 1] == '\n'))
        --n;
    return line.substr(0, n);
}

bool IsEmptyLine(std::string_view line)
{
    return TrimRight(TrimLeft(line)).empty();
}

std::string UpperCase(std::string_view text)
{
    std::string out(text);
    for (std::size_t i = 0; i < out.size();) {
        const std::size_t n = cp932::CharLength(out, i);
        if (n == 1 && out[i] >= 'a' && out[i] <= 'z')
            out[i] = char(out[i] - 'a' + 'A');
        // Stepping by whole characters keeps trail bytes out of the letter test. Only bytes in
        // place are changed, so the result is as long as the text, which EndsWithNoCase relies on
        // for its substr.
        i += n;
    }
    return out;
}

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && UpperCase(a) == UpperCase(b);
}

bool EndsWithNoCase(std::string_view text, std::string_view suffix)
{
    if (text.size() < suffix.size())
        return false;
    // Upper-case the whole text so that a trail byte is never taken for a letter.
    const std::string upper = UpperCase(text);
    return std::string_view(upper).substr(upper.size() - suffix.size()) == UpperCase(suffix);
}

std::vector<std::string> SplitValues(std::string_view line)
{
    // Comma-separated fields: a field that starts with a double quote runs to the closing quote
    // (a doubled quote gives one quote); a field ends at a comma, a line end or the end of the
    // text; a comma at the very end gives no empty last field; fields hold at most 254 bytes.
    constexpr std::size_t kMaxField = 254;
    std::vector<std::string> fields;
    std::size_t i = 0;
    const std::size_t n = line.size();
    // A piece that would exceed the bound is left out whole, so a two-byte character is not cut in
    // half: at 253 bytes it no longer fits.
    auto append = [](std::string& f, std::string_view s) {
        if (f.size() + s.size() <= kMaxField)
            f.append(s);
    };
    while (i < n && line[i] != '\r' && line[i] != '\n') {
        std::string field;
        // Commas inside the quotes belong to the field: "a,b",c gives a,b and c.
        if (line[i] == '"') {
            ++i;
            while (i < n && line[i] != '\r' && line[i] != '\n') {
                if (line[i] == '"') {
                    if (i + 1 < n && line[i + 1] == '"') {
                        append(field, "\"");
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                const std::size_t len = cp932::CharLength(line, i);
                append(field, line.substr(i, len));
                i += len;
            }
        }
        // Takes an unquoted field, and also what follows a closing quote up to the comma: "a"b,c
        // gives ab and c.
        while (i < n && line[i] != ',' && line[i] != '\r' && line[i] != '\n') {
            const std::size_t len = cp932::CharLength(line, i);
            append(field, line.substr(i, len));
            i += len;
        }
        fields.push_back(std::move(field));
        // Only the comma that ended this field is skipped, so a,,b gives an empty field in the
        // middle.
        if (i < n && line[i] == ',')
            ++i;
    }
    return fields;
}

bool ReadLines(const QString& path, std::vector<std::string>& lines, FileStamp* stamp, int* error)
{
    QFile f(path);
    const int opened = OpenRegularFile(f);
    if (error)
        *error = opened;
    if (opened != 0)
        return false;
    // Taken from the open handle and before the reading, so the stamp belongs to the file whose
    // bytes follow even if the path comes to name another one.
    if (stamp)
        *stamp = FileStamp::Of(f.handle());
    const QByteArray data = f.readAll();
    std::size_t start = 0;
    const std::size_t size = std::size_t(data.size());
    while (start < size) {
        std::size_t end = start;
        while (end < size && data[qsizetype(end)] != '\n')
            ++end;
        std::size_t len = end - start;
        if (len > 0 && data[qsizetype(start + len - 1)] == '\r')
            --len;
        // Lines are added behind those the vector already holds; it is not cleared here.
        lines.emplace_back(data.constData() + start, len);
        // Steps over the line feed, so a file ending in one gives no extra empty line, while empty
        // lines in between are kept.
        start = end + 1;
    }
    return true;
}

} // namespace deftext

void GetDefinitionValue(std::string& line)
{
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.pop_back();
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos)
        return;
    // The new string is complete before it is assigned, which is needed because the view points
    // into line itself. Only the first '=' divides: "A = B = C" gives "B = C".
    line = std::string(deftext::TrimLeft(std::string_view(line).substr(eq + 1)));
}

bool ParseDefinitionVersion(std::string_view line, WORD* version)
{
    line = deftext::TrimRight(deftext::TrimLeft(line));
    if (line.size() < 2 || line[0] != 'I' || line[1] != 'D')
        return false;
    std::size_t i = 2;
    // Whatever stands between "ID" and the first digit is skipped, so blanks and '=' need no exact
    // form.
    while (i < line.size() && !(line[i] >= '0' && line[i] <= '9'))
        ++i;
    if (i == line.size())
        return false;
    unsigned major = 0;
    while (i < line.size() && line[i] >= '0' && line[i] <= '9')
        major = major * 10 + unsigned(line[i++] - '0');
    if (i == line.size())
        return false; // the line ends inside the major digits
    ++i;              // the character that ended them
    unsigned minor = 0;
    for (; i < line.size(); ++i)
        minor = minor * 10 + unsigned(int(line[i]) - '0');
    // "ID=4.2" gives 4 * 256 + 2 = 1026. A caller that only wants to know whether this is a
    // version line can pass null.
    if (version)
        *version = WORD(major * 256 + minor);
    return true;
}
