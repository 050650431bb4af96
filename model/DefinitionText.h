// Line rules shared by the text data files of paper definitions (.VLI) and of the media and
// paper lists (.DAI): code page 932 lines, comments starting with ';', keys matched on the
// upper-cased line after leading blanks, the value after the first '=', and the "ID" line that
// gives the file's version.
#pragma once

#include "platform/FileStamp.h"
#include "platform/WinTypes.h"

#include <QString>
#include <string>
#include <string_view>
#include <vector>

namespace deftext {

// True for the blanks that lead a line or stand around '=' (space, tab).
constexpr bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// The line without its leading blanks.
std::string_view TrimLeft(std::string_view line);
// The line without trailing blanks, carriage returns and line feeds.
std::string_view TrimRight(std::string_view line);
// True when the line holds nothing but blanks and line-end characters.
bool IsEmptyLine(std::string_view line);
// A copy with the single-byte letters a-z upper-cased; both bytes of a two-byte character are
// kept as they are (a trail byte can look like a lower-case letter).
std::string UpperCase(std::string_view text);
// Byte comparison without regard to the case of single-byte letters, two-byte characters
// compared as they are.
bool EqualsNoCase(std::string_view a, std::string_view b);
// True when text ends with suffix, single-byte letters compared without regard to case.
bool EndsWithNoCase(std::string_view text, std::string_view suffix);

// Splits a value on commas (quoted fields as in CSV lines).
std::vector<std::string> SplitValues(std::string_view value);

// Reads a text file into lines, each without its line end (LF or CR LF). False when the file
// cannot be opened; error, when given, then gets why (as OpenRegularFile answers). stamp, when
// given, gets the stamp of the file that was read.
bool ReadLines(const QString& path, std::vector<std::string>& lines, FileStamp* stamp = nullptr,
               int* error = nullptr);

} // namespace deftext

// Replaces a definition line by its value: the text after the first '=' without leading
// blanks; a line without '=' keeps its whole text. A trailing carriage return is dropped.
void GetDefinitionValue(std::string& line);

// Reads the version of an "ID" line ("ID = 5.0" gives 0x500, major x 256 + minor). The line
// (after leading blanks) must begin with "ID" and hold a number whose major digits are followed
// by a separator and the minor digits; trailing blanks and line ends are ignored. False when the
// line is not a version line.
bool ParseDefinitionVersion(std::string_view line, WORD* version);
