// Decimal numbers in texts, read and written as the C library does in its "C" locale ("." is the
// decimal point), whatever locale the process has. Qt makes the user's locale the process's when
// the application starts, and the C library's conversions (atof, strtod, printf's %f) follow it
// from then on: in a locale with a decimal comma, "12.5" would read as 12, and 12.5 would be
// written "12,5". The numbers of the program's files, settings, dialogs and prints go through
// these.
#pragma once

#include <string>

// As atof: leading white space, an optional sign, then as much of a decimal number as there is
// (no hexadecimal); 0 when there is none.
double AtofC(const char* text);
// As strtod: the same, with *end (when given) set past what was read (to text when nothing was).
double StrtodC(const char* text, const char** end);
// As printf's "%*.*f" (with zeroPad "%0*.*f"): value with decimals places, rounded as the C
// library rounds (the exact value of the double, ties to even), at least width characters.
std::string FormatFixedC(double value, int decimals, int width = 0, bool zeroPad = false);
