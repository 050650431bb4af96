// Paper definition files: the text form (.VLI, read record by record by
// CPaperInfo::ParseDefinition) and its binary twin (.VLB), a cache written after a text read and
// read in its place from then on.
//
// The twin of a text file lives in the per-user folder under the text file's name with "VLB"
// for its last three characters. A twin older than its text file, or one that cannot be read
// completely (wrong banner, damaged, truncated), is not used: the text is read again and the
// twin rewritten. USER.VLI and DEFAULT.VLI never have twins.
#pragma once

#include "CPaperInfo.h"

#include "platform/FileStamp.h"

#include <QString>
#include <functional>
#include <string>
#include <vector>

class CPaperDefFile {
public:
    CPaperDefFile() = default;
    virtual ~CPaperDefFile() = default;

    // Reads the twin of the text file name into list: 1 when it was read. Without replace every
    // record is appended; with replace a record takes the place of the listed record that
    // FindStandardPaper finds (that one is deleted), or is appended. 0 (list unchanged) for the
    // user files, names not ending in "VLI", a missing, stale or unreadable twin.
    int Load(const QString& textName, CPaperInfoList& list, int replace);
    int Load(const std::string& textName, CPaperInfoList& list, int replace);
    // Writes the twin of the text file name: banner, the version word, the count and every
    // record. 1 when written; 0 for the user files, names not ending in "VLI", more than 65535
    // records or a failed write (an older twin then stays as it was).
    int Save(const QString& textName, const CPaperInfoList& list, WORD version);
    int Save(const std::string& textName, const CPaperInfoList& list, WORD version);

    // What a reading of a text found besides its records: whether it was read whole (a version
    // line, every record read to its end, and the "END" line that closes the text), and if not,
    // why, in the program's words. The file read and its stamp.
    struct TextCheck {
        QString path; // empty when no file was found or it could not be opened
        FileStamp stamp;
        bool whole = true;
        QString cause;
    };

    // Reads the records of a text file (a path, or a program file name found through the user
    // and program folders) and appends them to list in file order. The version line must give a
    // version from minVersion to maxVersion, else nothing is read. Answers the number of records
    // appended; *pVersion gets the version of the ID line (0 when there is none). A record of
    // more than kMaxPaperLabels labels is left out; pRefused, when given, gets its name. A
    // record cut off by the end of a text without its "END" line is left out as well (its last
    // numbers may be cut). check, when given, says whether the text was read whole. The user
    // sheets' file that is not read whole is named to the user (CUserSheetFile).
    static int ReadText(const QString& textName, CPaperInfoList& list, WORD* pVersion = nullptr,
                        WORD minVersion = 0x500, WORD maxVersion = 0x502,
                        std::vector<std::string>* pRefused = nullptr, TextCheck* check = nullptr);
    // The records of a text from lines[pos] on (after its version line), each one read handed
    // to take in file order. A record of too many labels is named in refused (when given) and
    // not handed on; so is neither a record that cannot be read nor one that the end of the
    // text cuts off. check says whether the records were read whole.
    static void ReadRecords(const std::vector<std::string>& lines, std::size_t pos,
                            const std::function<void(const CPaperInfo&)>& take,
                            std::vector<std::string>* refused, TextCheck* check);
    // The check of a text without a version line.
    static void NoVersionLine(TextCheck* check);
    // Tells the user which records of a file were left out for too many labels (nothing when
    // refused is empty).
    static void ReportRefused(const QString& textName, const std::vector<std::string>& refused);
    // The name ReportRefused shows for a record: maker and product (CP932).
    static std::string RecordName(const CPaperInfo& paper);
    // Writes a text file in the form of the user-sheet file (banner comments, "ID = 5.0", each
    // record followed by a blank line, "END"), CP932 with CR LF, atomically. False on failure,
    // failure (when given) saying why.
    static bool WriteText(const QString& path, const CPaperInfoList& list,
                          QString* failure = nullptr);

    // The paper dialogs' way of reading a definition file: the twin when it can be used, else
    // the text (versions 5.0 to 5.2), after which the twin is written from what the text gave
    // (with the version word 0x502). Text records are always appended. Answers 1 when the twin
    // was read or a text record was read. Records of too many labels are reported.
    static int LoadDefinitions(const QString& textName, CPaperInfoList& list, int replace);

    // Where the text of a name is read from (empty when missing), and where its twin lives.
    static QString TextPath(const QString& textName);
    static QString TwinPath(const QString& textName);
    // False for USER.VLI and DEFAULT.VLI (any case) and names not ending in "VLI".
    static bool HasTwin(const QString& textName);
};
