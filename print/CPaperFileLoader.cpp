#include "CPaperFileLoader.h"

#include "model/CPaperDefFile.h"
#include "model/CUserSheetFile.h"
#include "model/DefinitionText.h"
#include "model/PaperLimits.h"

QString CPaperFileLoader::ProgressText(int records)
{
    QString text = QStringLiteral("用紙情報を読込み中です.");
    for (int i = 0; i < records / 100; ++i)
        text += QStringLiteral(" .");
    return text;
}

int CPaperFileLoader::ReadText(const QString& textName, CPaperInfoList& out, WORD& versionWord,
                               const Rules& rules,
                               const std::function<void(const QString&)>& progress)
{
    const QString path = CPaperDefFile::TextPath(textName);
    std::vector<std::string> lines;
    CPaperDefFile::TextCheck check;
    int error = 0;
    if (path.isEmpty())
        return 0;
    if (!deftext::ReadLines(path, lines, &check.stamp, &error)) {
        CUserSheetFile::NoteUnreadable(textName, path, error);
        return 0;
    }
    check.path = path;

    // The version line: the first "ID" line that holds a version. Records follow it.
    std::size_t pos = 0;
    bool found = false;
    while (pos < lines.size()) {
        const std::string_view line = deftext::TrimLeft(lines[pos++]);
        if (line.empty() || line[0] == ';' || line.substr(0, 2) != "ID")
            continue;
        versionWord = rules.wordOnIdLine;
        WORD version = 0;
        if (!ParseDefinitionVersion(line, &version))
            continue;
        if (version < rules.minVersion || version > rules.maxVersion)
            return 0;
        versionWord = rules.storeAs ? rules.storeAs : version;
        found = true;
        break;
    }
    if (!found) {
        CPaperDefFile::NoVersionLine(&check);
        CUserSheetFile::NoteRead(textName, check, 0);
        return 0;
    }

    int added = 0;
    std::vector<std::string> refused;
    CPaperDefFile::ReadRecords(
        lines, pos,
        [&](const CPaperInfo& paper) {
            auto copy = std::make_unique<CPaperInfo>();
            copy->Copy(paper);
            copy->m_wVersion = paper.m_wVersion;
            out.push_back(std::move(copy));
            if (++added % 100 == 0 && progress)
                progress(ProgressText(added));
        },
        &refused, &check);
    CPaperDefFile::ReportRefused(textName, refused);
    CUserSheetFile::NoteRead(textName, check, added);
    return added;
}

void CPaperFileLoader::Merge(CPaperInfoList& list, CPaperInfoList& from, int replace)
{
    for (auto& paper : from) {
        const int found = replace ? FindStandardPaper(*paper, list) : -1;
        if (found >= 0)
            list[std::size_t(found)] = std::move(paper);
        else
            list.push_back(std::move(paper));
    }
    from.clear();
}
