#include "CMediaInfoList.h"

#include "DefinitionText.h"
#include "graphics/CArchive.h"

#include <cstdlib>

CMediaInfoList::CMediaInfoList()
    : CDataListFile("MEDIADATA.DAI", ";             Media情報定義ファイル           ;")
{ }

int CMediaInfoList::Load(const QString& folder)
{
    return LoadFrom(folder);
}

const CIntList* CMediaInfoList::Find(int mediaCode) const
{
    for (const MediaInfo& m : m_list)
        if (m.m_nMediaCode == mediaCode)
            return &m.m_Values;
    return nullptr;
}

void CMediaInfoList::ReadEntry(CArchive& ar)
{
    MediaInfo m;
    DWORD code;
    ar >> code;
    m.m_nMediaCode = int(code);
    m.m_Values.Serialize(ar);
    m_list.push_back(std::move(m));
}

void CMediaInfoList::WriteEntries(CArchive& ar) const
{
    for (const MediaInfo& m : m_list) {
        ar << DWORD(m.m_nMediaCode);
        CIntList values = m.m_Values;
        values.Serialize(ar);
    }
}

void CMediaInfoList::ParseEntries(const std::vector<std::string>& lines)
{
    for (const std::string& line : lines) {
        std::string key, value;
        SplitEntryLine(line, key, value);
        if (deftext::IsEmptyLine(key) || deftext::IsEmptyLine(value))
            continue;
        MediaInfo m;
        m.m_nMediaCode = std::atoi(key.substr(0, 3).c_str());
        for (const std::string& v : deftext::SplitValues(value))
            m.m_Values.push_back(std::atoi(v.c_str()));
        m_list.push_back(std::move(m));
    }
}
