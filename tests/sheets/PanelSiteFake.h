// A site for the panel tests: records the document calls in order, keeps what is inserted (and
// can refuse it), and offers a selected part and card records.
#pragma once

#include "sheets/ISheetSite.h"

#include "model/CTxParts.h"

#include <memory>
#include <string>
#include <vector>

class PanelRecordingSite : public ISheetSite {
public:
    void SaveUndo() override { calls.push_back("SaveUndo"); }
    int UpdateParts(CTxParts* part, int mode) override
    {
        calls.push_back("UpdateParts");
        updated.push_back(part);
        modes.push_back(mode);
        return 1;
    }
    CTxParts* GetSelectedParts() override { return selected; }
    std::vector<CTxParts*> GetSelection() override
    {
        return selected ? std::vector<CTxParts*>{selected} : std::vector<CTxParts*>{};
    }
    int InsertFrameParts(CTxParts* part) override { return Insert(part); }
    int InsertStampParts(CTxParts* part) override { return Insert(part); }
    CPersonDataList* GetPersonDataList() override { return persons; }

    int Count(const char* call) const
    {
        int n = 0;
        for (const std::string& c : calls)
            n += c == call;
        return n;
    }
    // The last part inserted, as its class.
    template <class T>
    T* Last() const
    {
        return inserted.empty() ? nullptr : dynamic_cast<T*>(inserted.back().get());
    }

    CTxParts* selected = nullptr;
    CPersonDataList* persons = nullptr;
    bool refuse = false;
    std::vector<std::string> calls;
    std::vector<CTxParts*> updated;
    std::vector<int> modes;
    std::vector<std::unique_ptr<CTxParts>> inserted;

private:
    int Insert(CTxParts* part)
    {
        calls.push_back("Insert");
        if (refuse)
            return 0;
        inserted.emplace_back(part);
        return 1;
    }
};
