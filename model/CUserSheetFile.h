// The user sheets' file (USER.VLI): named to the user when it cannot be read whole, and saved
// without losing sheets.
//
// Reading: a user sheets' file that is not read whole (cut short, without its version line, with
// records that cannot be read) is named to the user with its cause and the number of sheets that
// were read, once for the same file and contents; the sheets read are offered. A save over it
// first keeps it beside itself under a free name ("USER.VLI.bak", "USER.VLI.1.bak" ...), which
// the message of the reading names.
//
// Saving: an edit of the sheets starts from the file as it was read; its changes (sheets added,
// changed, deleted) go onto the file as it is when the edit is saved (CThreeWayMerge). Sheets
// another running copy of the program saved meanwhile stay; where both changed or deleted the
// same sheet, the user chooses which to keep. The reading, the comparison and the writing hold
// the file's lock (CFileLock), so that two saves do not interleave. What the user is asked or
// told meanwhile goes through the site the window gives (ISaveSite).
#pragma once

#include "CPaperDefFile.h"
#include "CPaperInfo.h"

#include "platform/FileStamp.h"

#include <QString>
#include <vector>

class ISaveSite;

class CUserSheetFile {
public:
    // Whether textName names the user sheets' file (USER.VLI in any case, in any folder).
    static bool IsUserSheetFile(const QString& textName);

    // After a reader read textName: when it is the user sheets' file and was not read whole,
    // the user is told (once for the same file and contents) which file, why, how many sheets
    // were read, and, for the file that a save replaces, under which name the save keeps it.
    static void NoteRead(const QString& textName, const CPaperDefFile::TextCheck& check, int read);
    // After a reader could not open the file at path that textName found (error as
    // OpenRegularFile answered): when it is the user sheets' file, the user is told (once for the
    // same file and contents) which file and why. A file gone meanwhile is not named.
    static void NoteUnreadable(const QString& textName, const QString& path, int error);

    // An edit of the sheets: the sheets as read when it started (base), the stamp the file to
    // be written had then (taken before it was read; not valid when there was none), and for
    // each edited sheet the index of the sheet of base it came from (-1 for a new sheet).
    struct Edit {
        const CPaperInfoList* base = nullptr;
        FileStamp baseStamp;
        const CPaperInfoList* edited = nullptr;
        const std::vector<int>* origins = nullptr;
    };
    // Writes the edit to path as the user-sheet file: onto the sheets the file holds now when it
    // changed since the edit started (asking where both changed or deleted the same sheet), the
    // file kept beside first when it cannot be read whole. The lock is waited for through site
    // at most its bound; where none can be had, the user is asked whether to save without.
    // True when written; false when not (the file as it was), failure saying why when known.
    static bool Save(ISaveSite& site, const QString& path, const Edit& edit,
                     QString* failure = nullptr);
};
