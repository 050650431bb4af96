// The printer media table (MEDIADATA.DAI): for each media code the numbers that the printer
// adapters put into the driver settings. Text lines "code = n, n, ...": the media code is the
// number in the first three characters of the key.
#pragma once

#include "CDataListFile.h"
#include "CPaperInfo.h"

#include <QString>
#include <vector>

struct MediaInfo {
    int m_nMediaCode = 0;
    CIntList m_Values;
};

class CMediaInfoList : public CDataListFile {
public:
    CMediaInfoList();

    // Empties the list and reads MEDIADATA from folder (empty: user folder, then program
    // folder), through its cache.
    int Load(const QString& folder = QString());
    // The values of the first record with that media code; null when there is none.
    const CIntList* Find(int mediaCode) const;

    void RemoveAll() override { m_list.clear(); }
    std::size_t Count() const override { return m_list.size(); }
    const std::vector<MediaInfo>& Records() const { return m_list; }

protected:
    void ReadEntry(CArchive& ar) override;
    void WriteEntries(CArchive& ar) const override;
    void ParseEntries(const std::vector<std::string>& lines) override;

private:
    std::vector<MediaInfo> m_list;
};
