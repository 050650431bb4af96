#include "CDataListFile.h"

#include "DefinitionText.h"
#include "graphics/CArchive.h"
#include "platform/CAtomicFile.h"
#include "platform/Cp932.h"
#include "platform/ProgramFolder.h"
#include "platform/RegularFile.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace {

const char kRule[] = ";=============================================;";
const char kMaker[] = ";              TOVAN SYSTEMS Inc.             ;";
constexpr WORD kListVersion = 0x100;

QDateTime ModifiedTime(const QString& path)
{
    return QFileInfo(path).fileTime(QFileDevice::FileModificationTime);
}

} // namespace

void SplitEntryLine(const std::string& line, std::string& key, std::string& value)
{
    const std::string_view trimmed = deftext::TrimLeft(line);
    const std::size_t eq = trimmed.find('=');
    key = std::string(eq == std::string_view::npos ? trimmed : trimmed.substr(0, eq));
    value = std::string(trimmed);
    GetDefinitionValue(value);
}

CDataListFile::CDataListFile(const char* fileName, const char* titleUtf8)
    : m_fileName(fileName), m_title(titleUtf8)
{ }

QString CDataListFile::TextPath(const QString& folder) const
{
    const QString name = QString::fromLatin1(m_fileName);
    if (folder.isEmpty())
        return CProgramFolder::FindFile(name);
    return CProgramFolder::ResolveIn(folder, name);
}

QString CDataListFile::CachePath() const
{
    QString name = QString::fromLatin1(m_fileName);
    name.chop(3);
    name += QStringLiteral("DAT");
    const QString existing = CProgramFolder::ResolveIn(CProgramFolder::UserDir(), name);
    return existing.isEmpty() ? CProgramFolder::UserFilePath(name) : existing;
}

int CDataListFile::LoadFrom(const QString& folder)
{
    RemoveAll();
    const QString cache = CachePath();
    if (QFileInfo::exists(cache)) {
        const QString text = TextPath(folder);
        if ((text.isEmpty() || ModifiedTime(text) == ModifiedTime(cache)) && ReadCache(cache))
            return 1;
        RemoveAll(); // what a failed cache read appended
    }
    return ReadTextAndWriteCache(folder);
}

int CDataListFile::BuildFromTextIn(const QString& folder)
{
    RemoveAll();
    return ReadTextAndWriteCache(folder);
}

int CDataListFile::ReadCache(const QString& path)
{
    QFile file(path);
    if (OpenRegularFile(file) != 0)
        return 0;
    try {
        CArchive ar(&file, CArchive::load, 4096, path);
        const std::string banner[4] = {kRule, cp932::FromUtf8(m_title), kMaker, kRule};
        for (const std::string& expected : banner) {
            std::string s;
            ar >> s;
            if (s != expected)
                return 0;
        }
        WORD version, count;
        ar >> version >> count;
        for (WORD i = 0; i < count; ++i)
            ReadEntry(ar);
        ar.Close();
    } catch (const std::exception&) {
        return 0;
    }
    return 1;
}

int CDataListFile::ReadTextAndWriteCache(const QString& folder)
{
    const QString text = TextPath(folder);
    std::vector<std::string> lines;
    if (text.isEmpty() || !deftext::ReadLines(text, lines))
        return 0;
    std::size_t pos = 0;
    WORD version = 0;
    bool found = false;
    while (pos < lines.size() && !found)
        found = ParseDefinitionVersion(lines[pos++], &version);
    if (!found || version != kListVersion)
        return 0;

    std::vector<std::string> entries;
    for (; pos < lines.size(); ++pos) {
        const std::string_view line = deftext::TrimLeft(lines[pos]);
        if (deftext::IsEmptyLine(line) || line[0] == ';')
            continue;
        if (deftext::UpperCase(line.substr(0, 3)) == "END")
            break;
        entries.emplace_back(lines[pos]);
    }
    ParseEntries(entries);
    if (Count() > 0xFFFF)
        return 0;

    const QString cache = CachePath();
    CAtomicFile file(cache);
    if (!file.Open())
        return 0;
    try {
        CArchive ar(file.Device(), CArchive::store, 4096, cache);
        ar << std::string(kRule) << cp932::FromUtf8(m_title) << std::string(kMaker)
           << std::string(kRule);
        ar << kListVersion << WORD(Count());
        WriteEntries(ar);
        ar.Close();
    } catch (const std::exception&) {
        file.Cancel();
        return 0;
    }
    // The cache carries the time of the text it was made from (LoadFrom compares them). A cache
    // that cannot be written (a named pipe or a device in its place above all) is simply not
    // written: the list read stays.
    file.SetModificationTime(ModifiedTime(text));
    return file.Commit() ? 1 : 0;
}
