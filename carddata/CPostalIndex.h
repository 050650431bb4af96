// The postal-code index in the program folder (ZIPCODE.IDX, made by tools/make_postal_index.py
// from the public postal-code master): prefectures, cities, towns by postal code, business
// codes, and the towns in address order. The whole file is read and checked when it is loaded;
// a damaged file is refused as a whole, so a search never reads outside what was checked.
#pragma once

#include "PostalDictBlock.h"

#include <QString>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CPostalIndex {
public:
    static constexpr const char* kFileName = "ZIPCODE.IDX";
    static constexpr std::uint16_t kVersion = 1;
    // Most towns an address search gathers (a short key such as a prefecture alone matches
    // thousands; any number above one means "not unique" to the program).
    static constexpr std::size_t kMaxTownResults = 1000;

    // False (and the index empty) when the file is missing, damaged or of another version.
    bool Load(const QString& path);
    void Clear();
    bool IsLoaded() const { return m_loaded; }

    // Fills the result lists of block. A code search takes the key with its dashes removed and
    // finds towns and businesses only for exactly seven ASCII digits. An address search finds
    // the towns whose "prefecture city town" or "city town" starts with the key (spaces of the
    // key ignored); when some of them equal the key, only those.
    void FindCode(const std::string& key, PostalDictBlock& block) const;
    void FindAddress(const std::string& key, PostalDictBlock& block) const;

    std::size_t TownCount() const { return m_towns.size(); }
    // The postal code ("ddd-dddd", or "ddd-dd" for a five-digit town) and the whole address
    // of town i; false for an index out of range.
    bool GetTown(std::size_t i, std::string& postalCode, std::string& address) const;
    std::size_t BusinessCount() const { return m_business.size(); }

private:
    static constexpr std::uint32_t kWildcard = 0x80000000u;
    struct Text {
        std::uint32_t off = 0;
        std::uint8_t len = 0;
    };
    struct Pref {
        std::uint8_t code = 0;
        Text name;
    };
    struct City {
        std::uint32_t code = 0;
        std::uint16_t pref = 0;
        Text name;
    };
    struct Town {
        std::uint32_t code = 0; // with kWildcard for a five-digit town
        std::uint16_t city = 0;
        Text name;
    };
    struct Business {
        std::uint32_t code = 0;
        std::uint16_t city = 0;
        Text town, address, name, text;
    };

    bool Parse(const std::vector<unsigned char>& body);
    std::string_view View(const Text& t) const { return {m_pool.data() + t.off, t.len}; }
    std::string Str(const Text& t) const { return std::string(View(t)); }
    // The address of a town as up to three segments.
    int Segments(std::uint32_t town, bool withPref, std::string_view out[3]) const;
    // < 0, 0, > 0 as the town's address compares with key; prefix is set when key starts it.
    int Compare(std::uint32_t town, bool withPref, std::string_view key, bool* prefix) const;
    void AddTown(PostalDictBlock& block, std::uint16_t city, std::string name,
                 std::string postalCode) const;

    bool m_loaded = false;
    std::vector<Pref> m_prefs;
    std::vector<City> m_cities;
    std::vector<Town> m_towns;
    std::vector<Business> m_business;
    std::vector<std::uint32_t> m_byAddress[2]; // [0] with prefecture, [1] from the city
    std::string m_pool;
};
