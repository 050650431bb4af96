// CPersonDataList: the file QUORVI.PFD. Reading and writing it, a file that cannot be read (kept
// aside before a save over it), and the turns and merges of several copies of the program saving
// the one file.
#include "CPersonDataList.h"

#include "graphics/CArchive.h"
#include "graphics/CException.h"
#include "graphics/CMemoryException.h"
#include "platform/CAtomicFile.h"
#include "platform/CFileLock.h"
#include "platform/CWriteTarget.h"
#include "platform/Cp932.h"
#include "platform/ISaveSite.h"
#include "platform/ProgramFolder.h"
#include "platform/RegularFile.h"
#include "platform/WaitCursor.h"
#include "res/StringTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <new>
#include <optional>
#include <unordered_set>

namespace {

QString SavePath(const QString& name)
{
    return name.isEmpty()
        ? CProgramFolder::UserFilePath(QString::fromLatin1(CPersonDataList::kFileName))
        : name;
}

QString ReadPath(const QString& name)
{
    return name.isEmpty()
        ? CProgramFolder::FindFile(QString::fromLatin1(CPersonDataList::kFileName))
        : name;
}

bool SamePath(const QString& a, const QString& b)
{
    return !a.isEmpty() && !b.isEmpty() && QFileInfo(a) == QFileInfo(b);
}

// The stamp of a file the store opened: one that opened, even where the look at it fails.
FileStamp OpenedStamp(int fd)
{
    FileStamp stamp = FileStamp::Of(fd);
    stamp.valid = true;
    return stamp;
}

QString Shown(const QString& path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

// The name a person is known by in a message (the Japanese name, else the English one).
QString PersonName(const CPersonRecord* record)
{
    if (!record)
        return QString();
    const std::string& name =
        record->names[0][0].empty() ? record->names[1][0] : record->names[0][0];
    return cp932::ToQString(name);
}

QString Quoted(const QString& name)
{
    return name.isEmpty() ? QStringLiteral("名前のない名刺データ")
                          : QStringLiteral("「%1」の名刺データ").arg(name);
}

// A name in a sentence that says more of the person.
QString Called(const QString& name)
{
    return name.isEmpty() ? QStringLiteral("（名前なし）") : QStringLiteral("「%1」").arg(name);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The file form

void CPersonDataList::SerializeRecord(CArchive& ar, CPersonRecord& record, WORD version)
{
    const bool extras = ar.IsStoring() || version != kVersion1;
    if (ar.IsStoring())
        ar << record.flags;
    else
        ar >> record.flags;
    auto io = [&](std::string& s) {
        if (ar.IsStoring())
            ar << s;
        else
            ar >> s;
    };
    for (auto& lang : record.names)
        for (auto& s : lang)
            io(s);
    for (auto& cat : record.fields)
        for (auto& lang : cat)
            for (auto& s : lang)
                io(s);
    if (extras) {
        for (auto& s : record.extra)
            io(s);
    } else {
        for (auto& s : record.extra)
            s.clear();
    }
}

void CPersonDataList::SerializeRecords(CArchive& ar,
                                       std::vector<std::unique_ptr<CPersonRecord>>& records,
                                       WORD version)
{
    if (ar.IsStoring()) {
        ar << DWORD(records.size());
        for (auto& r : records)
            SerializeRecord(ar, *r, kVersion);
        return;
    }
    DWORD count = 0;
    ar >> count;
    // Every record takes at least 66 bytes (the flags and 64 empty strings): a count larger
    // than the file can hold ends in an end-of-file error when the data runs out.
    for (DWORD i = 0; i < count; ++i) {
        auto r = std::make_unique<CPersonRecord>();
        SerializeRecord(ar, *r, version);
        records.push_back(std::move(r));
    }
}

unsigned long long CPersonDataList::NewIdentity()
{
    static std::atomic<unsigned long long> next{0};
    return ++next;
}

// ---------------------------------------------------------------------------------------------
// Saving

BOOL CPersonDataList::Save(ISaveSite& site, const QString& fileName)
{
    std::optional<CWaitCursor> wait(std::in_place);
    m_saveFailure.clear();
    const QString path = SavePath(fileName);
    // Copies of the program saving this file take turns: the lock is held while the file is
    // read, compared and written, and let go while the user is asked anything.
    CFileLock lock(path);
    CPersonRecordMerge::Answers answers;
    // The answer to a file that no longer holds most of the persons, for the file asked about.
    std::optional<std::pair<contentdigest::Digest, bool>> keepLacking;
    bool changedSince = false; // another copy saved the file since the store knew it
    for (;;) {
        wait.reset();
        const QString refusal = lock.LockForSave(site, QStringLiteral("名刺データ"));
        if (!refusal.isEmpty())
            return Refused(path, refusal);
        wait.emplace();
        // Only the file the store knows is compared with what it knew; one it could not read is
        // kept aside below instead.
        if (!IsOwnFile(fileName) ||
            (!m_damagedFile.isEmpty() && QFileInfo(m_damagedFile) == QFileInfo(path)))
            break;
        FileRead newer;
        QString told;
        const ReadOutcome outcome = ReadFile(path, newer, &told, &m_fileDigest, !m_base.empty());
        if (outcome == ReadOutcome::kUnopened || outcome == ReadOutcome::kDamaged) {
            // Said with the lock let go; the file is then kept aside or refused as one the
            // store could not read.
            lock.Unlock();
            wait.reset();
            site.Tell(told);
            wait.emplace();
            changedSince = true;
            continue;
        }
        if (outcome != ReadOutcome::kRead)
            break;
        // Another copy saved the file meanwhile: this store's changes go onto its records.
        CPersonRecordMerge merge(m_base, m_records, newer.records);
        if (merge.LooksReplaced()) {
            if (!keepLacking || keepLacking->first != newer.digest) {
                lock.Unlock();
                wait.reset();
                keepLacking.emplace(newer.digest,
                                    AskKeepWhatTheFileLacks(site, path, newer, merge, true));
                wait.emplace();
                continue; // the file is read again: it may have changed while the user answered
            }
            m_replaced = newer.stamp;
            if (keepLacking->second)
                merge.KeepWhatTheFileLacks();
        }
        const std::vector<CPersonRecordMerge::Question> open = merge.Unanswered(answers);
        if (!open.empty()) {
            lock.Unlock();
            wait.reset();
            for (const CPersonRecordMerge::Question& q : open)
                answers[q.base] = merge.AnswerOf(q, site.Ask(ClashText(q)));
            wait.emplace();
            continue;
        }
        m_records = merge.Result(answers);
        TakeBase(path, newer.stamp, newer.digest, newer.records);
        ++m_nReadCount;
        changedSince = true;
        break;
    }
    QString told;
    const BOOL saved = WriteRecords(path, fileName, changedSince, &told);
    lock.Unlock();
    if (!told.isEmpty()) {
        wait.reset();
        site.Tell(told);
    }
    return saved;
}

BOOL CPersonDataList::Refused(const QString& path, const QString& cause)
{
    m_saveFailure = Shown(path) + QLatin1Char('\n') + cause + UnsavedText();
    return FALSE;
}

bool CPersonDataList::AskKeepWhatTheFileLacks(ISaveSite& site, const QString& path,
                                              const FileRead& read, const CPersonRecordMerge& merge,
                                              bool saving)
{
    const QString copy = FreeCopyName(path);
    QString text =
        QStringLiteral("名刺データのファイル %1 は、このウィンドウで読み込んだ後に、別の名刺デー"
                       "タに置き換えられたか、名刺データの多くが失われています。\n"
                       "このウィンドウで読み込んだ %2 件のうち、ファイルにあるのは %3 件です"
                       "（ファイルには %4 件あります）。\n"
                       "このウィンドウの名刺データを残しますか？\n"
                       "［はい］を選ぶと、ファイルにない名刺データも残します。"
                       "［いいえ］を選ぶと、ファイルの名刺データだけになります。\n")
            .arg(Shown(path))
            .arg(m_base.size())
            .arg(merge.KeptThere())
            .arg(read.records.size());
    text += saving ? QStringLiteral("どちらの場合も、元のファイルは %1 として残してから保存し"
                                    "ます。")
                         .arg(QFileInfo(copy).fileName())
                   : QStringLiteral("［はい］の場合、元のファイルは名刺データを保存するときに %1 "
                                    "として残します。")
                         .arg(QFileInfo(copy).fileName());
    const bool keep = site.Ask(text);
    if (saving || keep) {
        m_replaced = read.stamp;
        m_announced = read.stamp;
        m_strAnnouncedCopy = copy;
    }
    return keep;
}

BOOL CPersonDataList::WriteRecords(const QString& path, const QString& name, bool changedSince,
                                   QString* told)
{
    // The file that could not be written and why, in the words of the write; where another copy
    // saved the file since, the persons that were not saved as well.
    const auto writeFailed = [this, changedSince](const QString& file, QString cause) {
        if (cause.isEmpty())
            cause = CAtomicFile::ErrorText(CAtomicFile::FolderError(file));
        m_saveFailure = Shown(file) + QLatin1Char('\n') + cause;
        if (changedSince)
            m_saveFailure += UnsavedText();
        return FALSE;
    };

    // A store that could not be loaded from this file does not overwrite it without a copy,
    // and a file that is not a regular file is neither read for one nor ever saved over. The
    // copy takes a name of its own: a copy kept earlier is never replaced.
    const bool overUnreadable =
        !m_damagedFile.isEmpty() && QFileInfo(m_damagedFile) == QFileInfo(path);
    // So is a file found in the place of the store's file that no longer holds most of the
    // persons the store knew.
    const bool overReplaced =
        !overUnreadable && m_replaced.valid && FileStamp::OfPath(path) == m_replaced;
    QString copy;   // where the file's records were kept
    FileStamp kept; // which file and contents they were
    if (overUnreadable || overReplaced) {
        if (CWriteTarget::Check(path) != 0) {
            m_saveFailure = UnreadableFileText(path);
            if (changedSince)
                m_saveFailure += UnsavedText();
            return FALSE;
        }
        QFile source(path);
        if (const int error = OpenRegularFile(source)) {
            if (error != ENOENT) {
                m_saveFailure = UnreadableFileText(path);
                if (changedSince)
                    m_saveFailure += UnsavedText();
                return FALSE;
            }
        } else {
            kept = OpenedStamp(source.handle());
            if (const int error = CAtomicFile::CopyBeside(source, path, CopyNames(path), &copy))
                return writeFailed(copy, CAtomicFile::ErrorText(error));
        }
    }
    // A save that fails keeps nothing of the file either: the file is still there as it was.
    const auto failed = [&](const QString& file, const QString& cause) {
        if (!copy.isEmpty())
            QFile::remove(copy);
        return writeFailed(file, cause);
    };

    // The bytes are made first: the store remembers them as what its file holds.
    QByteArray bytes;
    try {
        CArchive ar(&bytes, CArchive::store);
        char banner[kBannerSize] = {};
        std::memcpy(banner, kBanner, std::strlen(kBanner));
        ar.Write(banner, kBannerSize);
        ar << kVersion;
        SerializeRecords(ar, m_records, kVersion);
        ar.Close();
    } catch (const CException& e) {
        return failed(path, e.GetErrorMessage());
    } catch (const std::bad_alloc&) {
        return failed(path, CMemoryException().GetErrorMessage());
    }
    CAtomicFile file(path);
    if (!file.Open())
        return failed(path, file.ErrorString());
    if (!file.Write(bytes.constData(), bytes.size())) {
        const QString cause = file.ErrorString();
        file.Cancel();
        return failed(path, cause);
    }
    if (!file.Commit())
        return failed(path, file.ErrorString());

    // Every person saved is one of the file now.
    std::unordered_set<unsigned long long> seen;
    for (auto& r : m_records)
        if (r->identity == 0 || !seen.insert(r->identity).second)
            r->identity = NewIdentity();
    TakeBase(path, file.WrittenStamp(), contentdigest::OfWhole(bytes), m_records);
    m_strName = name;
    m_bKnowsFile = true;
    m_replaced = FileStamp();

    if (overUnreadable || overReplaced) {
        m_damagedFile.clear();
        // The user is told where the file is kept, unless that was said, of this very file and
        // copy, when it was found.
        const bool said = m_announced.valid && kept == m_announced && copy == m_strAnnouncedCopy;
        m_announced = FileStamp();
        m_strAnnouncedCopy.clear();
        if (!copy.isEmpty() && !said)
            *told = (overUnreadable ? QStringLiteral("名刺データを %1 に保存しました。このファイル"
                                                     "にあった名刺データは読み込まれていないた"
                                                     "め、%2 として残してあります。")
                                    : QStringLiteral("名刺データを %1 に保存しました。置き換えら"
                                                     "れていた元のファイルは %2 として残してあり"
                                                     "ます。"))
                        .arg(Shown(path), Shown(copy));
    }
    return TRUE;
}

QString CPersonDataList::UnsavedText() const
{
    if (!m_bKnowsFile)
        return QString();
    const std::vector<CPersonRecordMerge::Change> changes =
        CPersonRecordMerge::Changes(m_base, m_records);
    if (changes.empty())
        return QString();
    constexpr std::size_t kNamed = 10;
    QString text = QStringLiteral("\n次の名刺データは保存されていません。");
    for (std::size_t i = 0; i < changes.size() && i < kNamed; ++i) {
        const CPersonRecordMerge::Change& c = changes[i];
        const QString name = cp932::ToQString(c.name);
        const QString what = c.kind == CPersonRecordMerge::Change::kAdded ? QStringLiteral("追加")
            : c.kind == CPersonRecordMerge::Change::kChanged              ? QStringLiteral("変更")
                                                             : QStringLiteral("削除");
        text += QStringLiteral("\n%1（%2）")
                    .arg(name.isEmpty() ? QStringLiteral("名前なし") : name, what);
    }
    if (changes.size() > kNamed)
        text += QStringLiteral("\nほか %1 件").arg(changes.size() - kNamed);
    return text;
}

CWriteTarget::NameAt CPersonDataList::CopyNames(const QString& path)
{
    // QUORVI.PFD.bak, then QUORVI.PFD.1.bak, QUORVI.PFD.2.bak ...
    return CAtomicFile::BackupNames(path);
}

QString CPersonDataList::SaveFailureText() const
{
    const QString text = ResString(42251);
    return m_saveFailure.isEmpty() ? text : text + QLatin1Char('\n') + m_saveFailure;
}

QString CPersonDataList::ClashText(const CPersonRecordMerge::Question& question)
{
    const QString mine = PersonName(question.mine), theirs = PersonName(question.theirs);
    const QString base = cp932::ToQString(question.baseName);
    switch (question.clash) {
    case CPersonRecordMerge::Clash::kBothChanged:
        if (mine != theirs)
            return QStringLiteral("%1は、ほかのウィンドウでも変更され、%2として保存されています。\n"
                                  "このウィンドウで変更した内容で上書きしますか？\n"
                                  "［いいえ］を選ぶと、ほかのウィンドウで保存された%2が残ります。")
                .arg(Quoted(mine), Called(theirs));
        return QStringLiteral("%1は、ほかのウィンドウでも変更されて保存されています。\n"
                              "このウィンドウで変更した内容で上書きしますか？\n"
                              "［いいえ］を選ぶと、ほかのウィンドウで保存された内容が残ります。")
            .arg(Quoted(mine));
    case CPersonRecordMerge::Clash::kChangedHereDeletedThere:
        return QStringLiteral("%1は、ほかのウィンドウで削除されています。\n"
                              "このウィンドウで変更した内容を保存しますか？\n"
                              "［いいえ］を選ぶと、削除されたままになります。")
            .arg(mine == base
                     ? Quoted(mine)
                     : QStringLiteral("%1（元は%2）の名刺データ").arg(Called(mine), Called(base)));
    case CPersonRecordMerge::Clash::kDeletedHereChangedThere:
        if (theirs != base)
            return QStringLiteral("%1は、ほかのウィンドウで変更され、%2として保存されています。\n"
                                  "このウィンドウで削除しますか？\n"
                                  "［いいえ］を選ぶと、ほかのウィンドウで保存された%2が残ります。")
                .arg(Quoted(base), Called(theirs));
        return QStringLiteral("%1は、ほかのウィンドウで変更されて保存されています。\n"
                              "このウィンドウで削除しますか？\n"
                              "［いいえ］を選ぶと、ほかのウィンドウで保存された内容が残ります。")
            .arg(Quoted(theirs));
    }
    return QString();
}

// ---------------------------------------------------------------------------------------------
// Reading

CPersonDataList::ReadOutcome CPersonDataList::ReadFile(const QString& path, FileRead& read,
                                                       QString* told,
                                                       const contentdigest::Digest* known,
                                                       bool emptyIsDamaged)
{
    read = FileRead();
    // A file that is not there is no store yet. A named pipe, a device, a folder or a link that
    // leads nowhere or in a circle is not opened at all (it would hold the program) and holds
    // no records either, nor does a file that cannot be opened: the user is told, it is named
    // where nobody can be printed, and it is never saved over.
    QFile file(path);
    if (const int error = OpenRegularFile(file)) {
        if (error == ENOENT && !IsNotRegularFile(path, error))
            return ReadOutcome::kNoFile;
        m_damagedFile = path;
        m_unread = FileStamp();
        m_announced = FileStamp();
        m_strAnnouncedCopy.clear();
        *told = UnreadableFileText(path);
        return ReadOutcome::kUnopened;
    }
    read.stamp = FileStamp::Of(file.handle());
    if (!contentdigest::OfWhole(file, &read.digest)) {
        ReportDamaged(path, file.handle(), told);
        return ReadOutcome::kDamaged;
    }
    if (known && read.digest == *known && m_fileStamp.valid)
        return ReadOutcome::kUnchanged;
    // An empty file holds nobody, and nothing that a save over it would have to keep; but the
    // program never writes one, so where the file held persons before, it was damaged.
    if (file.size() == 0) {
        if (!emptyIsDamaged)
            return ReadOutcome::kRead;
        ReportDamaged(path, file.handle(), told);
        return ReadOutcome::kDamaged;
    }

    try {
        CArchive ar(&file, CArchive::load, 4096, path);
        char banner[kBannerSize + 1] = {};
        ar.ReadExact(banner, kBannerSize);
        WORD version = 0;
        ar >> version;
        if (std::strcmp(banner, kBanner) != 0) {
            // Not a card-record file: refused with a word, and kept aside before a save.
            ReportDamaged(path, file.handle(), told);
            return ReadOutcome::kDamaged;
        }
        SerializeRecords(ar, read.records, version);
        ar.Close();
    } catch (const CException&) {
        read.records.clear();
        ReportDamaged(path, file.handle(), told);
        return ReadOutcome::kDamaged;
    } catch (const std::bad_alloc&) {
        read.records.clear();
        ReportDamaged(path, file.handle(), told);
        return ReadOutcome::kDamaged;
    }
    for (auto& r : read.records)
        r->identity = NewIdentity();
    return ReadOutcome::kRead;
}

void CPersonDataList::TakeBase(const QString& path, const FileStamp& stamp,
                               const contentdigest::Digest& digest, const PersonRecords& records)
{
    m_strFile = path;
    m_fileStamp = stamp;
    m_fileDigest = digest;
    m_base = PersonBase::Of(records);
}

bool CPersonDataList::IsOwnFile(const QString& name) const
{
    return m_bKnowsFile && SamePath(SavePath(name), SavePath(m_strName));
}

bool CPersonDataList::HasUnsavedChanges() const
{
    return m_bKnowsFile && !CPersonRecordMerge::SameAsBase(m_base, m_records);
}

BOOL CPersonDataList::Load(ISaveSite& site, const QString& fileName)
{
    return LoadAt(site, ReadPath(fileName), fileName);
}

BOOL CPersonDataList::LoadAt(ISaveSite& site, const QString& path, const QString& name)
{
    m_strName = name;
    m_bKnowsFile = false;
    m_replaced = FileStamp();
    FileRead read;
    QString told;
    std::optional<CWaitCursor> wait(std::in_place);
    const ReadOutcome outcome = path.isEmpty() ? ReadOutcome::kNoFile : ReadFile(path, read, &told);
    wait.reset();
    if (!told.isEmpty())
        site.Tell(told);
    switch (outcome) {
    case ReadOutcome::kNoFile:
        // No file yet: the records held are this store's own, none of them saved.
        TakeBase(SavePath(name), FileStamp(), contentdigest::Digest{}, PersonRecords());
        m_bKnowsFile = true;
        return TRUE;
    case ReadOutcome::kUnopened: return TRUE;
    case ReadOutcome::kDamaged: return FALSE;
    default: break;
    }
    // The store changes only when the whole file was read.
    m_records = std::move(read.records);
    m_version = kVersion;
    m_damagedFile.clear();
    TakeBase(path, read.stamp, read.digest, m_records);
    m_bKnowsFile = true;
    ++m_nReadCount;
    return TRUE;
}

bool CPersonDataList::ReadAgain(ISaveSite& site)
{
    if (m_damagedFile.isEmpty())
        return ReadIfChanged(site);
    const QString path = m_damagedFile;
    QFile file(path);
    if (const int error = OpenRegularFile(file)) {
        if (error == ENOENT && !IsNotRegularFile(path, error))
            m_damagedFile.clear(); // gone: nothing is left to keep
        else
            m_unread = FileStamp();
        return false;
    }
    const FileStamp now = OpenedStamp(file.handle());
    // The same damaged file as before: the user was told when it was read.
    if (m_unread.valid && now == m_unread)
        return false;
    // The file the store knew, which a save found unreadable: its changes go onto what it holds
    // now.
    if (m_bKnowsFile) {
        file.close();
        m_damagedFile.clear();
        return ReadIfChanged(site);
    }
    // Records typed meanwhile are not dropped for the file's: the next save keeps it aside.
    if (GetCount() > 0) {
        m_unread = now;
        return false;
    }
    file.close();
    LoadAt(site, path, m_strName);
    return m_damagedFile.isEmpty();
}

bool CPersonDataList::ReadIfChanged(ISaveSite& site)
{
    if (!m_bKnowsFile)
        return false;
    const QString path = ReadPath(m_strName);
    const FileStamp now = FileStamp::OfPath(path);
    // Nothing there now (the next save writes it anew), or the file as the store knows it.
    if (!now.valid || (now == m_fileStamp && SamePath(path, m_strFile)))
        return false;
    std::optional<CWaitCursor> wait(std::in_place);
    FileRead read;
    QString told;
    switch (ReadFile(path, read, &told, &m_fileDigest, !m_base.empty())) {
    case ReadOutcome::kUnchanged:
        // Written again with the same contents: nothing to read.
        m_strFile = path;
        m_fileStamp = read.stamp;
        return false;
    case ReadOutcome::kRead: break;
    case ReadOutcome::kNoFile: return false;
    default:
        // Reported; the records stay, and a save keeps the file aside or is refused.
        m_bKnowsFile = false;
        wait.reset();
        site.Tell(told);
        return false;
    }
    CPersonRecordMerge merge(m_base, m_records, read.records);
    bool keepLacking = false;
    if (merge.LooksReplaced()) {
        wait.reset();
        keepLacking = AskKeepWhatTheFileLacks(site, path, read, merge, false);
        if (keepLacking)
            merge.KeepWhatTheFileLacks();
    }
    if (!keepLacking && CPersonRecordMerge::SameAsBase(m_base, m_records)) {
        m_records = std::move(read.records);
        TakeBase(path, read.stamp, read.digest, m_records);
    } else {
        // Changes not saved yet (a save failed) go onto the file's records, as a save puts
        // them; the store keeps them as changes still to save.
        CPersonRecordMerge::Answers answers;
        const std::vector<CPersonRecordMerge::Question> questions = merge.Questions();
        if (!questions.empty())
            wait.reset();
        for (const CPersonRecordMerge::Question& q : questions)
            answers[q.base] = merge.AnswerOf(q, site.Ask(ClashText(q)));
        m_records = merge.Result(answers);
        TakeBase(path, read.stamp, read.digest, read.records);
    }
    m_version = kVersion;
    ++m_nReadCount;
    return true;
}

bool CPersonDataList::WarnIfUnopened(ISaveSite& site) const
{
    if (!IsUnreadableFileUnopened())
        return false;
    site.Tell(UnreadableFileText(m_damagedFile));
    return true;
}

QString CPersonDataList::UnreadableFileText(const QString& path)
{
    const QString named =
        QStringLiteral("カードデータのファイル %1 を読み込めませんでした。").arg(Shown(path));
    // Opened once more for the cause (a regular file only, without waiting).
    QFile probe(path);
    const int error = OpenRegularFile(probe);
    if (error == 0) {
        // The program never writes an empty file.
        if (probe.size() == 0)
            return named + QStringLiteral("\nファイルが空（0 バイト）になっています。");
        return named + QStringLiteral("ファイルが壊れている可能性があります。");
    }
    return named + QLatin1Char('\n') + ReadFailureText(path, error);
}

void CPersonDataList::ReportDamaged(const QString& path, int fd, QString* told)
{
    m_damagedFile = path;
    m_unread = OpenedStamp(fd);
    // The name a copy would take now; a save that keeps another file, or under another name,
    // says so.
    m_announced = m_unread;
    m_strAnnouncedCopy = FreeCopyName(path);
    *told = UnreadableFileText(path) +
        QStringLiteral("\nカードデータを保存すると、元のファイルは %1 "
                       "として残ります。")
            .arg(QFileInfo(m_strAnnouncedCopy).fileName());
}

QString CPersonDataList::FreeCopyName(const QString& path)
{
    return CAtomicFile::FreeBackupName(path);
}
