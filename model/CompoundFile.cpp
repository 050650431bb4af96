/*
 * Finds a stream by name in a compound file held in memory and copies its bytes out. FindStream
 * runs a Reader over the caller's bytes, which are not copied and must stay valid meanwhile. Open
 * has to succeed before Find, because it checks the header and sets the sector size, sector count
 * and FAT that following a chain relies on. Find walks the directory, and ReadStream then collects
 * the stream through the FAT or, for a small one, through the mini FAT and the mini stream.
 */
#include "CompoundFile.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace compoundfile {

namespace {

constexpr BYTE kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kFree = 0xFFFFFFFF;
constexpr std::size_t kEntrySize = 128;
constexpr std::size_t kMiniSector = 64;

// Puts the value together from single bytes, lowest first, so neither the alignment of p nor the
// byte order of the machine matters. Four bytes must be readable at p.
std::uint32_t Dword(const BYTE* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
        std::uint32_t(p[3]) << 24;
}

std::uint16_t Word16(const BYTE* p)
{
    return std::uint16_t(p[0] | p[1] << 8);
}

class Reader {
public:
    Reader(const BYTE* data, std::size_t size) : m_data(data), m_size(size) { }

    bool Open()
    {
        // The checks come first because the lines below depend on them: the shift is then 9 or 12,
        // and there are at least three sectors, so the count cannot wrap below zero.
        if (!CheckHeader(m_data, m_size))
            return false;
        m_sector = std::size_t(1) << Word16(m_data + 0x1E);
        // Sectors are numbered without the header: 2048 bytes in 512-byte sectors give a count of
        // 3, with valid numbers 0 to 2.
        m_count = m_size / m_sector - 1;
        m_cutoff = Dword(m_data + 0x38);
        return ReadFat();
    }

    // The sectors of a chain in order; false when it leaves the file or loops.
    bool Chain(std::uint32_t start, const std::vector<std::uint32_t>& table, std::size_t limit,
               std::vector<std::uint32_t>& out) const
    {
        out.clear();
        for (std::uint32_t s = start; s != kEndOfChain;) {
            // limit is the number of sectors that exist, so a chain that would grow beyond it must
            // have repeated one; this ends loops. A free mark inside a chain fails as too large a
            // number. A start equal to the end mark gives an empty chain and true.
            if (s >= table.size() || s >= limit || out.size() >= limit)
                return false;
            out.push_back(s);
            s = table[s];
        }
        return true;
    }

    // The added 1 steps over the header: with 512-byte sectors, sector 2 starts at byte 1536. The
    // number is not checked here, so callers compare it with m_count first.
    const BYTE* Sector(std::uint32_t s) const { return m_data + (std::size_t(s) + 1) * m_sector; }

    bool ReadChain(std::uint32_t start, std::string& out) const
    {
        std::vector<std::uint32_t> sectors;
        if (!Chain(start, m_fat, m_count, sectors))
            return false;
        out.clear();
        out.reserve(sectors.size() * m_sector);
        for (std::uint32_t s : sectors)
            out.append(reinterpret_cast<const char*>(Sector(s)), m_sector);
        return true;
    }

    bool Find(const std::function<bool(const std::u16string&)>& accept, std::string& out) const
    {
        std::string dir;
        if (!ReadChain(Dword(m_data + 0x30), dir) || dir.size() < kEntrySize)
            return false;
        const auto* d = reinterpret_cast<const BYTE*>(dir.data());
        // Entry 0 is the root entry, which is no stream; ReadStream uses its start and size for
        // the mini stream.
        for (std::size_t at = kEntrySize; at + kEntrySize <= dir.size(); at += kEntrySize) {
            const BYTE* e = d + at;
            if (e[66] != 2) // streams only
                continue;
            const std::size_t nameBytes = Word16(e + 64);
            if (nameBytes < 2 || nameBytes > 64)
                continue;
            std::u16string name;
            // The stored length counts bytes including the closing null, which is left out: 10
            // bytes give 5 units, of which 4 are taken.
            for (std::size_t i = 0; i + 1 < nameBytes / 2; ++i)
                name.push_back(char16_t(Word16(e + 2 * i)));
            if (!accept(name))
                continue;
            // The first accepted entry decides: when its stream cannot be read, the answer is
            // false and later entries are not tried.
            return ReadStream(d, Dword(e + 116), Dword(e + 120), out);
        }
        return false;
    }

private:
    bool ReadFat()
    {
        const std::uint32_t fatSectors = Dword(m_data + 0x2C);
        std::vector<std::uint32_t> list;
        // The header has room for 109 FAT sector numbers; further ones come from the chain of
        // DIFAT sectors read below.
        for (int i = 0; i < 109 && list.size() < fatSectors; ++i) {
            const std::uint32_t s = Dword(m_data + 0x4C + 4 * i);
            if (s == kFree)
                break;
            list.push_back(s);
        }
        std::uint32_t difat = Dword(m_data + 0x44);
        // The last four bytes of a DIFAT sector name the next one, which leaves 512 / 4 - 1 = 127
        // FAT sector numbers in a 512-byte sector.
        const std::size_t perDifat = m_sector / 4 - 1;
        for (std::size_t guard = 0; list.size() < fatSectors && difat != kEndOfChain; ++guard) {
            // The guard is needed because DIFAT sectors holding only free marks add nothing to the
            // list, so a loop among them would not end by the list filling up.
            if (difat >= m_count || guard > m_count)
                return false;
            const BYTE* p = Sector(difat);
            for (std::size_t i = 0; i < perDifat && list.size() < fatSectors; ++i) {
                const std::uint32_t s = Dword(p + 4 * i);
                if (s != kFree)
                    list.push_back(s);
            }
            difat = Dword(p + 4 * perDifat);
        }
        m_fat.clear();
        // The order of the list matters, as the position in m_fat is the sector number: with
        // 512-byte sectors, the second FAT sector describes sectors 128 to 255.
        for (std::uint32_t s : list) {
            if (s >= m_count)
                return false;
            const BYTE* p = Sector(s);
            for (std::size_t i = 0; i < m_sector / 4; ++i)
                m_fat.push_back(Dword(p + 4 * i));
        }
        return !m_fat.empty();
    }

    bool ReadStream(const BYTE* dir, std::uint32_t start, std::uint32_t size,
                    std::string& out) const
    {
        // With a cutoff of 4096, a stream of 4096 bytes is read through the FAT and one of 4095
        // bytes from the mini stream.
        if (size >= m_cutoff) {
            if (!ReadChain(start, out) || out.size() < size)
                return false;
            // A chain gives whole sectors, so the rest of the last one is cut off: 5000 bytes take
            // ten 512-byte sectors, 5120 bytes, of which 120 go.
            out.resize(size);
            return true;
        }
        // Small streams live in the mini stream, which is the root entry's own chain.
        std::string mini;
        if (!ReadChain(Dword(dir + 116), mini))
            return false;
        mini.resize(std::min<std::size_t>(mini.size(), Dword(dir + 120)));
        std::string table;
        std::vector<std::uint32_t> miniFat;
        // Without a mini FAT the table stays empty, and any start other than the end mark fails in
        // Chain.
        if (Dword(m_data + 0x3C) != kEndOfChain) {
            if (!ReadChain(Dword(m_data + 0x3C), table))
                return false;
            for (std::size_t i = 0; i + 4 <= table.size(); i += 4)
                miniFat.push_back(Dword(reinterpret_cast<const BYTE*>(table.data()) + i));
        }
        std::vector<std::uint32_t> sectors;
        // The limit counts whole mini sectors, so each number that passes has its full 64 bytes in
        // mini and the append below stays inside.
        if (!Chain(start, miniFat, mini.size() / kMiniSector, sectors))
            return false;
        out.clear();
        for (std::uint32_t s : sectors)
            out.append(mini, std::size_t(s) * kMiniSector, kMiniSector);
        if (out.size() < size)
            return false;
        out.resize(size);
        return true;
    }

    const BYTE* m_data;
    std::size_t m_size;
    std::size_t m_sector = 512;
    std::size_t m_count = 0;
    std::uint32_t m_cutoff = 4096;
    std::vector<std::uint32_t> m_fat;
};

} // namespace

bool CheckHeader(const BYTE* d, std::size_t size)
{
    // The size is tested before any byte is read; the header fields used below all lie within the
    // first 512 bytes.
    if (!d || size < 3 * 512 || std::memcmp(d, kSignature, 8) != 0)
        return false;
    const std::uint16_t major = Word16(d + 0x1A);
    const std::uint16_t order = Word16(d + 0x1C);
    const std::uint16_t shift = Word16(d + 0x1E);
    const std::uint16_t miniShift = Word16(d + 0x20);
    if (order != 0xFFFE || miniShift != 6)
        return false;
    if (!((major == 3 && shift == 9) || (major == 4 && shift == 12)))
        return false;
    const std::size_t sector = std::size_t(1) << shift;
    if (size % sector != 0 || size < 3 * sector)
        return false;
    const std::size_t sectors = size / sector - 1; // the header takes the first sector's room
    const std::uint32_t fatSectors = Dword(d + 0x2C);
    const std::uint32_t firstDirectory = Dword(d + 0x30);
    const std::uint32_t firstFat = Dword(d + 0x4C);
    if (fatSectors == 0 || fatSectors > sectors)
        return false;
    if (firstDirectory >= sectors || firstFat >= sectors)
        return false;
    // The FAT must be able to describe every sector.
    return std::uint64_t(fatSectors) * (sector / 4) >= sectors;
}

bool FindStream(const BYTE* data, std::size_t size,
                const std::function<bool(const std::u16string&)>& accept, std::string& out)
{
    Reader reader(data, size);
    return reader.Open() && reader.Find(accept, out);
}

} // namespace compoundfile
