#include "CsvLine.h"

#include "platform/Cp932.h"

namespace {

bool IsLineBreak(char c)
{
    return c == '\r' || c == '\n';
}

// Length of the character at s[i]: 2 for a lead byte followed by a valid trail byte, else 1.
std::size_t CharLen(const std::string& s, std::size_t i)
{
    if (i + 1 < s.size() && cp932::IsLeadByte(static_cast<unsigned char>(s[i])) &&
        cp932::IsTrailByte(static_cast<unsigned char>(s[i + 1])))
        return 2;
    return 1;
}

// Appends the characters from pos up to the separator, a line break or the end.
void ReadPlain(const std::string& line, std::size_t& pos, char separator, std::string& field)
{
    while (pos < line.size() && line[pos] != separator && !IsLineBreak(line[pos])) {
        std::size_t len = CharLen(line, pos);
        field.append(line, pos, len);
        pos += len;
    }
}

} // namespace

int CsvSplitLine(std::vector<std::string>& fields, const std::string& line, char separator)
{
    fields.clear();
    std::size_t pos = 0;
    const std::size_t n = line.size();
    while (pos < n && !IsLineBreak(line[pos])) {
        std::string field;
        if (line[pos] == '"') {
            ++pos;
            while (pos < n && !IsLineBreak(line[pos])) {
                if (line[pos] == '"') {
                    if (pos + 1 < n && line[pos + 1] == '"') {
                        field.push_back('"');
                        pos += 2;
                        continue;
                    }
                    ++pos; // closing quote
                    break;
                }
                std::size_t len = CharLen(line, pos);
                field.append(line, pos, len);
                pos += len;
            }
        }
        ReadPlain(line, pos, separator, field);
        fields.push_back(std::move(field));
        if (pos < n && line[pos] == separator)
            ++pos;
        else
            break;
    }
    return int(fields.size());
}

std::size_t CsvJoinLine(const std::vector<std::string>& fields, std::string& line,
                        const std::string& separator, int quoteAll)
{
    line.clear();
    bool first = true;
    for (const std::string& text : fields) {
        if (!first)
            line += separator;
        first = false;
        const bool quote = quoteAll || text.find('"') != std::string::npos ||
            (!separator.empty() && text.find(separator) != std::string::npos);
        if (!quote || text.empty()) {
            line += text;
            continue;
        }
        line.push_back('"');
        for (char c : text) {
            if (c == '"')
                line.push_back('"');
            line.push_back(c);
        }
        line.push_back('"');
    }
    return line.size();
}
