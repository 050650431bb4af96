// One address completion for the card-record editor: from a postal code the prefecture, city
// and town (and for a business's own code the rest of its address and its name), or from an
// address its postal code. Settings "Config" "ZipDicCheck" (start with the prefecture) and
// "AddrHojinCheck" (take the business name over), both on by default.
#pragma once

#include <string>

class CPostalDictionary;
struct PostalDictBlock;

class CAddressCompleter {
public:
    CAddressCompleter(const CPostalDictionary* dict, PostalDictBlock* block)
        : m_dict(dict), m_block(block)
    { }

    // 1 when the outputs were filled (postal code, address, and with the setting on the
    // company name and text of a business), 0 when nothing unique was found: the strings are
    // then unchanged. All texts CP932.
    int Complete(std::string& postal, std::string& address, std::string& company,
                 std::string& companyText);

    // The text without its "-" characters is exactly seven bytes.
    static bool IsPostalCode(const std::string& text);

    std::string m_postalCode;
    std::string m_address;
    std::string m_company;
    std::string m_companyText;

private:
    bool FillFromResult();

    const CPostalDictionary* m_dict;
    PostalDictBlock* m_block;
};
