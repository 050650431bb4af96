// Lists of (maker, product) names read from a DAI file of COMPANYNAME / PRODUCTNAME lines: the
// roll papers (ROLLPAP.DAI, printed in roll-paper mode on EPSON printers) and the photo papers
// (PHOTOPAP.DAI, printed in photo-paper mode on Canon BJ printers).
#pragma once

#include "CDataListFile.h"

#include <string>
#include <utility>
#include <vector>

class CPaperInfo;

class CPaperNameList : public CDataListFile {
public:
    using Pair = std::pair<std::string, std::string>; // maker, product (CP932)

    CPaperNameList(const char* fileName, const char* titleUtf8);

    // Empties the list and reads the file from folder (empty: user folder, then program
    // folder), through its cache.
    int Load(const QString& folder = QString());
    // Empties the list and reads the text, writing a new cache.
    int BuildFromText(const QString& folder = QString());
    // 1 when a pair's maker and product equal the record's company and product names, letters
    // compared without regard to case.
    int Contains(const CPaperInfo& paper) const;

    void RemoveAll() override { m_list.clear(); }
    std::size_t Count() const override { return m_list.size(); }
    const std::vector<Pair>& Pairs() const { return m_list; }

protected:
    void ReadEntry(CArchive& ar) override;
    void WriteEntries(CArchive& ar) const override;
    void ParseEntries(const std::vector<std::string>& lines) override;

private:
    std::vector<Pair> m_list;
};
