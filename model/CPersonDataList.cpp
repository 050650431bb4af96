#include "CPersonDataList.h"

#include "PhoneBookQr.h"
#include "graphics/CArchive.h"
#include "graphics/CException.h"
#include "graphics/CMemoryException.h"
#include "platform/CAtomicFile.h"
#include "platform/CWriteTarget.h"
#include "platform/Cp932.h"
#include "platform/MessageBox.h"
#include "platform/ProgramFolder.h"
#include "platform/RegularFile.h"
#include "platform/WaitCursor.h"
#include "res/StringTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <array>
#include <cerrno>
#include <cstring>
#include <new>
#include <sys/stat.h>

namespace {

using Labels = std::vector<std::string>;

Labels ToCp932(std::initializer_list<const char*> utf8)
{
    Labels labels;
    for (const char* s : utf8)
        labels.push_back(cp932::FromUtf8(s));
    return labels;
}

// [language]
const Labels& NameLabels(int language)
{
    static const std::array<Labels, 2> t{ToCp932({"名前", "フリガナ"}),
                                         ToCp932({"NAME", "NICKNAME"})};
    return t[language ? 1 : 0];
}
const Labels& ExtraLabels(int language)
{
    static const Labels t = ToCp932({"イメージ", "", "", ""});
    return t;
}
const Labels& PersonalLabels(int language)
{
    static const std::array<Labels, 2> t{
        ToCp932({"郵便番号", "住所1", "住所2", "TEL", "携帯電話", "FAX", "e-メール", "ホームページ",
                 "メモ1", "メモ2", "メモ3", "メモ4", "メモ5", "メモ6", "メモ7"}),
        ToCp932({"ZIP", "ADDRESS1", "ADDRESS2", "TEL", "MOBILE", "FAX", "E-MAIL", "HOME PAGE",
                 "MEMO1", "MEMO2", "MEMO3", "MEMO4", "MEMO5", "MEMO6", "MEMO7"})};
    return t[language ? 1 : 0];
}
const Labels& CompanyLabels(int language)
{
    static const std::array<Labels, 2> t{
        ToCp932({"会社名1", "会社名2", "部署名1", "部署名2", "役職", "郵便番号", "住所1", "住所2",
                 "TEL", "携帯電話", "FAX", "e-メール", "ホームページ", "メモ1", "メモ2"}),
        ToCp932({"COMPANY NAME1", "COMPANY NAME2", "SECTION1", "SECTION2", "POSITION", "ZIP",
                 "ADDRESS1", "ADDRESS2", "TEL", "MOBILE", "FAX", "E-MAIL", "HOME PAGE", "MEMO1",
                 "MEMO2"})};
    return t[language ? 1 : 0];
}

constexpr int kPersonalKinds[15] = {1, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0, 0, 0, 0, 0};
constexpr int kCompanyKinds[15] = {0, 0, 0, 0, 0, 1, 3, 4, 5, 6, 7, 8, 9, 0, 0};
constexpr int kExtraKinds[4] = {10, 0, 0, 0};
constexpr int kCompanyDisplay[15] = {5, 6, 7, 8, 9, 10, 11, 12, 0, 1, 2, 3, 4, 13, 14};

// Stored index of the telephone, mobile, e-mail and first memo fields: [category][which].
constexpr int kContactIndex[2][4] = {{3, 4, 6, 8}, {8, 9, 11, 13}};

std::string ContactField(const CPersonRecord* record, int category, int language, int which)
{
    if (!record ||
        (category != CPersonDataList::kPersonal && category != CPersonDataList::kCompany))
        return {};
    return record->fields[category][language ? 1 : 0][kContactIndex[category][which]];
}

} // namespace

CPersonDataList::CPersonDataList() = default;
CPersonDataList::~CPersonDataList() = default;

CPersonDataList::CPersonDataList(const CPersonDataList& other)
{
    Copy(other);
}

CPersonDataList& CPersonDataList::operator=(const CPersonDataList& other)
{
    if (this != &other)
        Copy(other);
    return *this;
}

void CPersonDataList::RemoveAll()
{
    m_records.clear();
}

void CPersonDataList::Copy(const CPersonDataList& other)
{
    std::vector<std::unique_ptr<CPersonRecord>> copy;
    copy.reserve(other.m_records.size());
    for (const auto& r : other.m_records)
        copy.push_back(std::make_unique<CPersonRecord>(*r));
    m_records = std::move(copy);
    m_version = other.m_version;
}

CPersonRecord* CPersonDataList::GetRecord(int number) const
{
    return InRange(number) ? m_records[std::size_t(number)].get() : nullptr;
}

void CPersonDataList::Add(CPersonRecord* record)
{
    if (record)
        m_records.emplace_back(record);
}

void CPersonDataList::Add(std::unique_ptr<CPersonRecord> record)
{
    if (record)
        m_records.push_back(std::move(record));
}

void CPersonDataList::Insert(std::size_t at, CPersonRecord* record)
{
    m_records.insert(m_records.begin() + std::ptrdiff_t(at),
                     std::unique_ptr<CPersonRecord>(record));
}

void CPersonDataList::InsertBefore(int number, CPersonRecord* record)
{
    if (!record)
        return;
    if (!InRange(number)) {
        delete record;
        return;
    }
    Insert(std::size_t(number), record);
}

void CPersonDataList::InsertAfter(int number, CPersonRecord* record)
{
    if (!record)
        return;
    if (!InRange(number)) {
        delete record;
        return;
    }
    Insert(std::size_t(number) + 1, record);
}

void CPersonDataList::SetAt(int number, CPersonRecord* record)
{
    if (!record)
        return;
    if (!InRange(number)) {
        delete record;
        return;
    }
    m_records[std::size_t(number)].reset(record);
}

void CPersonDataList::RemoveAt(int number)
{
    if (InRange(number))
        m_records.erase(m_records.begin() + number);
}

void CPersonDataList::Swap(int a, int b)
{
    if (InRange(a) && InRange(b))
        std::swap(m_records[std::size_t(a)], m_records[std::size_t(b)]);
}

void CPersonDataList::ClearRecord(CPersonRecord* record)
{
    if (record)
        record->Clear();
}

// ---------------------------------------------------------------------------------------------
// File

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

BOOL CPersonDataList::Save(const QString& fileName)
{
    CWaitCursor wait;
    m_saveFailure.clear();
    const QString path = fileName.isEmpty()
        ? CProgramFolder::UserFilePath(QString::fromLatin1(kFileName))
        : fileName;
    // The file that could not be written and why, in the words of the write.
    const auto writeFailed = [this](const QString& file, QString cause) {
        if (cause.isEmpty())
            cause = CAtomicFile::ErrorText(CAtomicFile::FolderError(file));
        m_saveFailure = QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath()) +
            QLatin1Char('\n') + cause;
        return FALSE;
    };

    // A store that could not be loaded from this file does not overwrite it without a copy,
    // and a file that is not a regular file is neither read for one nor ever saved over. The
    // copy takes a name of its own: a copy kept earlier is never replaced.
    const bool overUnreadable =
        !m_damagedFile.isEmpty() && QFileInfo(m_damagedFile) == QFileInfo(path);
    QString copy;     // where the file's records were kept
    UnreadStamp kept; // which file and contents they were
    if (overUnreadable) {
        if (CWriteTarget::Check(path) != 0) {
            m_saveFailure = UnreadableFileText(path);
            return FALSE;
        }
        QFile source(path);
        if (const int error = OpenRegularFile(source)) {
            if (error != ENOENT) {
                m_saveFailure = UnreadableFileText(path);
                return FALSE;
            }
        } else {
            kept = StampOf(source.handle());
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

    CAtomicFile file(path);
    if (!file.Open())
        return failed(path, file.ErrorString());
    try {
        CArchive ar(file.Device(), CArchive::store, 4096, path);
        char banner[kBannerSize] = {};
        std::memcpy(banner, kBanner, std::strlen(kBanner));
        ar.Write(banner, kBannerSize);
        ar << kVersion;
        SerializeRecords(ar, m_records, kVersion);
        ar.Close();
    } catch (const CException& e) {
        QString cause = file.ErrorString();
        if (cause.isEmpty())
            cause = e.GetErrorMessage();
        file.Cancel();
        return failed(path, cause);
    } catch (const std::bad_alloc&) {
        file.Cancel();
        return failed(path, CMemoryException().GetErrorMessage());
    }
    if (!file.Commit())
        return failed(path, file.ErrorString());
    if (overUnreadable) {
        m_damagedFile.clear();
        // The records of the file were never read: the user is told where they are kept, unless
        // that was said, of this very file and copy, when it was found damaged.
        const bool told = m_announced.opened && kept == m_announced && copy == m_strAnnouncedCopy;
        m_announced = UnreadStamp();
        m_strAnnouncedCopy.clear();
        if (!copy.isEmpty() && !told)
            AfxMessageBox(
                QStringLiteral("名刺データを %1 に保存しました。このファイルにあった名刺"
                               "データは読み込まれていないため、%2 として残してあります。")
                    .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()),
                         QDir::toNativeSeparators(QFileInfo(copy).absoluteFilePath())),
                MB_OK | MB_ICONINFORMATION);
    }
    return TRUE;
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

BOOL CPersonDataList::Load(const QString& fileName)
{
    CWaitCursor wait;
    const QString path =
        fileName.isEmpty() ? CProgramFolder::FindFile(QString::fromLatin1(kFileName)) : fileName;
    if (path.isEmpty())
        return TRUE;
    // A file that is not there is no store yet. A named pipe, a device, a folder or a link that
    // leads nowhere or in a circle is not opened at all (it would hold the program) and holds
    // no records either, nor does a file that cannot be opened: the user is told, it is named
    // where nobody can be printed, and it is never saved over.
    QFile file(path);
    if (const int error = OpenRegularFile(file)) {
        if (error != ENOENT || IsNotRegularFile(path, error)) {
            m_damagedFile = path;
            m_unread = UnreadStamp();
            m_announced = UnreadStamp();
            m_strAnnouncedCopy.clear();
            AfxMessageBox(UnreadableFileText(path), MB_OK | MB_ICONEXCLAMATION);
        }
        return TRUE;
    }
    // An empty file holds nobody, and nothing that a save over it would have to keep.
    if (file.size() == 0) {
        m_records.clear();
        m_version = kVersion;
        m_damagedFile.clear();
        return TRUE;
    }

    // Read into a list of our own: the store changes only when the whole file was read.
    std::vector<std::unique_ptr<CPersonRecord>> records;
    try {
        CArchive ar(&file, CArchive::load, 4096, path);
        char banner[kBannerSize + 1] = {};
        ar.ReadExact(banner, kBannerSize);
        WORD version = 0;
        ar >> version;
        if (std::strcmp(banner, kBanner) != 0) {
            // Not a card-record file: refused with a word, and kept aside before a save.
            ReportDamaged(path, file.handle());
            return FALSE;
        }
        SerializeRecords(ar, records, version);
        ar.Close();
    } catch (const CException&) {
        records.clear();
        ReportDamaged(path, file.handle());
        return FALSE;
    } catch (const std::bad_alloc&) {
        records.clear();
        ReportDamaged(path, file.handle());
        return FALSE;
    }
    m_records = std::move(records);
    m_version = kVersion;
    m_damagedFile.clear();
    return TRUE;
}

bool CPersonDataList::ReadAgain()
{
    if (m_damagedFile.isEmpty())
        return false;
    const QString path = m_damagedFile;
    QFile file(path);
    if (const int error = OpenRegularFile(file)) {
        if (error == ENOENT && !IsNotRegularFile(path, error))
            m_damagedFile.clear(); // gone: nothing is left to keep
        else
            m_unread = UnreadStamp();
        return false;
    }
    const UnreadStamp now = StampOf(file.handle());
    // The same damaged file as before: the user was told when it was read.
    if (m_unread.opened && now == m_unread)
        return false;
    // Records typed meanwhile are not dropped for the file's: the next save keeps it aside.
    if (GetCount() > 0) {
        m_unread = now;
        return false;
    }
    file.close();
    Load(path);
    return m_damagedFile.isEmpty();
}

bool CPersonDataList::WarnIfUnopened() const
{
    if (!IsUnreadableFileUnopened())
        return false;
    AfxMessageBox(UnreadableFileText(m_damagedFile), MB_OK | MB_ICONEXCLAMATION);
    return true;
}

CPersonDataList::UnreadStamp CPersonDataList::StampOf(int fd)
{
    UnreadStamp stamp;
    struct stat st { };
    stamp.opened = true;
    if (fd >= 0 && ::fstat(fd, &st) == 0) {
        stamp.device = st.st_dev;
        stamp.node = st.st_ino;
        stamp.size = st.st_size;
        stamp.modifiedNs = st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
    }
    return stamp;
}

QString CPersonDataList::UnreadableFileText(const QString& path)
{
    const QString named = QStringLiteral("カードデータのファイル %1 を読み込めませんでした。")
                              .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
    // Opened once more for the cause (a regular file only, without waiting).
    QFile probe(path);
    const int error = OpenRegularFile(probe);
    if (IsNotRegularFile(path, error))
        return named + QLatin1Char('\n') + NotRegularFileText(path);
    switch (error) {
    case 0: return named + QStringLiteral("ファイルが壊れている可能性があります。");
    case EACCES:
    case EPERM: return named + QStringLiteral("\nファイルを読む権限がありません。");
    case ENOENT: return named + QStringLiteral("\nファイルが見つかりません。");
    default:
        return named +
            QStringLiteral("\nファイルを開けません（%1）。")
                .arg(QString::fromLocal8Bit(std::strerror(error)));
    }
}

bool CPersonDataList::IsNotRegularFile(const QString& path, int openError)
{
    return openError == kErrNotRegularFile ||
        (openError == ENOENT && CWriteTarget::Check(path) == kErrNotRegularFile);
}

void CPersonDataList::ReportDamaged(const QString& path, int fd)
{
    m_damagedFile = path;
    m_unread = StampOf(fd);
    // The name a copy would take now; a save that keeps another file, or under another name,
    // says so.
    m_announced = m_unread;
    m_strAnnouncedCopy = FreeCopyName(path);
    AfxMessageBox(UnreadableFileText(path) +
                      QStringLiteral("\nカードデータを保存すると、元のファイルは %1 "
                                     "として残ります。")
                          .arg(QFileInfo(m_strAnnouncedCopy).fileName()),
                  MB_OK | MB_ICONEXCLAMATION);
}

QString CPersonDataList::FreeCopyName(const QString& path)
{
    return CAtomicFile::FreeBackupName(path);
}

// ---------------------------------------------------------------------------------------------
// Flags

BOOL CPersonDataList::IsSelected(int number) const
{
    return InRange(number) && (m_records[std::size_t(number)]->flags & CPersonRecord::kSelected);
}

void CPersonDataList::SetSelected(int number, BOOL on, BOOL clearCurrent)
{
    if (number < 0) {
        for (auto& r : m_records) {
            if (on)
                r->flags |= CPersonRecord::kSelected;
            else
                r->flags &= WORD(~CPersonRecord::kSelected);
            if (clearCurrent)
                r->flags &= WORD(~CPersonRecord::kCurrent);
        }
        return;
    }
    if (!InRange(number))
        return;
    if (on && clearCurrent)
        for (auto& r : m_records)
            r->flags &= WORD(~CPersonRecord::kCurrent);
    CPersonRecord& r = *m_records[std::size_t(number)];
    if (on)
        r.flags |= CPersonRecord::kSelected;
    else
        r.flags &= WORD(~CPersonRecord::kSelected);
}

BOOL CPersonDataList::IsCurrent(int number) const
{
    return InRange(number) && (m_records[std::size_t(number)]->flags & CPersonRecord::kCurrent);
}

int CPersonDataList::GetCurrent() const
{
    for (std::size_t i = 0; i < m_records.size(); ++i)
        if (m_records[i]->flags & CPersonRecord::kCurrent)
            return int(i);
    return -1;
}

void CPersonDataList::SetCurrent(int number, BOOL on)
{
    constexpr WORD both = CPersonRecord::kSelected | CPersonRecord::kCurrent;
    if (number < 0) {
        if (!on)
            for (auto& r : m_records)
                r->flags &= WORD(~CPersonRecord::kCurrent);
        return;
    }
    if (!InRange(number))
        return;
    if (on) {
        for (auto& r : m_records)
            r->flags &= WORD(~both);
        m_records[std::size_t(number)]->flags |= both;
    } else {
        m_records[std::size_t(number)]->flags &= WORD(~CPersonRecord::kCurrent);
    }
}

// ---------------------------------------------------------------------------------------------
// Fields

std::string CPersonDataList::GetField(const CPersonRecord* record, int category, int language,
                                      int index, int qrForm)
{
    if (!record || index < 0)
        return {};
    if (index >= CPersonRecord::kFields)
        return BuildQrText(record, category, language, qrForm);
    const int l = language ? 1 : 0;
    switch (category) {
    case kNames: return index < 2 ? record->names[l][index] : std::string();
    case kExtra: return index < CPersonRecord::kExtras ? record->extra[index] : std::string();
    case kPersonal:
    case kCompany: return record->fields[category][l][index];
    default: return {};
    }
}

std::string CPersonDataList::GetFieldText(int number, int category, int language, int index,
                                          int qrForm) const
{
    return GetField(GetRecord(number), category, language, index, qrForm);
}

std::string CPersonDataList::GetFieldInDisplayOrder(const CPersonRecord* record, int category,
                                                    int language, int position)
{
    return GetField(record, category, language, GetDisplayIndex(category, position));
}

std::string CPersonDataList::GetName(const CPersonRecord* record, int language)
{
    return record ? record->names[language ? 1 : 0][0] : std::string();
}

std::string CPersonDataList::GetNameReading(const CPersonRecord* record, int language)
{
    return record ? record->names[language ? 1 : 0][1] : std::string();
}

std::string CPersonDataList::GetTel(const CPersonRecord* record, int category, int language)
{
    return ContactField(record, category, language, 0);
}

std::string CPersonDataList::GetMobile(const CPersonRecord* record, int category, int language)
{
    return ContactField(record, category, language, 1);
}

std::string CPersonDataList::GetEMail(const CPersonRecord* record, int category, int language)
{
    return ContactField(record, category, language, 2);
}

std::string CPersonDataList::GetMemo(const CPersonRecord* record, int category, int language)
{
    return ContactField(record, category, language, 3);
}

std::string CPersonDataList::BuildQrText(const CPersonRecord* record, int category, int language,
                                         int qrForm)
{
    if (!record)
        return {};
    std::string tel = GetTel(record, category, language);
    std::string mobile = GetMobile(record, category, language);
    std::string mail = GetEMail(record, category, language);
    StripLabelPrefix(tel, language, kLabelTel);
    StripLabelPrefix(mobile, language, kLabelMobile);
    StripLabelPrefix(mail, language, kLabelMail);
    if ((qrForm & 0xFF) == 1)
        return BuildMemoryText(GetName(record, language), GetNameReading(record, language), tel,
                               mobile, mail, std::string(), GetMemo(record, category, language));
    return BuildMecardText(GetName(record, language), GetNameReading(record, language), tel, mobile,
                           mail, std::string(), GetMemo(record, category, language));
}

const std::vector<std::string>* CPersonDataList::GetFieldLabel(int category, int language,
                                                               int* count)
{
    const Labels* labels = nullptr;
    switch (category) {
    case kNames: labels = &NameLabels(language); break;
    case kExtra: labels = &ExtraLabels(language); break;
    case kPersonal: labels = &PersonalLabels(language); break;
    case kCompany: labels = &CompanyLabels(language); break;
    default: break;
    }
    if (count)
        *count = labels ? GetFieldCount(category) : 0;
    return labels;
}

int CPersonDataList::GetFieldKind(int category, int language, int index)
{
    if (index < 0)
        return kindPlain;
    switch (category) {
    case kNames: return (index == 0 && !language) ? kindName : kindPlain;
    case kExtra: return index < CPersonRecord::kExtras ? kExtraKinds[index] : kindPlain;
    case kPersonal: return index < CPersonRecord::kFields ? kPersonalKinds[index] : kindPlain;
    case kCompany: return index < CPersonRecord::kFields ? kCompanyKinds[index] : kindPlain;
    default: return kindPlain;
    }
}

int CPersonDataList::GetFieldCount(int category)
{
    switch (category) {
    case kNames: return 2;
    case kExtra: return 1;
    case kCompany: return 13;
    default: return 8;
    }
}

int CPersonDataList::GetDisplayIndex(int category, int position)
{
    if (category == kCompany && position >= 0 && position < CPersonRecord::kFields)
        return kCompanyDisplay[position];
    return position;
}

BOOL CPersonDataList::IsFieldAvailable(int category, int language, int index)
{
    if (language && ((category == kPersonal && index == 0) || (category == kCompany && index == 5)))
        return FALSE;
    return TRUE;
}

BOOL CPersonDataList::IsSameRecord(int number, const CPersonRecord* record) const
{
    const CPersonRecord* mine = GetRecord(number);
    if (!mine || !record)
        return TRUE;
    return mine->SameStrings(*record) ? TRUE : FALSE;
}

BOOL CPersonDataList::IsEmptyRecord(const CPersonRecord* record)
{
    return (!record || record->IsEmpty()) ? TRUE : FALSE;
}
