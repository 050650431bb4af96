// The store of business-card records: the records in memory, their print and current flags,
// the field accessors with their label and kind tables, and the file QUORVI.PFD in the
// per-user folder. Several copies of the program may run at once on the one file: each store
// knows what it last read from or wrote to the file, reads it again where it changed since, and
// puts its own changes onto what another copy saved meanwhile rather than writing over it
// (CPersonRecordMerge). What the user is to be told or asked meanwhile goes through the site the
// window gives (ISaveSite).
#pragma once

#include "CPersonRecord.h"
#include "CPersonRecordMerge.h"
#include "platform/CWriteTarget.h"
#include "platform/ContentDigest.h"
#include "platform/FileStamp.h"
#include "platform/WinTypes.h"

#include <QString>
#include <memory>
#include <string>
#include <vector>

class CArchive;
class ISaveSite;

class CPersonDataList {
public:
    static constexpr WORD kVersion = 0x200;  // with the four extra strings per record
    static constexpr WORD kVersion1 = 0x100; // without them
    static constexpr const char* kFileName = "QUORVI.PFD";
    static constexpr const char* kBanner = "Karsetonium Profile Data";
    static constexpr int kBannerSize = 32;

    // Categories of the field accessors; languages are 0 Japanese, 1 English.
    enum Category { kNames = -2, kExtra = -1, kPersonal = 0, kCompany = 1 };
    // Field kind codes.
    enum Kind {
        kindPlain = 0,
        kindPostalCode = 1,
        kindName = 2,
        kindAddress1 = 3,
        kindAddress2 = 4,
        kindTel = 5,
        kindMobile = 6,
        kindFax = 7,
        kindEMail = 8,
        kindHomePage = 9,
        kindImage = 10,
    };
    // Field indexes above the stored ones ask for the composite phone-book QR text.
    static constexpr int kPhoneBookQrIndex = 15;

    CPersonDataList();
    ~CPersonDataList();
    CPersonDataList(const CPersonDataList& other);
    CPersonDataList& operator=(const CPersonDataList& other);

    // The store's records ---------------------------------------------------------------------
    void RemoveAll();
    // Replaces the records by deep copies of other's and takes its version.
    void Copy(const CPersonDataList& other);
    int GetCount() const { return int(m_records.size()); }
    // Null when number is out of range.
    CPersonRecord* GetRecord(int number) const;
    // The store takes ownership of record. Out-of-range numbers change nothing (the record is
    // then deleted, as nobody else owns it). Add appends a new person: the record loses any
    // identity it had (a copy of a listed record added is another person).
    void Add(CPersonRecord* record);
    void Add(std::unique_ptr<CPersonRecord> record);
    void InsertBefore(int number, CPersonRecord* record);
    void InsertAfter(int number, CPersonRecord* record);
    // Puts record in the place of the numbered one and deletes the old record.
    void SetAt(int number, CPersonRecord* record);
    void RemoveAt(int number);
    // Exchanges two records (for sorting); out-of-range numbers change nothing.
    void Swap(int a, int b);
    static void ClearRecord(CPersonRecord* record);

    // QUORVI.PFD -------------------------------------------------------------------------------
    // An empty name means QUORVI.PFD: Save writes it to the per-user folder, Load reads it from
    // the per-user folder or else from the program folder.
    // Save writes a temporary file and renames it over the old one only when everything was
    // written: 1 on success, 0 on failure (the old file then stays as it was, and
    // SaveFailureText says why). A file that is not a regular file is never written over; one
    // the last Load could not read is first copied beside it under a free name ("<name>.bak",
    // else "<name>.1.bak" ...; a copy kept earlier is never replaced), and the user told where,
    // unless the message at its reading named this file and this copy. Where no copy can be
    // written, nothing is saved.
    // Save takes the file's lock (CFileLock, waited for through site) for reading, comparing
    // and writing, so that copies of the program saving at the same instant take turns; where
    // no lock can be had, the user is asked first whether to save without. Saving the file this
    // store last read or wrote (the same name), where the file holds other contents than the
    // store last read or wrote, another copy saved it meanwhile: the persons this store added,
    // changed and deleted since are put onto the file's records (CPersonRecordMerge), and the
    // user is asked which version to keep of a person both changed or deleted (with the lock
    // let go meanwhile); the store then holds the merged records. A file that is empty now
    // while the store knew persons in it is a damaged file (kept aside as above); one that no
    // longer holds most of the persons the store knew is not taken for their deletion without
    // a word: the user is told and asked whether to keep the persons this store still has, and
    // the file is kept aside before it is written over. A save that fails after that, or
    // cannot have the lock, names the persons not saved.
    BOOL Save(ISaveSite& site, const QString& fileName = QString());
    // What the user is told when the last Save failed: "名刺データを保存できませんでした。",
    // then the file and the cause: for a file the store could not read, the text of
    // UnreadableFileText; for a write that failed, the file's path and the error of the write.
    QString SaveFailureText() const;
    // 1 when the file was read, or when there is no file (the store is unchanged); 0 when the
    // banner is wrong or the file cannot be read whole. The store is replaced only by a file that
    // was read whole (an empty file holds nobody); a damaged file is reported to the user and,
    // when the store is next saved over it, kept beside it (the message names the copy).
    BOOL Load(ISaveSite& site, const QString& fileName = QString());
    // The file the last Load could not read (empty when it read its file or found none, and once
    // the store was saved over it): the records are then still those held before. A file that
    // is not a regular file (a named pipe, a device, a folder, a link leading nowhere or in a
    // circle) counts as well, as does one that cannot be opened; Save never writes over them.
    const QString& GetUnreadableFile() const { return m_damagedFile; }
    // Whether that file could not even be opened (rather than read and found damaged): the store
    // cannot be saved over it.
    bool IsUnreadableFileUnopened() const { return !m_damagedFile.isEmpty() && !m_unread.valid; }
    // For a command about to use the records, so that it starts from the file as it is now:
    // - the file the last Load could not read is read again where it can be now (it opens where
    //   it did not, or another file or other contents are there), so that the user meets their
    //   records once the cause is gone. The records read take the store's place only while it
    //   holds nobody; records typed meanwhile (whose save was refused) stay, and the next Save
    //   keeps the file aside and says where;
    // - the file this store last read or wrote is read again where another copy of the program
    //   (or anything else) changed it since. Changes of this store not saved yet (a save that
    //   failed) are put onto it as Save puts them, asking where both changed one person. A file
    //   found empty, or no longer holding most of the persons, is met as Save meets it.
    // True when records were read.
    bool ReadAgain(ISaveSite& site);
    // Whether the records differ from what the store last read from or wrote to its file (a
    // save failed, or they were changed and not saved yet); false for a store that has not read
    // or written its file.
    bool HasUnsavedChanges() const;
    // Counts the times the records were replaced by, or merged with, the file's: a view that
    // keeps record numbers fills itself again when it changed.
    unsigned GetReadCount() const { return m_nReadCount; }
    // The question of a person both this store and another copy of the program changed or
    // deleted: はい keeps this store's version.
    static QString ClashText(const CPersonRecordMerge::Question& question);
    // Before records are typed that could not be saved: a message naming the file and why it
    // could not be opened (UnreadableFileText), where that is so. Whether it was shown.
    bool WarnIfUnopened(ISaveSite& site) const;
    // What the user is told of a card-record file that could not be read, naming it and saying
    // whether it is damaged, no regular file, or why it cannot be opened.
    static QString UnreadableFileText(const QString& path);
    // The record count (DWORD) and the records of the file form. Loading appends to records and
    // reads the four extra strings unless version is 0x100.
    static void SerializeRecords(CArchive& ar, std::vector<std::unique_ptr<CPersonRecord>>& records,
                                 WORD version = kVersion);
    static void SerializeRecord(CArchive& ar, CPersonRecord& record, WORD version = kVersion);

    // Flags (numbers out of range are ignored; queries answer 0) ------------------------------
    BOOL IsSelected(int number) const;
    // A negative number sets or clears bit 0 of every record (and with clearCurrent also clears
    // bit 1 of every record). A valid number with on and clearCurrent clears every current flag
    // first, then sets or clears that record's bit 0.
    void SetSelected(int number, BOOL on, BOOL clearCurrent = FALSE);
    BOOL IsCurrent(int number) const;
    // The first record with the current flag, -1 when none.
    int GetCurrent() const;
    // A valid number with on: that record becomes the only current and the only chosen one. With
    // on 0 its current flag is cleared; a negative number with on 0 clears every current flag.
    void SetCurrent(int number, BOOL on = TRUE);

    // Fields ----------------------------------------------------------------------------------
    // The stored string; for an index above 14 the composite phone-book QR text of the record
    // (MEMORY form when the low byte of qrForm is 1, else MECARD).
    static std::string GetField(const CPersonRecord* record, int category, int language, int index,
                                int qrForm = 0);
    std::string GetFieldText(int number, int category, int language, int index,
                             int qrForm = 0) const;
    static std::string GetFieldInDisplayOrder(const CPersonRecord* record, int category,
                                              int language, int position);
    static std::string GetName(const CPersonRecord* record, int language);
    static std::string GetNameReading(const CPersonRecord* record, int language);
    static std::string GetTel(const CPersonRecord* record, int category, int language);
    static std::string GetMobile(const CPersonRecord* record, int category, int language);
    static std::string GetEMail(const CPersonRecord* record, int category, int language);
    static std::string GetMemo(const CPersonRecord* record, int category, int language);
    static std::string BuildQrText(const CPersonRecord* record, int category, int language,
                                   int qrForm);

    // The labels (CP932) of a category and language; null for an unknown category. count, when
    // given, receives GetFieldCount(category).
    static const std::vector<std::string>* GetFieldLabel(int category, int language, int* count);
    static int GetFieldKind(int category, int language, int index);
    // Fields offered in the record views: names 2, extra 1, personal 8, company 13, other 8.
    static int GetFieldCount(int category);
    static int GetDisplayIndex(int category, int position);
    static BOOL IsFieldAvailable(int category, int language, int index);

    // 1 when the numbered record's 68 strings equal record's, also when number is out of range.
    BOOL IsSameRecord(int number, const CPersonRecord* record) const;
    static BOOL IsEmptyRecord(const CPersonRecord* record);

    WORD m_version = kVersion;

private:
    bool InRange(int number) const { return number >= 0 && number < GetCount(); }
    void Insert(std::size_t at, CPersonRecord* record);
    // What reading the file found.
    enum class ReadOutcome {
        kRead,      // read whole (an empty file holds nobody)
        kUnchanged, // the contents the store knows (not read again)
        kNoFile,
        kUnopened, // there, but cannot be opened or is no regular file (reported, marked)
        kDamaged,  // not read whole (reported, marked)
    };
    struct FileRead {
        PersonRecords records;
        FileStamp stamp;
        contentdigest::Digest digest{};
    };
    // Reads the file at path whole into read, each record given an identity. With known, a file
    // of those contents is not read (kUnchanged). A file that cannot be read (an empty one too,
    // with emptyIsDamaged) is marked as the file that could not be read, and told receives what
    // the user is to be told of it.
    ReadOutcome ReadFile(const QString& path, FileRead& read, QString* told,
                         const contentdigest::Digest* known = nullptr, bool emptyIsDamaged = false);
    BOOL LoadAt(ISaveSite& site, const QString& path, const QString& name);
    // The file read again where it changed since the store last read or wrote it.
    bool ReadIfChanged(ISaveSite& site);
    // The question of a file that no longer holds most of the persons of the base (merge), found
    // at path: whether to keep the persons the store still has of them. The answer is kept with
    // the file (read), which a save then keeps aside before it writes over it; saving: asked by
    // a save, which keeps the file aside either way.
    bool AskKeepWhatTheFileLacks(ISaveSite& site, const QString& path, const FileRead& read,
                                 const CPersonRecordMerge& merge, bool saving);
    // The base of later merges: the file at path, as read or written, holding records.
    void TakeBase(const QString& path, const FileStamp& stamp, const contentdigest::Digest& digest,
                  const PersonRecords& records);
    // Writes the records to path (the second half of Save, with the lock held); told receives
    // what the user is to be told after the lock was let go. changedSince: another copy saved
    // the file since the store knew it (a failure then names the persons not saved).
    BOOL WriteRecords(const QString& path, const QString& name, bool changedSince, QString* told);
    // A failed save: the file and the cause, with the persons not saved.
    BOOL Refused(const QString& path, const QString& cause);
    // The persons this store added, changed and deleted since its base, one a line, for a
    // failed save (empty when none).
    QString UnsavedText() const;
    // Whether name is the file the store last read or wrote.
    bool IsOwnFile(const QString& name) const;
    static unsigned long long NewIdentity();
    void ReportDamaged(const QString& path, int fd, QString* told);
    // The names a copy of the file at path may take beside it: "<name>.bak", then
    // "<name>.1.bak", "<name>.2.bak" ...; and the first of them free now (its path).
    static constexpr int kMaxCopies = 10000;
    static CWriteTarget::NameAt CopyNames(const QString& path);
    static QString FreeCopyName(const QString& path);

    std::vector<std::unique_ptr<CPersonRecord>> m_records;
    // The file a failed Load could not read; a later Save over it keeps a copy first.
    QString m_damagedFile;
    FileStamp m_unread;
    // The file the user was told a save keeps aside (damaged, or found in the place of the
    // store's file), and the copy it was told of (empty when nothing was said): a save that
    // keeps another file, or under another name, says so.
    FileStamp m_announced;
    QString m_strAnnouncedCopy;
    // A file found in the place of the store's file that no longer holds most of the persons
    // the store knew: a save keeps it aside before it writes over it.
    FileStamp m_replaced;
    // The file and the cause of the last failed Save; empty after one that succeeded.
    QString m_saveFailure;
    // What the store last read from or wrote to its file (the base of merges): whether it did
    // at all, the name given (empty: QUORVI.PFD), the file, its stamp and the digest of its
    // bytes (a file that was not there: a stamp of no file), and its persons.
    bool m_bKnowsFile = false;
    QString m_strName;
    QString m_strFile;
    FileStamp m_fileStamp;
    contentdigest::Digest m_fileDigest{};
    PersonBase m_base;
    unsigned m_nReadCount = 0;
};
