// Shift-JIS (code page 932) string helpers: cutting and taking apart without splitting a
// two-byte character, and conversion between the half-width and the full-width forms.
// Strings are CP932 bytes.
#pragma once

#include "platform/WinTypes.h"

#include <cstddef>
#include <string>

// Copies at most n bytes of whole characters of the NUL-terminated src to dst and terminates
// dst (dst must hold n + 1 bytes). Answers the position in src after the copied part.
const char* SjisCopyN(char* dst, const char* src, std::size_t n);

// When text is longer than n bytes, cuts it to at most n bytes of whole characters (n - 1
// when byte n would split a character) and answers 1; else 0.
BOOL SjisTruncate(std::string& text, std::size_t n);

// The character (one or two bytes) at pos as a string; answers the position after it, or
// nullptr when pos is nullptr or at the end (a NUL).
const char* SjisTakeChar(const char* pos, std::string& ch);

// Full-width to half-width in place. 1 when every two-byte character had a single-byte form,
// else 0 (the characters without one are kept).
BOOL SjisToHalfWidth(std::string& text);
// Half-width to full-width in place. 1 when every single-byte character had a full-width form,
// else 0. Control characters other than CR and LF are dropped.
BOOL SjisToFullWidth(std::string& text);
// As SjisToFullWidth, into a new string; with convertHyphen 0 the hyphen "-" stays single-byte.
std::string SjisToFullWidthEx(const std::string& text, int convertHyphen);

// The full-width form of a single-byte character (0 when it has none), and the single-byte
// form of a two-byte character given as (lead << 8) | trail (0 when it has none).
WORD SjisFullWidthOf(BYTE ch);
BYTE SjisHalfWidthOf(WORD ch);
