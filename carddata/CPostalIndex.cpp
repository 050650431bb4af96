/*
 * Loads the postal index file into memory and answers lookups by code and by address. Load checks
 * header, size and checksum, then Parse checks every reference and the code order before the index
 * counts as loaded. The records hold offsets into one text pool and indexes into each other, so
 * the searches follow them without further range checks. FindCode runs binary searches over the
 * code-sorted towns and businesses; FindAddress does the same over two lists of town indexes in
 * address order. Both pass their hits through AddTown into the block's result lists.
 */
#include "CPostalIndex.h"

#include "platform/Cp932.h"
#include "platform/RegularFile.h"

#include <QFile>
#include <algorithm>
#include <cstring>
#include <zlib.h>

namespace {

constexpr char kMagic[4] = {'Q', 'Z', 'I', 'X'};
constexpr std::size_t kHeaderSize = 16;
// The five counts that open the body: no body is shorter.
constexpr std::uint32_t kCountsSize = 20;
constexpr std::uint16_t kFlagZlib = 1;
// Far above the real master (about 3 MB unpacked, 1.3 MB packed).
constexpr qint64 kMaxFileSize = 32 << 20;
constexpr std::uint32_t kMaxBodySize = 64u << 20;

// A bounded little-endian reader: every read past the end fails the whole parse.
class Reader {
public:
    Reader(const unsigned char* data, std::size_t size) : m_data(data), m_size(size) { }
    bool ok() const { return m_ok; }
    std::size_t pos() const { return m_pos; }
    std::uint8_t U8() { return std::uint8_t(Take(1)); }
    std::uint16_t U16() { return std::uint16_t(Take(2)); }
    std::uint32_t U32() { return std::uint32_t(Take(4)); }

private:
    std::uint64_t Take(std::size_t n)
    {
        // The subtraction cannot wrap, as m_pos stays within m_size. After one failure each read
        // gives 0 and the position stands still, so callers may read several values and test ok()
        // once.
        if (!m_ok || m_size - m_pos < n) {
            m_ok = false;
            return 0;
        }
        // The lowest byte comes first: bytes 01 02 give 0x0201, or 513.
        std::uint64_t v = 0;
        for (std::size_t i = 0; i < n; ++i)
            v |= std::uint64_t(m_data[m_pos + i]) << (8 * i);
        m_pos += n;
        return v;
    }
    const unsigned char* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
    bool m_ok = true;
};

// Takes the code without its kWildcard bit. 1234567 gives "123-4567", 12345 gives "001-2345", and
// 1234500 as a wildcard gives "123-45".
std::string FormatCode(std::uint32_t code, bool wildcard)
{
    char buf[16];
    if (wildcard)
        std::snprintf(buf, sizeof buf, "%03u-%02u", code / 10000 % 1000, code / 100 % 100);
    else
        std::snprintf(buf, sizeof buf, "%03u-%04u", code / 10000 % 1000, code % 10000);
    return buf;
}

// The key without its spaces (single-byte and full-width).
std::string WithoutSpaces(const std::string& key)
{
    static const std::string wide = cp932::FromUtf8("　");
    std::string out;
    for (std::size_t i = 0; i < key.size();) {
        // Steps by whole characters, so two bytes that straddle neighbouring characters are not
        // mistaken for a full-width space.
        const std::size_t n = cp932::CharLength(key, i);
        const std::string_view c(key.data() + i, n);
        if (c != " " && c != wide)
            out.append(c);
        i += n;
    }
    return out;
}

} // namespace

void CPostalIndex::Clear()
{
    m_loaded = false;
    m_prefs.clear();
    m_cities.clear();
    m_towns.clear();
    m_business.clear();
    m_byAddress[0].clear();
    m_byAddress[1].clear();
    m_pool.clear();
}

bool CPostalIndex::Load(const QString& path)
{
    // Cleared first, so each early return below leaves an empty, unloaded index rather than the
    // previous one.
    Clear();
    QFile file(path);
    if (OpenRegularFile(file) != 0 || file.size() < qint64(kHeaderSize) ||
        file.size() > kMaxFileSize)
        return false;
    const QByteArray raw = file.readAll();
    if (raw.size() != file.size())
        return false;
    const auto* bytes = reinterpret_cast<const unsigned char*>(raw.constData());
    if (std::memcmp(bytes, kMagic, 4) != 0)
        return false;
    // The size check above guarantees all 16 header bytes, so this reader and the magic comparison
    // stay inside raw.
    Reader head(bytes + 4, kHeaderSize - 4);
    const std::uint16_t version = head.U16();
    const std::uint16_t flags = head.U16();
    const std::uint32_t bodySize = head.U32();
    const std::uint32_t crc = head.U32();
    // A body too short for its counts (an empty one above all) is damaged before anything is
    // unpacked or copied: there would be no buffer to copy into.
    if (!head.ok() || version != kVersion || (flags & ~kFlagZlib) || bodySize < kCountsSize ||
        bodySize > kMaxBodySize)
        return false;

    std::vector<unsigned char> body(bodySize);
    const unsigned char* payload = bytes + kHeaderSize;
    const std::size_t payloadSize = std::size_t(raw.size()) - kHeaderSize;
    if (flags & kFlagZlib) {
        // Goes in as the buffer's capacity and comes back as the bytes written. A longer stream
        // makes uncompress fail; a shorter one is caught by the comparison.
        uLongf outSize = bodySize;
        if (uncompress(body.data(), &outSize, payload, uLong(payloadSize)) != Z_OK ||
            outSize != bodySize)
            return false;
    } else {
        if (payloadSize != bodySize)
            return false;
        std::memcpy(body.data(), payload, bodySize);
    }
    // The checksum covers the unpacked body, so packed and plain files share this test.
    if (crc32(0L, body.data(), uInt(body.size())) != crc)
        return false;
    // Parse fills the members as it reads, so a failure halfway has to be cleared away.
    if (!Parse(body)) {
        Clear();
        return false;
    }
    m_loaded = true;
    return true;
}

bool CPostalIndex::Parse(const std::vector<unsigned char>& body)
{
    Reader r(body.data(), body.size());
    const std::uint32_t nPref = r.U32(), nCity = r.U32(), nTown = r.U32(), nBiz = r.U32(),
                        poolSize = r.U32();
    if (!r.ok())
        return false;
    // The sizes must add up to the body exactly before anything is allocated.
    const std::uint64_t need = std::uint64_t(kCountsSize) + 6ull * nPref + 11ull * nCity +
        11ull * nTown + 26ull * nBiz + 8ull * nTown + poolSize;
    // A text reference takes 5 bytes (offset 4, length 1), hence 6 for a prefecture, 11 for a city
    // or town and 26 for a business; the extra 8 per town are its entries in the two address
    // orders. One prefecture, city and town with a 10-byte pool need 20 + 6 + 11 + 11 + 8 + 10 =
    // 66. The sum is 64-bit so that large counts cannot wrap. Cities and prefectures are referred
    // to by 16-bit indexes, hence their limit.
    if (need != body.size() || nCity > 0xFFFF || nPref > 0xFFFF)
        return false;
    auto text = [&](Text& t) {
        t.off = r.U32();
        t.len = r.U8();
        // Added in 64 bits, so an offset near the 32-bit limit cannot wrap round and pass.
        return std::uint64_t(t.off) + t.len <= poolSize;
    };
    m_prefs.resize(nPref);
    for (auto& p : m_prefs) {
        p.code = r.U8();
        if (!text(p.name))
            return false;
    }
    m_cities.resize(nCity);
    for (auto& c : m_cities) {
        c.code = r.U32();
        c.pref = r.U16();
        if (!text(c.name) || c.pref >= nPref)
            return false;
    }
    m_towns.resize(nTown);
    // Codes must not decrease, compared without the wildcard bit, since FindCode searches them by
    // bisection. Equal codes are allowed: several towns may share one.
    std::uint32_t last = 0;
    for (auto& t : m_towns) {
        t.code = r.U32();
        t.city = r.U16();
        if (!text(t.name) || t.city >= nCity || (t.code & ~kWildcard) > 9999999 ||
            (t.code & ~kWildcard) < last)
            return false;
        last = t.code & ~kWildcard;
    }
    m_business.resize(nBiz);
    last = 0;
    for (auto& b : m_business) {
        // Businesses have no wildcard form, so a code with that bit set fails the 9999999 limit.
        b.code = r.U32();
        b.city = r.U16();
        if (!text(b.town) || !text(b.address) || !text(b.name) || !text(b.text) ||
            b.city >= nCity || b.code > 9999999 || b.code < last)
            return false;
        last = b.code;
    }
    // Only the index range is tested here; FindAddress relies on the file listing the towns in the
    // byte order that Compare uses.
    for (auto& order : m_byAddress) {
        order.resize(nTown);
        for (auto& i : order)
            if ((i = r.U32()) >= nTown)
                return false;
    }
    if (!r.ok() || body.size() - r.pos() != poolSize)
        return false;
    // The pool is copied because body goes away after Load. Views made by View point into this
    // copy and end with the next Clear or Load.
    m_pool.assign(reinterpret_cast<const char*>(body.data()) + r.pos(), poolSize);
    return true;
}

int CPostalIndex::Segments(std::uint32_t town, bool withPref, std::string_view out[3]) const
{
    const Town& t = m_towns[town];
    const City& c = m_cities[t.city];
    int n = 0;
    if (withPref)
        out[n++] = View(m_prefs[c.pref].name);
    out[n++] = View(c.name);
    out[n++] = View(t.name);
    return n;
}

// Compares as if the segments were joined, without building the string. For segments "AB" and
// "CD", key "ABC" gives 1 with prefix true, "ABCD" gives 0 with prefix true, and "ABCDE" gives -1
// with prefix false. Bytes compare as unsigned, so double-byte text sorts above ASCII.
int CPostalIndex::Compare(std::uint32_t town, bool withPref, std::string_view key,
                          bool* prefix) const
{
    std::string_view segments[3];
    const int n = Segments(town, withPref, segments);
    std::size_t k = 0;
    for (int p = 0; p < n; ++p) {
        for (unsigned char c : segments[p]) {
            if (k == key.size()) {
                *prefix = true;
                return 1; // the address is longer than the key
            }
            const unsigned char kc = static_cast<unsigned char>(key[k++]);
            if (c != kc) {
                *prefix = false;
                return c < kc ? -1 : 1;
            }
        }
    }
    *prefix = k == key.size();
    return k == key.size() ? 0 : -1;
}

void CPostalIndex::AddTown(PostalDictBlock& block, std::uint16_t city, std::string name,
                           std::string postalCode) const
{
    const City& c = m_cities[city];
    const std::string pref = Str(m_prefs[c.pref].name), cityName = Str(c.name);
    // Prefecture and city names are listed once each, while towns are appended unconditionally. A
    // list size of 1 therefore means a single distinct name, which SearchAddressText uses to
    // detect a unique match.
    auto addName = [](std::vector<PostalNameRecord>& list, const std::string& n) {
        for (const auto& e : list)
            if (e.name == n)
                return;
        list.push_back({n});
    };
    addName(block.prefectures, pref);
    addName(block.cities, cityName);
    block.towns.push_back({std::move(name), std::move(postalCode)});
}

void CPostalIndex::FindCode(const std::string& key, PostalDictBlock& block) const
{
    block.ClearResults();
    std::string digits;
    for (char c : key)
        if (c != '-')
            digits += c;
    if (digits.size() != 7 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return;
    // Seven decimal digits fit easily, and leading zeros are harmless: "0123456" becomes 123456
    // and FormatCode restores the zero.
    const std::uint32_t code = std::uint32_t(std::stoul(digits));
    const std::string formatted = FormatCode(code, false);
    auto byCode = [](const Town& t, std::uint32_t v) { return (t.code & ~kWildcard) < v; };
    auto bizByCode = [](const Business& b, std::uint32_t v) { return b.code < v; };
    const auto firstBiz = std::lower_bound(m_business.begin(), m_business.end(), code, bizByCode);
    const bool business = firstBiz != m_business.end() && firstBiz->code == code;
    // A town of the first five digits comes before the towns of the whole code. A business
    // with its own code inside such a range (an office in a large building) is found by its
    // code: the building's range does not make it a second town.
    const std::uint32_t five = code / 100 * 100;
    for (auto it = std::lower_bound(m_towns.begin(), m_towns.end(), five, byCode);
         !business && it != m_towns.end() && (it->code & ~kWildcard) == five; ++it)
        if (it->code & kWildcard)
            AddTown(block, it->city, Str(it->name), formatted);
    // For a code ending in 00, five equals code and both loops visit the same towns; the opposite
    // wildcard tests keep a town from being added twice.
    for (auto it = std::lower_bound(m_towns.begin(), m_towns.end(), code, byCode);
         it != m_towns.end() && (it->code & ~kWildcard) == code; ++it)
        if (!(it->code & kWildcard))
            AddTown(block, it->city, Str(it->name), formatted);
    // Each business also adds its town, so two businesses in one town give a repeated entry,
    // folded below.
    for (auto it = firstBiz; it != m_business.end() && it->code == code; ++it) {
        AddTown(block, it->city, Str(it->town), formatted);
        block.businesses.push_back({formatted, Str(it->name), Str(it->text), Str(it->address)});
    }
    // A business listed under a residential town is one town, not two.
    if (!block.businesses.empty()) {
        auto& towns = block.towns;
        for (std::size_t i = 0; i < towns.size(); ++i)
            for (std::size_t j = towns.size(); j-- > i + 1;)
                if (towns[j].name == towns[i].name && towns[j].postalCode == towns[i].postalCode)
                    towns.erase(towns.begin() + long(j));
    }
}

void CPostalIndex::FindAddress(const std::string& rawKey, PostalDictBlock& block) const
{
    block.ClearResults();
    const std::string key = WithoutSpaces(rawKey);
    if (key.empty() || m_towns.empty())
        return;
    std::vector<std::uint32_t> exact, partial;
    // Form 0 matches addresses starting with the prefecture, form 1 those starting with the city;
    // both add to the same two lists.
    for (int form = 0; form < 2; ++form) {
        const bool withPref = form == 0;
        const auto& order = m_byAddress[form];
        // An address equal to the key sorts first and its extensions follow directly, so the
        // matches form one run starting here. The first address that does not start with the key
        // ends it.
        auto it = std::lower_bound(order.begin(), order.end(), key,
                                   [&](std::uint32_t town, const std::string& k) {
                                       bool prefix = false;
                                       return Compare(town, withPref, k, &prefix) < 0;
                                   });
        for (; it != order.end() && partial.size() < kMaxTownResults; ++it) {
            bool prefix = false;
            const int c = Compare(*it, withPref, key, &prefix);
            if (!prefix)
                break;
            auto& list = c == 0 ? exact : partial;
            // A key can reach a town through both forms: 京都 starts 京都府京都市 as well as 京都市. The town
            // is listed once.
            if (std::find(list.begin(), list.end(), *it) == list.end())
                list.push_back(*it);
        }
    }
    const auto& found = exact.empty() ? partial : exact;
    for (std::uint32_t i : found) {
        const Town& t = m_towns[i];
        AddTown(block, t.city, Str(t.name),
                FormatCode(t.code & ~kWildcard, (t.code & kWildcard) != 0));
    }
}

bool CPostalIndex::GetTown(std::size_t i, std::string& postalCode, std::string& address) const
{
    if (i >= m_towns.size())
        return false;
    const Town& t = m_towns[i];
    // A five-digit town keeps its short form here, unlike in FindCode, where the full code
    // searched for is reported.
    postalCode = FormatCode(t.code & ~kWildcard, (t.code & kWildcard) != 0);
    std::string_view segments[3];
    const int n = Segments(std::uint32_t(i), true, segments);
    address.clear();
    for (int p = 0; p < n; ++p)
        address.append(segments[p]);
    return true;
}
