#include "CPaperDefFile.h"

#include "CUserSheetFile.h"
#include "DefinitionText.h"
#include "PaperLimits.h"
#include "graphics/CArchive.h"
#include "platform/CAtomicFile.h"
#include "platform/Cp932.h"
#include "platform/MessageBox.h"
#include "platform/ProgramFolder.h"
#include "platform/RegularFile.h"
#include "res/StringTable.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace {

const char* const kBannerUtf8[4] = {
    ";=============================================;",
    ";      カルセトニア 用紙定義ファイル          ;",
    ";                   TOVAN SYSTEMS Inc.        ;",
    ";=============================================;",
};

const char* const kUserFileBannerUtf8[4] = {
    ";=============================================;",
    ";        ミルダーナ 用紙定義ファイル          ;",
    ";                   TOVAN SYSTEMS Inc.        ;",
    ";=============================================;",
};

// The last part of a stored or real name ("\" and "/" both separate folders).
QString FileNamePart(const QString& name)
{
    const qsizetype cut =
        std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    return cut < 0 ? name : name.mid(cut + 1);
}

QDateTime ModifiedTime(const QString& path)
{
    return QFileInfo(path).fileTime(QFileDevice::FileModificationTime);
}

// A twin carries the modification time of the text it was made from; any other time means the
// text changed (or was replaced by an older one) since.
bool TwinIsCurrent(const QString& textName, const QString& twin)
{
    const QString text = CPaperDefFile::TextPath(textName);
    if (text.isEmpty())
        return true; // nothing to compare with: the twin is all there is
    return ModifiedTime(text) == ModifiedTime(twin);
}

} // namespace

bool CPaperDefFile::HasTwin(const QString& textName)
{
    const std::string name = cp932::FromQString(FileNamePart(textName));
    const std::string upper = deftext::UpperCase(name);
    if (upper == deftext::UpperCase(LoadResString(42057)) ||
        upper == deftext::UpperCase(LoadResString(42058)))
        return false;
    return upper.size() >= 3 && upper.compare(upper.size() - 3, 3, "VLI") == 0;
}

QString CPaperDefFile::TextPath(const QString& textName)
{
    return CProgramFolder::FindFile(textName);
}

QString CPaperDefFile::TwinPath(const QString& textName)
{
    QString name = FileNamePart(textName);
    name.chop(3);
    name += QStringLiteral("VLB");
    const QString existing = CProgramFolder::ResolveIn(CProgramFolder::UserDir(), name);
    return existing.isEmpty() ? CProgramFolder::UserFilePath(name) : existing;
}

int CPaperDefFile::Load(const std::string& textName, CPaperInfoList& list, int replace)
{
    return Load(Cp932Path(textName), list, replace);
}

int CPaperDefFile::Load(const QString& textName, CPaperInfoList& list, int replace)
{
    if (!HasTwin(textName))
        return 0;
    const QString twin = TwinPath(textName);
    if (!QFileInfo::exists(twin) || !TwinIsCurrent(textName, twin))
        return 0;
    QFile file(twin);
    if (OpenRegularFile(file) != 0)
        return 0;

    // Everything is read before the list is touched, so that a twin that fails part way leaves
    // the list as it was.
    CPaperInfoList records;
    try {
        CArchive ar(&file, CArchive::load, 4096, twin);
        for (const char* line : kBannerUtf8) {
            std::string s;
            ar >> s;
            if (s != cp932::FromUtf8(line))
                return 0;
        }
        WORD version, count;
        ar >> version >> count;
        for (WORD i = 0; i < count; ++i) {
            auto paper = std::make_unique<CPaperInfo>();
            paper->Serialize(ar);
            records.push_back(std::move(paper));
        }
        ar.Close();
    } catch (const std::exception&) {
        return 0;
    }

    for (auto& paper : records) {
        const int found = replace ? FindStandardPaper(*paper, list) : -1;
        if (found >= 0)
            list[std::size_t(found)] = std::move(paper);
        else
            list.push_back(std::move(paper));
    }
    return 1;
}

int CPaperDefFile::Save(const std::string& textName, const CPaperInfoList& list, WORD version)
{
    return Save(Cp932Path(textName), list, version);
}

int CPaperDefFile::Save(const QString& textName, const CPaperInfoList& list, WORD version)
{
    if (!HasTwin(textName) || list.size() > 0xFFFF)
        return 0;
    const QString twin = TwinPath(textName);
    CAtomicFile file(twin);
    if (!file.Open())
        return 0;
    try {
        CArchive ar(file.Device(), CArchive::store, 4096, twin);
        for (const char* line : kBannerUtf8)
            ar << cp932::FromUtf8(line);
        ar << version << WORD(list.size());
        for (const auto& paper : list)
            paper->Serialize(ar);
        ar.Close();
    } catch (const std::exception&) {
        file.Cancel();
        return 0;
    }
    // The twin carries the time of the text it was made from (TwinIsCurrent).
    const QString text = TextPath(textName);
    if (!text.isEmpty())
        file.SetModificationTime(ModifiedTime(text));
    return file.Commit() ? 1 : 0;
}

int CPaperDefFile::ReadText(const QString& textName, CPaperInfoList& list, WORD* pVersion,
                            WORD minVersion, WORD maxVersion, std::vector<std::string>* pRefused,
                            TextCheck* check)
{
    TextCheck own;
    if (!check)
        check = &own;
    *check = TextCheck();
    if (pVersion)
        *pVersion = 0;
    const QString path = TextPath(textName);
    std::vector<std::string> lines;
    FileStamp stamp;
    int error = 0;
    if (path.isEmpty())
        return 0;
    if (!deftext::ReadLines(path, lines, &stamp, &error)) {
        CUserSheetFile::NoteUnreadable(textName, path, error);
        return 0;
    }
    check->path = path;
    check->stamp = stamp;

    std::size_t pos = 0;
    bool found = false;
    WORD version = 0;
    while (pos < lines.size()) {
        const std::string_view line = deftext::TrimLeft(lines[pos++]);
        if (ParseDefinitionVersion(line, &version)) {
            found = true;
            break;
        }
    }
    int added = 0;
    if (!found) {
        NoVersionLine(check);
    } else {
        if (pVersion)
            *pVersion = version;
        if (version < minVersion || version > maxVersion) {
            check->whole = false;
            check->cause = QStringLiteral("この版の用紙定義ファイルは読み込めません。");
        } else {
            ReadRecords(
                lines, pos,
                [&](const CPaperInfo& paper) {
                    auto copy = std::make_unique<CPaperInfo>(paper);
                    copy->m_wVersion = 0x502;
                    list.push_back(std::move(copy));
                    ++added;
                },
                pRefused, check);
        }
    }
    CUserSheetFile::NoteRead(textName, *check, added);
    return added;
}

void CPaperDefFile::NoVersionLine(TextCheck* check)
{
    // An empty file holds nothing that could be lost.
    if (check->stamp.valid && check->stamp.size == 0)
        return;
    check->whole = false;
    check->cause = QStringLiteral("用紙定義ファイルの形式ではないか、ファイルが壊れています。");
}

void CPaperDefFile::ReadRecords(const std::vector<std::string>& lines, std::size_t pos,
                                const std::function<void(const CPaperInfo&)>& take,
                                std::vector<std::string>* refused, TextCheck* check)
{
    CPaperInfo paper;
    int unread = 0;
    bool ended = false; // the "END" line was met
    for (;;) {
        const std::size_t start = pos;
        int keep = 0;
        const int more = paper.ParseDefinition(lines, pos, nullptr, &keep);
        ended = pos > start && pos <= lines.size() &&
            deftext::UpperCase(deftext::TrimLeft(lines[pos - 1])).rfind("END", 0) == 0;
        // Whether the record held anything but blank lines and comments (before "END").
        bool content = false;
        for (std::size_t i = start; !ended && i < pos && i < lines.size() && !content; ++i) {
            const std::string_view line = deftext::TrimLeft(lines[i]);
            content = !deftext::IsEmptyLine(line) && line[0] != ';';
        }
        // A record that runs into the end of the text, not ended by a blank line, may be cut.
        const bool cut =
            !ended && pos >= lines.size() && content && !deftext::IsEmptyLine(lines.back());
        if (!more)
            break;
        if (cut) {
            ++unread;
            break;
        }
        if (keep) {
            take(paper);
        } else if (HasTooManyLabels(paper)) {
            if (refused)
                refused->push_back(RecordName(paper));
        } else if (content) {
            ++unread;
        }
    }
    if (!check)
        return;
    if (!ended) {
        check->whole = false;
        check->cause = QStringLiteral("ファイルが途中で終わっています。");
    } else if (unread > 0) {
        check->whole = false;
        check->cause = QStringLiteral("読み込めない用紙が %1 件あります。").arg(unread);
    }
}

std::string CPaperDefFile::RecordName(const CPaperInfo& paper)
{
    if (paper.m_strCompanyName.empty())
        return paper.m_strProductName;
    return paper.m_strCompanyName + ' ' + paper.m_strProductName;
}

void CPaperDefFile::ReportRefused(const QString& textName, const std::vector<std::string>& refused)
{
    if (refused.empty())
        return;
    QString text = QStringLiteral("用紙定義ファイル %1 の次の用紙は、ラベルが1面%2枚を超えるため"
                                  "読み込みませんでした。")
                       .arg(QFileInfo(textName).fileName())
                       .arg(kMaxPaperLabels);
    constexpr std::size_t shown = 10;
    for (std::size_t i = 0; i < refused.size() && i < shown; ++i)
        text += QStringLiteral("\n") + cp932::ToQString(refused[i]);
    if (refused.size() > shown)
        text += QStringLiteral("\n…");
    ShowMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

bool CPaperDefFile::WriteText(const QString& path, const CPaperInfoList& list, QString* failure)
{
    std::vector<std::string> lines;
    for (const char* line : kUserFileBannerUtf8)
        lines.push_back(cp932::FromUtf8(line));
    lines.push_back("ID = 5.0");
    lines.push_back(std::string());
    for (const auto& paper : list) {
        paper->WriteDefinition(lines);
        lines.push_back(std::string());
    }
    lines.push_back("END");

    CAtomicFile file(path);
    const auto failed = [&file, failure] {
        if (failure)
            *failure = file.ErrorString();
        return false;
    };
    if (!file.Open())
        return failed();
    for (const std::string& line : lines) {
        if (!file.Write(line.data(), qint64(line.size())) || !file.Write("\r\n", 2))
            return failed();
    }
    return file.Commit() || failed();
}

int CPaperDefFile::LoadDefinitions(const QString& textName, CPaperInfoList& list, int replace)
{
    CPaperDefFile file;
    if (file.Load(textName, list, replace))
        return 1;
    CPaperInfoList records;
    std::vector<std::string> refused;
    const int read = ReadText(textName, records, nullptr, 0x500, 0x502, &refused);
    ReportRefused(textName, refused);
    if (read == 0)
        return 0;
    file.Save(textName, records, 0x502);
    for (auto& paper : records)
        list.push_back(std::move(paper));
    return 1;
}
