// A group that stores the member entries it is given, as a damaged file may hold them: the
// same part twice, the group itself, a group around it, a part that belongs elsewhere. It is
// written as an ordinary group and owns none of the entries.
#pragma once

#include "graphics/CArchive.h"
#include "model/CTxGroupParts.h"

#include <vector>

class ListedGroup : public CTxGroupParts {
public:
    std::vector<const CTxParts*> entries;
    DWORD lock = 0;

    void Serialize(CArchive& ar) override
    {
        if (!ar.IsStoring()) {
            CTxGroupParts::Serialize(ar);
            return;
        }
        ar.WriteObjectList(entries);
        ar << lock;
    }
};
