/*
 * Completes an address from a postal code, or a postal code from an address, through a dictionary
 * search whose request and answer share one PostalDictBlock. Complete clears the block's keys,
 * picks the kind of search by the form of the postal text and, when the search answers 0, lets
 * FillFromResult build the result in the members. The caller's strings are written at the very
 * end, so a failed or ambiguous search leaves them as they were.
 */
#include "CAddressCompleter.h"

#include "CPostalDictionary.h"
#include "graphics/SjisString.h"
#include "platform/Profile.h"

#include <algorithm>

namespace {

const QString kConfig = QStringLiteral("Config");

// A code typed with full-width digits and dashes (as a Japanese input method gives it) in its
// single-byte form; any other text as it is.
std::string SingleByteCode(const std::string& text)
{
    std::string half = text;
    if (!SjisToHalfWidth(half) || !std::all_of(half.begin(), half.end(), [](char c) {
            return c == '-' || (c >= '0' && c <= '9');
        }))
        return text;
    return half;
}

} // namespace

bool CAddressCompleter::IsPostalCode(const std::string& text)
{
    // 123-4567 has 8 bytes and one dash, which leaves 7.
    return text.size() - std::size_t(std::count(text.begin(), text.end(), '-')) == 7;
}

int CAddressCompleter::Complete(std::string& postal, std::string& address, std::string& company,
                                std::string& companyText)
{
    if (!m_dict || !m_block)
        return 0;
    m_postalCode = postal;
    // Seeded with the caller's text, so a result without a business hands the same text back.
    m_companyText = companyText;
    m_block->SetCodeKey(std::string());
    m_block->SetAddressKey(std::string());
    m_block->reserved1 = 0;
    m_block->reserved2 = 0;
    if (postal.empty())
        return 0;

    int result = 0;
    const std::string code = SingleByteCode(postal);
    if (IsPostalCode(code)) {
        PostalDictBlock& b = *m_block;
        b.SetCodeKey(code);
        b.options[0] = 1;
        b.options[1] = 1;
        b.options[3] = 2;
        b.options[2] = 1;
        std::fill(std::begin(b.searchKinds), std::end(b.searchKinds), BYTE(1));
        b.searchMode = PostalDictBlock::kCodeSearchMode;
        result = m_dict->Search(b);
    } else {
        if (address.empty())
            return 0;
        result = SearchAddressText(*m_dict, *m_block, address);
    }
    if (result != 0 || !FillFromResult())
        return 0;

    address = m_address;
    if (CProfile::GetProfileInt(kConfig, QStringLiteral("AddrHojinCheck"), 1) != 0) {
        if (!m_company.empty())
            company = m_company;
        if (!m_companyText.empty())
            companyText = m_companyText;
    }
    postal = m_postalCode;
    return 1;
}

bool CAddressCompleter::FillFromResult()
{
    const PostalDictBlock& b = *m_block;
    m_company.clear();
    const std::size_t businesses = b.businesses.size();
    // An answer with several candidates at one level is refused, as is one with none. Several
    // businesses do not matter here: the address then ends at the town.
    if (b.prefectures.size() != 1 || b.cities.size() != 1 || b.towns.size() != 1)
        return false;
    m_address.clear();
    if (CProfile::GetProfileInt(kConfig, QStringLiteral("ZipDicCheck"), 1) != 0)
        m_address = b.prefectures[0].name;
    m_address += b.cities[0].name;
    m_address += b.towns[0].name;
    const std::string& townCode = b.towns[0].postalCode;
    // After a search by address the typed text is normally no code, so the town itself must bring
    // one.
    if (!IsPostalCode(townCode) && !IsPostalCode(m_postalCode))
        return false;
    // A town record without a whole code (one that covers a code range) keeps the code the
    // user typed.
    if (IsPostalCode(townCode))
        m_postalCode = townCode;
    // A business's own code replaces the town's, so this follows the choice above.
    if (businesses == 1) {
        const PostalBusinessRecord& biz = b.businesses[0];
        m_address += biz.addressPart;
        m_company = biz.name;
        m_companyText = biz.text;
        m_postalCode = biz.postalCode;
    }
    return true;
}
