/*
 * Moves the search keys between strings and the fixed, zero-filled fields of the request block,
 * keeping each stored length in step with its text. Clearing the results leaves the keys alone.
 */
#include "PostalDictBlock.h"

#include "graphics/SjisString.h"

#include <cstring>

namespace {

std::string KeyOf(const char* field, std::size_t size)
{
    return std::string(field, strnlen(field, size));
}

BYTE StoreKey(char* field, std::size_t size, const std::string& key)
{
    std::string cut = key.substr(0, std::min(key.size(), std::strlen(key.c_str())));
    // One byte is kept back for the zero, so a code key holds at most 15 bytes; the length
    // returned is that after cutting.
    SjisTruncate(cut, size - 1);
    std::memset(field, 0, size);
    std::memcpy(field, cut.data(), cut.size());
    return BYTE(cut.size());
}

} // namespace

std::string PostalDictBlock::CodeKey() const
{
    return KeyOf(code, kCodeKeySize);
}

std::string PostalDictBlock::AddressKey() const
{
    return KeyOf(address, kAddressKeySize);
}

void PostalDictBlock::SetCodeKey(const std::string& key)
{
    codeLength = StoreKey(code, kCodeKeySize, key);
}

void PostalDictBlock::SetAddressKey(const std::string& key)
{
    addressLength = StoreKey(address, kAddressKeySize, key);
}

void PostalDictBlock::ClearResults()
{
    prefectures.clear();
    cities.clear();
    towns.clear();
    businesses.clear();
}
