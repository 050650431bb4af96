/*
 * Orders and searches card records through field positions counted from 1, which FieldPosition
 * takes counted from 0. Sorting compares prepared key texts and rewrites the list only when the
 * order changes; searching looks at the stored text, labels included. Both ignore case by passing
 * texts through MbcsUpper.
 */
#include "PersonRecordSearch.h"

#include "CardRecordTransfer.h"
#include "KindLabels.h"
#include "model/PhoneBookQr.h"
#include "platform/Cp932.h"

#include <algorithm>
#include <numeric>
#include <vector>

// Steps by whole characters because the second byte of a two-byte CP932 character can have the
// value of a Latin letter; changing it would give another character.
std::string MbcsUpper(const std::string& text)
{
    std::string out = text;
    for (std::size_t i = 0; i < out.size();) {
        const std::size_t len = cp932::CharLength(out, i);
        if (len == 1 && out[i] >= 'a' && out[i] <= 'z')
            out[i] = char(out[i] - 'a' + 'A');
        i += len;
    }
    return out;
}

// Fax and home-page texts take the default branch and keep their label in the key. A field that
// FieldOf does not supply gives an empty key.
std::string SortKeyText(const CPersonRecord& record, int position)
{
    const CardField& f = FieldPosition(position - 1);
    const std::string* s = FieldOf(record, f);
    if (!s)
        return std::string();
    std::string text = *s;
    switch (KindOfField(f)) {
    case kKindTel: StripLabelPrefix(text, f.language, kLabelTel); break;
    case kKindMobile: StripLabelPrefix(text, f.language, kLabelMobile); break;
    case kKindMail: StripLabelPrefix(text, f.language, kLabelMail); break;
    default: return text;
    }
    // A label word without its colon ("Tel" of "Tel:0311") leaves the colon or dash behind;
    // the key is the number itself.
    if (text != *s) {
        // When nothing but colons, dashes and blanks is left, the text stays as it is.
        const std::size_t start = text.find_first_not_of(":- ");
        if (start != std::string::npos)
            text.erase(0, start);
    }
    return text;
}

bool SortPersonRecords(CPersonDataList& list, const PersonSortKeys& keys)
{
    const int count = list.GetCount();
    std::vector<int> order(static_cast<std::size_t>(count));
    std::iota(order.begin(), order.end(), 0);
    // The least important key is sorted first: each stable pass keeps the earlier order among
    // equals, so key[0], sorted last, decides.
    for (int k = 2; k >= 0; --k) {
        const int position = keys.key[k];
        if (position < 1 || position > kCardFieldCount)
            continue;
        // Indexed by original row, as are the values in order, so the texts stay put while order
        // is rearranged.
        std::vector<std::string> texts(static_cast<std::size_t>(count));
        for (int r = 0; r < count; ++r) {
            std::string t = SortKeyText(*list.GetRecord(r), position);
            texts[std::size_t(r)] = keys.caseSensitive ? t : MbcsUpper(t);
        }
        // Byte-wise comparison of the multibyte texts; std::string compares as unsigned char.
        const bool down = keys.descending[k] != 0;
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            const int c = texts[std::size_t(a)].compare(texts[std::size_t(b)]);
            return down ? c > 0 : c < 0;
        });
    }
    bool moved = false;
    for (int r = 0; r < count; ++r)
        moved = moved || order[std::size_t(r)] != r;
    if (!moved)
        return false;
    // All records are copied before the first SetAt. With order {1, 0}, row 0 is replaced first,
    // yet row 1 still needs the old row 0.
    std::vector<CPersonRecord> copies;
    copies.reserve(std::size_t(count));
    for (int r : order)
        copies.push_back(*list.GetRecord(r));
    for (int r = 0; r < count; ++r)
        list.SetAt(r, new CPersonRecord(copies[std::size_t(r)]));
    return true;
}

// The search starts beside currentRow, never on it, so repeated calls move from match to match; a
// currentRow out of range starts at the far end for the direction.
int FindPersonRecord(const CPersonDataList& list, const std::string& text, int field,
                     bool caseSensitive, int currentRow, bool upwards)
{
    const int count = list.GetCount();
    if (text.empty() || count == 0)
        return -1;
    const std::string needle = caseSensitive ? text : MbcsUpper(text);
    int row = 0, step = 1;
    if (upwards) {
        if (currentRow == 0)
            return -1;
        row = currentRow < 0 || currentRow >= count ? count - 1 : currentRow - 1;
        step = -1;
    } else {
        if (currentRow == count - 1)
            return -1;
        row = currentRow < 0 || currentRow >= count ? 0 : currentRow + 1;
    }
    for (; row >= 0 && row < count; row += step) {
        const CPersonRecord* record = list.GetRecord(row);
        for (int p = 1; p <= kCardFieldCount; ++p) {
            if (field != 0 && field != p)
                continue;
            const std::string* s = FieldOf(*record, FieldPosition(p - 1));
            if (!s || s->empty())
                continue;
            const std::string hay = caseSensitive ? *s : MbcsUpper(*s);
            // A match must start on a character boundary.
            for (std::size_t at = hay.find(needle); at != std::string::npos;
                 at = hay.find(needle, at + 1)) {
                // Walks from the start, since a byte alone does not show whether it begins a
                // character. "ア" is 83 41 in CP932, so "A" is found at 1, but the walk goes from 0
                // to 2 and the match is rejected.
                std::size_t i = 0;
                while (i < at)
                    i += cp932::CharLength(hay, i);
                if (i == at)
                    return row;
            }
        }
    }
    return -1;
}
