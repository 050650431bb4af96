// One group or subgroup of a catalogue index: its name as the index spells it (CP932), the
// folder that holds the index (base folder) and the folder text of its index line (relative
// folder). A group owns its subgroups.
#pragma once

#include "graphics/CObject.h"

#include <QString>
#include <memory>
#include <string>
#include <vector>

class CAlbumInfo : public CObject {
    QUORVI_DECLARE_DYNCREATE(CAlbumInfo)

public:
    CAlbumInfo() = default;
    ~CAlbumInfo() override = default;

    // The child whose name equals name byte for byte, else null.
    CAlbumInfo* FindChild(const std::string& name) const;
    void AddChild(std::unique_ptr<CAlbumInfo> info);
    int GetChildCount() const { return m_nChildCount; }
    CAlbumInfo* GetChild(int i) const { return m_children[std::size_t(i)].get(); }

    // Base folder and relative folder joined: the folder of the album's pictures, on disk,
    // ending in "/". The relative folder's "\" separators and letter case are matched against
    // the real folders; empty when the folder does not exist or would leave the base folder.
    QString PictureFolder() const;

    std::string m_strName;
    QString m_strFolder; // full folder of the pictures (photo frame catalogue)
    int m_nDisc = 0;
    QString m_strBaseFolder;         // folder of the index, ending in "/"
    std::string m_strRelativeFolder; // folder text of the index line (CP932, "\" separated)

private:
    std::vector<std::unique_ptr<CAlbumInfo>> m_children;
    int m_nChildCount = 0;
};

using CAlbumList = std::vector<std::unique_ptr<CAlbumInfo>>;
