// The name-alignment table: how far apart the characters of a name are set, chosen by the
// lengths of its family and given names, so that names of every length fill a name frame in the
// customary way. It is read once from NAMEALIGN.DAT (a CP932 text file in the program folder,
// one entry per line: family length, given length, family spacing, gap, given spacing) and
// lives as long as the program.
#pragma once

#include <QString>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

struct NameAlignEntry {
    std::int32_t familyLength = 0;  // characters of the family name (0 allowed)
    std::int32_t givenLength = 0;   // characters of the given name (0 allowed, not both)
    std::int32_t familySpacing = 0; // after each family character but the last, % of its width
    std::int32_t gap = 0;           // between family and given name, % of a full character
    std::int32_t givenSpacing = 0;  // after each given character but the last; may be negative
};

class CNameAlignTable {
public:
    static constexpr const char* kFileName = "NAMEALIGN.DAT";
    // Spacings in effect when no entry matches, in percent.
    static constexpr double kDefaultSpacing = 10.0;

    // The program's table.
    static CNameAlignTable& Instance();

    // Reads the entries of a line: 1 and the entry when the line is valid (at least five
    // comma-separated integers, not both lengths 0, family spacing and gap not negative, total
    // width between 0 and 100000 percent of a character), else 0.
    static int ParseLine(const std::string& line, NameAlignEntry& entry);
    // Appends the valid lines of the file; 0 when it cannot be opened. For a table no other
    // thread reads meanwhile (the program's table is filled by LoadIfEmpty).
    int LoadFile(const QString& path);
    // Loads NAMEALIGN.DAT from the program folder when the table is empty (so a missing file is
    // looked for again at the next use). Any thread may call it, and Find, at any time: the
    // entries are filled once, by one thread under the lock while the others wait, and never
    // change after; a reader sees either no entries or all of them.
    void LoadIfEmpty();
    // The first entry for the two character counts, or null. The entry lives as long as the
    // table.
    const NameAlignEntry* Find(int familyCount, int givenCount) const;

    bool IsEmpty() const { return !m_filled.load(std::memory_order_acquire); }
    int GetCount() const { return IsEmpty() ? 0 : int(m_entries.size()); }
    // Empties the table; for a table no other thread reads meanwhile (tests).
    void Clear();

private:
    // Appends the valid lines of the file to entries; false when it cannot be opened.
    static bool ReadFile(const QString& path, std::vector<NameAlignEntry>& entries);

    // Set (with release) once m_entries holds entries; readers read them only after seeing it.
    std::atomic<bool> m_filled{false};
    // Held while the entries are filled.
    std::mutex m_fill;
    std::vector<NameAlignEntry> m_entries;
};
