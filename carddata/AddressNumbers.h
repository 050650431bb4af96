// The block number at the end of a Japanese address (３丁目５番２号, ２－５－２, 二丁目七番):
// finding its first digit and rewriting kanji numerals next to address words as full-width
// digits. Texts are CP932; positions are byte offsets. The text is walked character by
// character, so single-byte characters in front of the number never shift the reading.
#pragma once

#include <string>

// The byte position of the first full-width digit (０..９), or -1.
int FindFirstDigit(const std::string& text);

// Rewrites the runs of kanji numerals (and 十) that stand next to each occurrence of token as
// full-width digits (二十三 -> ２３, 二十 -> ２０, 十五 -> １５, 十 -> １０). With needNumeral the
// character after an occurrence must be a numeral and the text must go on past it; the first
// occurrence that fails this ends the work for the token. "番" is never taken in a text that
// holds "麻布".
void ConvertKanjiNumerals(std::string& text, const std::string& token, bool needNumeral);

// ConvertKanjiNumerals for each address word in turn: 丁目, 丁, 番地, 番, 号, 地割, 線, の, ノ and
// the dashes.
void NormalizeAddressNumbers(std::string& text);
