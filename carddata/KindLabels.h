// The kind labels put in front of the telephone, mobile, fax, e-mail and home-page values of a
// card record ("TEL:" directly followed by the number). The last entry of every list is the
// no-label entry ("（なし）" / "(none)"). Texts are CP932.
#pragma once

#include <string>
#include <vector>

enum EKindField { kKindTel = 0, kKindMobile, kKindFax, kKindMail, kKindHomePage, kKindCount };

// The list of kind (EKindField) in language 0 (Japanese) or 1 (English); an unknown kind gives
// an empty list.
const std::vector<std::string>& GetKindLabels(int kind, int language);
