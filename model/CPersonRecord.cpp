#include "CPersonRecord.h"

bool CPersonRecord::SameStrings(const CPersonRecord& other) const
{
    for (int l = 0; l < kLanguages; ++l)
        for (int n = 0; n < 2; ++n)
            if (names[l][n] != other.names[l][n])
                return false;
    for (int c = 0; c < kCategories; ++c)
        for (int l = 0; l < kLanguages; ++l)
            for (int i = 0; i < kFields; ++i)
                if (fields[c][l][i] != other.fields[c][l][i])
                    return false;
    for (int i = 0; i < kExtras; ++i)
        if (extra[i] != other.extra[i])
            return false;
    return true;
}

bool CPersonRecord::IsEmpty() const
{
    bool empty = true;
    ForEachString([&](const std::string& s) { empty = empty && s.empty(); });
    return empty;
}
