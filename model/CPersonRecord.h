// One business card's data: a flag word and 68 strings (CP932), and which person of the store
// it is while the program runs.
#pragma once

#include "platform/WinTypes.h"

#include <string>

class CPersonRecord {
public:
    // Flag bits; the other bits are stored and copied unchanged.
    static constexpr WORD kSelected = 0x0001; // chosen for printing
    static constexpr WORD kCurrent = 0x0002;  // the current record

    static constexpr int kLanguages = 2;  // 0 Japanese, 1 English
    static constexpr int kCategories = 2; // 0 personal (home), 1 company
    static constexpr int kFields = 15;
    static constexpr int kExtras = 4;
    static constexpr int kStringCount =
        kLanguages * 2 + kCategories * kLanguages * kFields + kExtras;

    WORD flags = 0;
    // [language][0 the name, 1 its reading (Japanese) or nickname (English)]
    std::string names[kLanguages][2];
    // [category][language][index]
    std::string fields[kCategories][kLanguages][kFields];
    // The first is the path of the person's image; the others are only stored and copied.
    std::string extra[kExtras];

    // Which person this is within the running program, so that a list edited on a copy of the
    // store tells the persons it changed from those it added: records read from the file get
    // one each (CPersonDataList), a copy keeps it, a record added as a new person has none
    // (0), nor has one not yet read or saved. It is never stored in the file.
    unsigned long long identity = 0;

    // Every string empty, flags 0, no identity.
    void Clear() { *this = CPersonRecord(); }

    // Calls f(std::string&) for each of the 68 strings in file order.
    template <class F>
    void ForEachString(F&& f)
    {
        for (auto& lang : names)
            for (auto& s : lang)
                f(s);
        for (auto& cat : fields)
            for (auto& lang : cat)
                for (auto& s : lang)
                    f(s);
        for (auto& s : extra)
            f(s);
    }
    template <class F>
    void ForEachString(F&& f) const
    {
        const_cast<CPersonRecord*>(this)->ForEachString(
            [&](std::string& s) { f(static_cast<const std::string&>(s)); });
    }

    // The 68 strings equal byte for byte (flags not compared).
    bool SameStrings(const CPersonRecord& other) const;
    bool IsEmpty() const;
};
