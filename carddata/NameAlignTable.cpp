#include "NameAlignTable.h"

#include "graphics/CException.h"
#include "graphics/CLineCacheFile.h"
#include "graphics/CsvLine.h"
#include "platform/ProgramFolder.h"

#include <cstdlib>

namespace {

std::string TrimBlanks(const std::string& s)
{
    std::size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t'))
        ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t'))
        --e;
    return s.substr(b, e - b);
}

} // namespace

CNameAlignTable& CNameAlignTable::Instance()
{
    static CNameAlignTable table;
    return table;
}

int CNameAlignTable::ParseLine(const std::string& line, NameAlignEntry& entry)
{
    std::vector<std::string> fields;
    CsvSplitLine(fields, line, ',');
    if (fields.size() < 5)
        return 0;
    // No field of a usable line goes beyond the limit of the whole width, and within it the
    // sums below cannot overflow.
    constexpr long kLimit = 100000;
    long v[5];
    for (int i = 0; i < 5; ++i) {
        v[i] = std::strtol(TrimBlanks(fields[std::size_t(i)]).c_str(), nullptr, 10);
        if (v[i] < -kLimit || v[i] > kLimit)
            return 0;
    }
    const long f = v[0], g = v[1], fs = v[2], gap = v[3], gs = v[4];
    if ((f == 0 && g == 0) || f < 0 || g < 0 || fs < 0 || gap < 0)
        return 0;
    // The whole name's width in percent of one character.
    long long total = (f + g) * 100LL;
    if (f >= 2)
        total += (f - 1) * (long long)fs;
    if (f > 0 && g > 0)
        total += gap;
    if (g >= 2)
        total += (g - 1) * (long long)gs;
    if (total < 0 || total > kLimit)
        return 0;
    entry = NameAlignEntry{std::int32_t(f), std::int32_t(g), std::int32_t(fs), std::int32_t(gap),
                           std::int32_t(gs)};
    return 1;
}

bool CNameAlignTable::ReadFile(const QString& path, std::vector<NameAlignEntry>& entries)
{
    if (path.isEmpty())
        return false;
    CLineCacheFile file(1000);
    if (!file.Open(path, CTxFile::modeRead | CTxFile::shareDenyWrite))
        return false;
    try {
        std::string line;
        while (file.ReadString(line)) {
            NameAlignEntry entry;
            if (ParseLine(line, entry))
                entries.push_back(entry);
        }
    } catch (const CException&) {
        // A read failure keeps the entries read so far.
    }
    return true;
}

int CNameAlignTable::LoadFile(const QString& path)
{
    std::lock_guard<std::mutex> lock(m_fill);
    const bool opened = ReadFile(path, m_entries);
    m_filled.store(!m_entries.empty(), std::memory_order_release);
    return opened ? 1 : 0;
}

void CNameAlignTable::LoadIfEmpty()
{
    if (m_filled.load(std::memory_order_acquire))
        return;
    // The print workers of a job may all come here at once with the table still empty: one
    // reads the file while the others wait, and then find it read.
    std::lock_guard<std::mutex> lock(m_fill);
    if (m_filled.load(std::memory_order_relaxed))
        return;
    std::vector<NameAlignEntry> entries;
    if (ReadFile(CProgramFolder::FindFile(QString::fromLatin1(kFileName)), entries) &&
        !entries.empty()) {
        m_entries = std::move(entries);
        m_filled.store(true, std::memory_order_release);
    }
}

void CNameAlignTable::Clear()
{
    std::lock_guard<std::mutex> lock(m_fill);
    m_filled.store(false, std::memory_order_release);
    m_entries.clear();
}

const NameAlignEntry* CNameAlignTable::Find(int familyCount, int givenCount) const
{
    if (IsEmpty())
        return nullptr;
    for (const NameAlignEntry& e : m_entries)
        if (e.familyLength == familyCount && e.givenLength == givenCount)
            return &e;
    return nullptr;
}
