/*
 * Holds the label word lists for five kinds of contact field, each in two languages, written as
 * UTF-8 literals and converted to CP932. The first call of GetKindLabels builds every list, and
 * later calls only pick one, so a returned reference stays valid while the program runs.
 */
#include "KindLabels.h"

#include "platform/Cp932.h"

#include <array>
#include <initializer_list>

namespace {

using List = std::vector<std::string>;

List Make(std::initializer_list<const char*> utf8)
{
    List out;
    for (const char* s : utf8)
        out.push_back(cp932::FromUtf8(s));
    return out;
}

} // namespace

const std::vector<std::string>& GetKindLabels(int kind, int language)
{
    // Rows follow the order of EKindField and the inner pair is Japanese, then English, because
    // kind and language are used directly as indexes. A new kind without a row here would silently
    // get two empty lists.
    static const std::array<std::array<List, 2>, kKindCount> lists{{
        {Make({"TEL:", "TEL", "TEL-", "Tel", "tel", "電話:", "電話", "でんわ:", "でんわ",
               "内線:", "内線", "（なし）"}),
         Make({"TEL:", "TEL", "TEL-", "Tel", "tel", "Telephone:", "Telephone",
               "TELEPHONE:", "TELEPHONE", "Phone:", "Phone", "PHONE:", "PHONE", "Extension",
               "Extension:", "EXTENSION", "EXTENSION:", "(none)"})},
        {Make({"携帯:", "携帯", "携帯電話:", "携帯電話", "内線:", "内線", "（なし）"}),
         Make({"MOBILE PHONE:", "MOBILE PHONE", "Mobile Phone:", "Mobile Phone", "mobile phone:",
               "mobile phone", "Extension", "Extension:", "EXTENSION", "EXTENSION:", "(none)"})},
        {Make({"FAX:", "FAX", "Fax:", "Fax", "fax", "ファックス:", "ファックス",
               "ファクシミリ:", "ファクシミリ", "内線:", "内線", "（なし）"}),
         Make({"FAX:", "FAX", "Fax:", "Fax", "fax", "FACSIMILE:", "FACSIMILE",
               "Facsimile:", "Facsimile", "facsimile:", "facsimile", "Extension",
               "Extension:", "EXTENSION", "EXTENSION:", "(none)"})},
        {Make({"E-mail:", "E-mail", "メール:", "メール", "電子メール:", "電子メール", "（なし）"}),
         Make({"E-mail:", "E-mail", "MAIL ADDRESS:", "MAIL ADDRESS",
               "Mail Address:", "Mail Address", "mail address:", "mail address", "MAIL TO ",
               "Mail To ", "mail to ", "(none)"})},
        {Make({"URL:", "URL", "HP:", "HP", "hp:", "hp", "HOME PAGE:", "HOME PAGE", "（なし）"}),
         Make({"URL:", "URL", "HP:", "HP", "hp:", "hp", "HOME PAGE:", "HOME PAGE",
               "Home Page:", "Home Page", "home page:", "home page", "(none)"})},
    }};
    static const List empty;
    // Checked before the cast below, which would turn a negative kind into a huge index.
    if (kind < 0 || kind >= kKindCount)
        return empty;
    // Any nonzero language selects the English list.
    return lists[std::size_t(kind)][language ? 1 : 0];
}
