// The request block of the postal-code dictionary: the search keys and options the program
// fills, and the result records the dictionary answers with (valid until the next search).
// Texts are CP932.
#pragma once

#include "platform/WinTypes.h"

#include <string>
#include <vector>

struct PostalNameRecord {
    std::string name;
};

struct PostalTownRecord {
    std::string name;
    std::string postalCode; // "ddd-dddd"; "ddd-dd" for a town that covers a whole code range
};

struct PostalBusinessRecord {
    std::string postalCode;  // "ddd-dddd"
    std::string name;        // the business
    std::string text;        // a further text of the business
    std::string addressPart; // the address after the town
};

struct PostalDictBlock {
    static constexpr WORD kMarker = 33;
    static constexpr std::size_t kCodeKeySize = 16;     // at most 15 bytes and the zero
    static constexpr std::size_t kAddressKeySize = 100; // at most 99 bytes and the zero
    static constexpr WORD kCodeSearchMode = 844;

    std::string folder; // the dictionary folder
    std::string folderAgain;
    WORD marker = kMarker;
    BYTE options[4] = {}; // 1, 1, 1, 2 for both searches
    BYTE codeLength = 0;
    char code[kCodeKeySize] = {};
    BYTE reserved1 = 0; // zero before each search
    BYTE reserved2 = 0;
    BYTE addressLength = 0;
    char address[kAddressKeySize] = {};
    WORD searchMode = 0;      // 844 for a code search
    BYTE searchKinds[8] = {}; // all 1 for a code search; the first and the sixth for an address

    std::vector<PostalNameRecord> prefectures;
    std::vector<PostalNameRecord> cities;
    std::vector<PostalTownRecord> towns;
    std::vector<PostalBusinessRecord> businesses;

    // The keys as strings (up to their zero).
    std::string CodeKey() const;
    std::string AddressKey() const;
    // Writes a key and its length, cut to the field's size without splitting a character.
    void SetCodeKey(const std::string& key);
    void SetAddressKey(const std::string& key);
    void ClearResults();
};
