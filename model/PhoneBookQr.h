// Phone-book texts for QR codes: the MECARD and MEMORY forms that mobile telephones read into
// their phone book, such a text with its data cut to a size (how much a code holds is told so),
// and the removal of a leading label word ("TEL:", "電話" ...) from a value that was typed with
// its label. All strings are CP932 bytes; lengths are in bytes.
#pragma once

#include <cstddef>
#include <string>

// "MECARD:N:...;SOUND:...;TEL:...;TEL:...;EMAIL:...;EMAIL:...;NOTE:...;;" with the empty items
// left out; the empty string when neither telephone number is left after cleaning.
std::string BuildMecardText(std::string name, std::string reading, std::string tel1,
                            std::string tel2, std::string mail1, std::string mail2,
                            std::string memo);

// "MEMORY:<memo>\r\nNAME1:...\r\nNAME2:...\r\nTEL1:...\r\nTEL2:...\r\nMAIL1:...\r\nMAIL2:...\r\n"
// with the empty lines left out; the empty string when neither telephone number is left.
std::string BuildMemoryText(std::string name, std::string reading, std::string tel1,
                            std::string tel2, std::string mail1, std::string mail2,
                            std::string memo);

// A phone-book text of either form with its data cut, a whole character at a time, until the
// whole text is at most `bytes` long: the memo first, then the e-mail addresses, the reading and
// the name, each from its end. A field cut to nothing goes with its tag, as the builders leave an
// empty field out; the tags, the telephone numbers and the endings stay, so that the text is the
// one the builders make of the shortened data. Answers the shortest such text when even that is
// longer than `bytes`; a text of neither form is cut to its leading part (whole characters).
std::string ShortenPhoneBookText(const std::string& text, std::size_t bytes);

// Label word lists chosen by fieldKind: 0 telephone, 1 mobile telephone, any other value
// e-mail; language 0 the Japanese list, any other value the English one.
enum { kLabelTel = 0, kLabelMobile = 1, kLabelMail = 2 };

// Removes the first listed label word that value begins with, when text remains after it.
// An empty value, and a value equal to the word, are left alone.
void StripLabelPrefix(std::string& value, int language, int fieldKind);
