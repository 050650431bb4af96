// The block number at the end of a Japanese address (３丁目５番２号, ２－５－２, 二丁目七番):
// finding it, splitting the address around it and rewriting its digits and dashes. The postal
// dictionary search cuts an address before the number; the address layout of flow-in frames
// splits the number off and writes it with kanji numerals, full-width or upright ASCII digits.
//
// Texts are CP932; positions are byte offsets. Every function walks the text character by
// character, so a single-byte character in front of the number never shifts the reading and no
// pair of bytes that straddles two characters is ever taken for a full-width digit or rewritten.
#pragma once

#include <string>

// The byte position of the first full-width digit (０..９), or -1.
int FindFirstDigit(const std::string& text);

// Where the block number that starts at the first full-width digit ends: digits, address words
// (丁目, 番地, 号, dashes, Ａ..Ｒ, ...) and a direction (東西南北) followed by a digit belong to
// it. -1 when there is no digit or the number runs to the end of the text.
int FindBlockNumberEnd(const std::string& text);

// Splits text into the part before the block number, the number and what follows it. Without a
// digit everything is before; a number that runs to the end leaves after empty.
void SplitAddress(const std::string& text, std::string& before, std::string& number,
                  std::string& after);
// As SplitAddress, except that a number running to the end of a text that has a line break
// before the number goes to after (number stays empty).
void SplitAddressAtLineBreak(const std::string& text, std::string& before, std::string& number,
                             std::string& after);

// Rewrites the runs of kanji numerals (and 十) that stand next to each occurrence of token as
// full-width digits (二十三 -> ２３, 二十 -> ２０, 十五 -> １５, 十 -> １０). With needNumeral the
// character after an occurrence must be a numeral and the text must go on past it; the first
// occurrence that fails this ends the work for the token. "番" is never taken in a text that
// holds "麻布".
void ConvertKanjiNumerals(std::string& text, const std::string& token, bool needNumeral);

// ConvertKanjiNumerals for each address word in turn: 丁目, 丁, 番地, 番, 号, 地割, 線, の, ノ and
// the dashes.
void NormalizeAddressNumbers(std::string& text);

// Each full-width digit becomes its kanji numeral (１２ -> 一二; no 十 is made).
void DigitsToKanji(std::string& text);
// Each full-width digit becomes its ASCII digit.
void DigitsToAscii(std::string& text);

// A dash (ー, ―, ‐ or －) between a numeral (or 十) and a numeral (or 十) becomes dash (null:
// "‐"); any other "－" becomes "―".
void NormalizeDashes(std::string& text, const char* dash);

// The longest run of consecutive full-width digits, in characters.
int LongestDigitRun(const std::string& text);

// Removes every CR LF pair.
void RemoveLineBreaksFrom(std::string& text);
