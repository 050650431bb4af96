// Comma- or tab-separated lines of CP932 text (card-record import and export).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Empties fields, then appends each field of line; answers the number of fields. Quoted fields
// may hold the separator and doubled quotes; a field of any length is read whole. A separator
// at the very end does not make an empty last field.
int CsvSplitLine(std::vector<std::string>& fields, const std::string& line, char separator);

// Builds line from fields, separator between them; a field is quoted (quotes inside doubled)
// when quoteAll is set or it holds a quote or the separator; an empty field is written as
// nothing. Fields are written whole. Answers the length of line in bytes.
std::size_t CsvJoinLine(const std::vector<std::string>& fields, std::string& line,
                        const std::string& separator, int quoteAll);

// "\t" when any line holds a tab, else ",".
template <class Lines>
std::string DetectFieldSeparator(const Lines& lines)
{
    for (const std::string& l : lines)
        if (l.find('\t') != std::string::npos)
            return "\t";
    return ",";
}
