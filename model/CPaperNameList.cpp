#include "CPaperNameList.h"

#include "CPaperInfo.h"
#include "DefinitionText.h"
#include "graphics/CArchive.h"

CPaperNameList::CPaperNameList(const char* fileName, const char* titleUtf8)
    : CDataListFile(fileName, titleUtf8)
{ }

int CPaperNameList::Load(const QString& folder)
{
    return LoadFrom(folder);
}

int CPaperNameList::BuildFromText(const QString& folder)
{
    return BuildFromTextIn(folder);
}

int CPaperNameList::Contains(const CPaperInfo& paper) const
{
    for (const Pair& p : m_list)
        if (deftext::EqualsNoCase(p.first, paper.m_strCompanyName) &&
            deftext::EqualsNoCase(p.second, paper.m_strProductName))
            return 1;
    return 0;
}

void CPaperNameList::ReadEntry(CArchive& ar)
{
    Pair p;
    ar >> p.first >> p.second;
    m_list.push_back(std::move(p));
}

void CPaperNameList::WriteEntries(CArchive& ar) const
{
    for (const Pair& p : m_list)
        ar << p.first << p.second;
}

void CPaperNameList::ParseEntries(const std::vector<std::string>& lines)
{
    std::string maker, product;
    bool haveMaker = false, haveProduct = false;
    for (const std::string& line : lines) {
        const std::string upper = deftext::UpperCase(deftext::TrimLeft(line));
        std::string key, value;
        SplitEntryLine(line, key, value);
        if (upper.rfind("COMPANYNAME", 0) == 0) {
            maker = value;
            haveMaker = true;
        } else if (upper.rfind("PRODUCTNAME", 0) == 0) {
            product = value;
            haveProduct = true;
        } else {
            continue;
        }
        if (haveMaker && haveProduct) {
            m_list.emplace_back(maker, product);
            maker.clear();
            product.clear();
            haveMaker = haveProduct = false;
        }
    }
}
