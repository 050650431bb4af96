// A site for the sheet tests that records the calls in order and keeps, at each undo snapshot,
// the stored bytes of every selected part.
#pragma once

#include "graphics/CArchive.h"
#include "model/CTxParts.h"
#include "sheets/ISheetSite.h"

#include <QByteArray>
#include <string>
#include <vector>

// The stored form of a part.
inline QByteArray StoredBytes(const CObject* part)
{
    QByteArray out;
    CArchive ar(&out, CArchive::store);
    ar.WriteObject(part);
    ar.Close();
    return out;
}

class SnapshotSite : public ISheetSite {
public:
    std::vector<CTxParts*> selection;
    std::vector<std::string> calls;
    std::vector<QByteArray> snapshot;

    void SaveUndo() override
    {
        calls.push_back("undo");
        snapshot.clear();
        for (CTxParts* p : selection)
            snapshot.push_back(StoredBytes(p));
    }
    int UpdateParts(CTxParts*, int mode) override
    {
        calls.push_back("update" + std::to_string(mode));
        return 1;
    }
    CTxParts* GetSelectedParts() override
    {
        return selection.size() == 1 ? selection.front() : nullptr;
    }
    std::vector<CTxParts*> GetSelection() override { return selection; }
};
