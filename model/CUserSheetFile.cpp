#include "CUserSheetFile.h"

#include "CThreeWayMerge.h"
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

// What the merge knows of the sheets: a sheet is known by its name and maker, and its parts are
// the lines that define it.
CThreeWayMerge::Entries EntriesOf(const CPaperInfoList& papers, bool parts)
{
    CThreeWayMerge::Entries entries;
    for (const auto& p : papers) {
        std::vector<std::string> lines;
        p->WriteDefinition(lines);
        CThreeWayMerge::Entry entry;
        std::string key;
        for (const std::string& line : lines) {
            key += line + '\n';
            if (parts)
                entry.parts.push_back(CThreeWayMerge::Entry::PartHash(line));
        }
        entry.content = contentdigest::Of(key.data(), key.size());
        entry.names[0] = p->m_strProductName;
        entry.names[1] = p->m_strCompanyName;
        entries.push_back(std::move(entry));
    }
    return entries;
}

QString Name(const CPaperInfo& sheet)
{
    return QStringLiteral("「%1」").arg(cp932::ToQString(sheet.m_strProductName));
}

QString ClashText(const CThreeWayMerge::Question& q, const CPaperInfoList& base,
                  const CPaperInfoList& mine, const CPaperInfoList& theirs)
{
    const CPaperInfo* here = q.mine >= 0 ? mine[std::size_t(q.mine)].get() : nullptr;
    const CPaperInfo* there = q.theirs >= 0 ? theirs[std::size_t(q.theirs)].get() : nullptr;
    switch (q.clash) {
    case CThreeWayMerge::Clash::kBothChanged:
        if (Name(*here) != Name(*there))
            return QStringLiteral("ユーザーシート%1は、ここで変更している間に、ほかで変更され、%2"
                                  "として保存されています。\nここで変更した内容を残しますか？\n"
                                  "「いいえ」を選ぶと、ほかで保存された%2が残ります。")
                .arg(Name(*here), Name(*there));
        return QStringLiteral("ユーザーシート%1は、ここで変更している間に、ほかで変更されて保存さ"
                              "れています。\nここで変更した内容を残しますか？\n"
                              "「いいえ」を選ぶと、ほかで保存された内容が残ります。")
            .arg(Name(*here));
    case CThreeWayMerge::Clash::kChangedHereDeletedThere:
        return QStringLiteral("ユーザーシート%1は、ここで変更している間に、ほかで削除されていま"
                              "す。\nここで変更した内容を残しますか？\n"
                              "「いいえ」を選ぶと、削除されたままになります。")
            .arg(Name(*here));
    case CThreeWayMerge::Clash::kDeletedHereChangedThere:
        if (Name(*there) != Name(*base[q.base]))
            return QStringLiteral("ユーザーシート%1は、ここで削除しましたが、その間にほかで変更さ"
                                  "れ、%2として保存されています。\n削除しますか？\n"
                                  "「いいえ」を選ぶと、ほかで保存された%2が残ります。")
                .arg(Name(*base[q.base]), Name(*there));
        return QStringLiteral("ユーザーシート%1は、ここで削除しましたが、その間にほかで変更されて"
                              "保存されています。\n削除しますか？\n"
                              "「いいえ」を選ぶと、ほかで保存された内容が残ります。")
            .arg(Name(*there));
    }
    return QString();
}

// The edit's changes put onto the sheets of the file now (theirs), the user choosing where both
// changed or deleted the same sheet. The result's origins are indexes into theirs.
void Merge(ISaveSite& site, const CUserSheetFile::Edit& edit, const CPaperInfoList& theirs,
           CPaperInfoList* result, std::vector<int>* origins)
{
    const CThreeWayMerge::Entries base = EntriesOf(*edit.base, true);
    const CThreeWayMerge::Entries mine = EntriesOf(*edit.edited, false);
    const CThreeWayMerge::Entries there = EntriesOf(theirs, true);
    const CThreeWayMerge merge(base, mine, *edit.origins, there);
    CThreeWayMerge::Answers answers;
    for (const CThreeWayMerge::Question& q : merge.Questions())
        answers[q.base] =
            merge.AnswerOf(q, site.Ask(ClashText(q, *edit.base, *edit.edited, theirs)));
    result->clear();
    origins->clear();
    for (const CThreeWayMerge::Pick& pick : merge.Result(answers)) {
        result->push_back(std::make_unique<CPaperInfo>(pick.mineContents
                                                           ? *(*edit.edited)[std::size_t(pick.mine)]
                                                           : *theirs[std::size_t(pick.theirs)]));
        origins->push_back(pick.theirs);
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

void CUserSheetFile::NoteUnreadable(const QString& textName, const QString& path, int error)
{
    if (!IsUserSheetFile(textName) || (error == ENOENT && !IsNotRegularFile(path, error)))
        return;
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const FileStamp stamp = FileStamp::OfPath(absolute);
    Told& told = LastTold();
    if (told.path == absolute && told.stamp == stamp)
        return;
    told = Told{absolute, stamp, QString()};
    ShowMessageBox(QStringLiteral("ユーザーシートのファイル %1 を読み込めませんでした。")
                           .arg(Native(absolute)) +
                       QLatin1Char('\n') + ReadFailureText(absolute, error),
                   MB_OK | MB_ICONEXCLAMATION);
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
        QString cause;
        if (!CPaperDefFile::WriteText(path, edited, &cause)) {
            if (!copy.isEmpty())
                QFile::remove(copy); // the file is still there as it was
            return refused(cause);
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
