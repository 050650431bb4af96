#include "CUserSheetFile.h"

#include "DefinitionText.h"
#include "platform/CAtomicFile.h"
#include "platform/CFileLock.h"
#include "platform/Cp932.h"
#include "platform/ISaveSite.h"
#include "platform/MessageBox.h"
#include "platform/ProgramFolder.h"
#include "platform/RegularFile.h"
#include "res/StringTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <memory>

namespace {

// What the user was told of a user sheets' file that was not read whole: the file, which
// contents, and the name a save would keep it under. A save that keeps that very file under
// that name need not say it again.
struct Told {
    QString path;
    FileStamp stamp;
    QString copy;
};

Told& LastTold()
{
    static Told told;
    return told;
}

QString Native(const QString& path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

// The file a save of the user sheets writes.
QString SavedFile()
{
    return QFileInfo(CProgramFolder::UserFilePath(ResString(42057))).absoluteFilePath();
}

// The user sheets' file as it is now: its sheets, stamp, and whether it was read whole.
struct OnDisk {
    CPaperInfoList papers;
    CPaperDefFile::TextCheck check;
};

OnDisk ReadNow(const QString& path)
{
    OnDisk disk;
    std::vector<std::string> lines;
    if (!deftext::ReadLines(path, lines, &disk.check.stamp)) {
        // Something is there that cannot be read: it is not saved over.
        disk.check.stamp = FileStamp::OfPath(path);
        if (disk.check.stamp.valid) {
            disk.check.whole = false;
            disk.check.cause = QStringLiteral("ファイルを読み込めません。");
        }
        return disk;
    }
    disk.check.path = path;
    std::size_t pos = 0;
    WORD version = 0;
    bool found = false;
    while (pos < lines.size() && !found)
        found = ParseDefinitionVersion(deftext::TrimLeft(lines[pos++]), &version);
    if (!found) {
        CPaperDefFile::NoVersionLine(&disk.check);
        return disk;
    }
    // The version the list reads and writes; a file of another is kept before it is replaced.
    if (version != 0x500) {
        disk.check.whole = false;
        disk.check.cause = QStringLiteral("この版の用紙定義ファイルは読み込めません。");
        return disk;
    }
    std::vector<std::string> refused;
    CPaperDefFile::ReadRecords(
        lines, pos,
        [&disk](const CPaperInfo& paper) {
            auto copy = std::make_unique<CPaperInfo>(paper);
            copy->m_wVersion = 0x502;
            disk.papers.push_back(std::move(copy));
        },
        &refused, &disk.check);
    // Sheets of too many labels are not read either: a save over them would lose them.
    if (!refused.empty() && disk.check.whole) {
        disk.check.whole = false;
        disk.check.cause = QStringLiteral("読み込めない用紙が %1 件あります。").arg(refused.size());
    }
    return disk;
}

// A sheet as the file holds it: its definition lines.
std::string Key(const CPaperInfo& paper)
{
    std::vector<std::string> lines;
    paper.WriteDefinition(lines);
    std::string key;
    for (const std::string& line : lines)
        key += line + '\n';
    return key;
}

bool SameSheet(const CPaperInfo& a, const CPaperInfo& b)
{
    return a.m_strCompanyName == b.m_strCompanyName && a.m_strProductName == b.m_strProductName;
}

bool Ask(ISaveSite& site, const char* utf8, const CPaperInfo& sheet)
{
    return site.Ask(QString::fromUtf8(utf8).arg(cp932::ToQString(sheet.m_strProductName)));
}

// The edit's changes put onto the sheets of the file now (theirs): the sheets theirs holds,
// each changed or deleted as the edit changed or deleted it, then the edit's new sheets. Where
// theirs changed or deleted a sheet the edit changed or deleted too, the user chooses. The
// result's origins are indexes into theirs.
void Merge(ISaveSite& site, const CUserSheetFile::Edit& edit, const CPaperInfoList& theirs,
           CPaperInfoList* result, std::vector<int>* origins)
{
    const CPaperInfoList& base = *edit.base;
    const CPaperInfoList& edited = *edit.edited;
    std::vector<std::string> baseKeys, theirKeys;
    for (const auto& p : base)
        baseKeys.push_back(Key(*p));
    for (const auto& p : theirs)
        theirKeys.push_back(Key(*p));

    // Their sheets, each as it is to be kept (null: deleted).
    std::vector<std::unique_ptr<CPaperInfo>> kept;
    for (const auto& p : theirs)
        kept.push_back(std::make_unique<CPaperInfo>(*p));
    std::vector<bool> matched(theirs.size(), false);
    const auto findTheirs = [&](const auto& accept) -> int {
        for (std::size_t j = 0; j < theirs.size(); ++j)
            if (!matched[j] && accept(j))
                return int(j);
        return -1;
    };
    std::vector<const CPaperInfo*> added;

    for (std::size_t i = 0; i < base.size(); ++i) {
        const CPaperInfo* mine = nullptr;
        for (std::size_t k = 0; k < edited.size(); ++k)
            if ((*edit.origins)[k] == int(i))
                mine = edited[k].get();
        const bool changed = mine && Key(*mine) != baseKeys[i];
        // Where theirs still holds the sheet as the edit started from, the edit's change goes.
        const int same = findTheirs([&](std::size_t j) { return theirKeys[j] == baseKeys[i]; });
        if (same >= 0) {
            matched[std::size_t(same)] = true;
            if (!mine)
                kept[std::size_t(same)].reset();
            else if (changed)
                kept[std::size_t(same)] = std::make_unique<CPaperInfo>(*mine);
            continue;
        }
        if (mine && !changed)
            continue; // changed or deleted only there: theirs stays as it is
        // Changed or deleted on both sides: their version of it, when there is one, is the
        // sheet of the same maker and name that the edit did not start from.
        const int other = findTheirs([&](std::size_t j) {
            return SameSheet(*theirs[j], *base[i]) &&
                std::find(baseKeys.begin(), baseKeys.end(), theirKeys[j]) == baseKeys.end();
        });
        if (other >= 0)
            matched[std::size_t(other)] = true;
        if (mine && other >= 0) {
            if (Ask(site,
                    "ユーザーシート「%1」は、ここで変更している間に、ほかで変更されて保存されて"
                    "います。\nここで変更した内容を残しますか？\n"
                    "「いいえ」を選ぶと、ほかで保存された内容が残ります。",
                    *mine))
                kept[std::size_t(other)] = std::make_unique<CPaperInfo>(*mine);
        } else if (mine) {
            if (Ask(site,
                    "ユーザーシート「%1」は、ここで変更している間に、ほかで削除されています。\n"
                    "ここで変更した内容を残しますか？\n"
                    "「いいえ」を選ぶと、削除されたままになります。",
                    *mine))
                added.push_back(mine);
        } else if (other >= 0) {
            if (Ask(site,
                    "ユーザーシート「%1」は、ここで削除しましたが、その間にほかで変更されて保存"
                    "されています。\n削除しますか？\n"
                    "「いいえ」を選ぶと、ほかで保存された内容が残ります。",
                    *theirs[std::size_t(other)]))
                kept[std::size_t(other)].reset();
        }
    }
    for (std::size_t k = 0; k < edited.size(); ++k)
        if ((*edit.origins)[k] < 0)
            added.push_back(edited[k].get());

    result->clear();
    origins->clear();
    for (std::size_t j = 0; j < kept.size(); ++j) {
        if (kept[j]) {
            result->push_back(std::move(kept[j]));
            origins->push_back(int(j));
        }
    }
    for (const CPaperInfo* p : added) {
        // A sheet the other save added just as well is there once.
        const std::string key = Key(*p);
        bool there = false;
        for (const auto& r : *result)
            there = there || Key(*r) == key;
        if (there)
            continue;
        result->push_back(std::make_unique<CPaperInfo>(*p));
        origins->push_back(-1);
    }
}

} // namespace

bool CUserSheetFile::IsUserSheetFile(const QString& textName)
{
    if (!HasResString(42057))
        return false;
    const QString name = textName.section(QLatin1Char('/'), -1).section(QLatin1Char('\\'), -1);
    return name.compare(ResString(42057), Qt::CaseInsensitive) == 0;
}

void CUserSheetFile::NoteRead(const QString& textName, const CPaperDefFile::TextCheck& check,
                              int read)
{
    if (check.whole || check.path.isEmpty() || !IsUserSheetFile(textName))
        return;
    const QString path = QFileInfo(check.path).absoluteFilePath();
    Told& told = LastTold();
    if (told.path == path && told.stamp == check.stamp)
        return;
    told = Told{path, check.stamp, QString()};
    QString text = QStringLiteral("ユーザーシートのファイル %1 を最後まで読み込めませんでした。")
                       .arg(Native(path)) +
        check.cause + QLatin1Char('\n') +
        QStringLiteral("読み込めたユーザーシートは %1 件です。").arg(read);
    // Only the file in the user's folder is saved over; one of the program's stays as it is.
    if (path == SavedFile()) {
        told.copy = CAtomicFile::FreeBackupName(path);
        text += QStringLiteral("ユーザーシートを保存すると、元のファイルは %1 として残ります。")
                    .arg(QFileInfo(told.copy).fileName());
    }
    ShowMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

bool CUserSheetFile::Save(ISaveSite& site, const QString& path, const Edit& edit, QString* failure)
{
    if (failure)
        failure->clear();
    const auto refused = [&](const QString& cause) {
        if (failure)
            *failure = Native(path) + QLatin1Char('\n') + cause;
        return false;
    };
    // The edit as it goes onto the file: after each round that finds the file changed, the
    // changes put onto its sheets, and those sheets as the new start.
    CPaperInfoList base, edited;
    std::vector<int> origins = *edit.origins;
    for (const auto& p : *edit.base)
        base.push_back(std::make_unique<CPaperInfo>(*p));
    for (const auto& p : *edit.edited)
        edited.push_back(std::make_unique<CPaperInfo>(*p));
    FileStamp expected = edit.baseStamp;

    // Another save may come between a round's reading and its questions, and the next round's
    // writing: each round puts the changes onto what is there then.
    CFileLock lock(path);
    for (int round = 0; round < 16; ++round) {
        const QString refusal = lock.LockForSave(site, QStringLiteral("ユーザーシート"));
        if (!refusal.isEmpty())
            return refused(refusal);
        OnDisk disk = ReadNow(path);
        if (disk.check.stamp != expected) {
            lock.Unlock();
            // Questions are asked without the lock: another save need not wait for the answer.
            CPaperInfoList merged;
            std::vector<int> mergedOrigins;
            Merge(site, Edit{&base, expected, &edited, &origins}, disk.papers, &merged,
                  &mergedOrigins);
            base = std::move(disk.papers);
            edited = std::move(merged);
            origins = std::move(mergedOrigins);
            expected = disk.check.stamp;
            continue;
        }

        // A file that was not read whole is kept before it is replaced.
        QString copy;
        if (disk.check.stamp.valid && disk.check.stamp.size > 0 && !disk.check.whole) {
            QFile source(path);
            const int opened = OpenRegularFile(source);
            if (opened != 0 && opened != ENOENT)
                return refused(CAtomicFile::ErrorText(opened));
            if (opened == 0) {
                if (const int err = CAtomicFile::CopyBeside(
                        source, path, CAtomicFile::BackupNames(path), &copy)) {
                    if (failure)
                        *failure = Native(copy) + QLatin1Char('\n') + CAtomicFile::ErrorText(err);
                    return false;
                }
            }
        }
        if (!CPaperDefFile::WriteText(path, edited)) {
            if (!copy.isEmpty())
                QFile::remove(copy); // the file is still there as it was
            return refused(CAtomicFile::ErrorText(CAtomicFile::FolderError(path)));
        }
        lock.Unlock();
        if (!copy.isEmpty()) {
            Told& told = LastTold();
            const bool said = told.path == QFileInfo(path).absoluteFilePath() &&
                told.stamp == disk.check.stamp && told.copy == copy;
            told = Told();
            if (!said)
                site.Tell(QStringLiteral("ユーザーシートを %1 に保存しました。"
                                         "元のファイルは最後まで読み込めなかったため、"
                                         "%2 として残してあります。")
                              .arg(Native(path), Native(copy)));
        }
        return true;
    }
    return refused(QStringLiteral("ほかで何度も保存されているため、保存できませんでした。"));
}
