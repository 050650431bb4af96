// The common way the paper dialogs read a paper definition file: the binary twin when it can be
// used, else the text, whose version line decides whether it is read, then the records one by
// one (with a progress text every hundred records), then the twin written from what the text
// gave. Each dialog passes its own rules.
#pragma once

#include "model/CPaperInfo.h"

#include <QString>
#include <functional>

class CPaperFileLoader {
public:
    struct Rules {
        WORD wordOnIdLine = 0x502; // the version word set on every "ID" line
        WORD minVersion = 0x500;   // accepted versions
        WORD maxVersion = 0x502;
        WORD storeAs = 0x502; // version word kept for an accepted file; 0: the read value
    };

    // Text of the progress window after n records: "用紙情報を読込み中です." and " ." for
    // every full hundred.
    static QString ProgressText(int records);

    // Reads the records of a text file in file order into out. versionWord follows the rules
    // (it keeps the value of the last "ID" line read). Answers the number of records read: 0
    // when the file is missing, has no version line or a version the rules refuse.
    // progress, when given, receives the progress text every hundred records. Records of too
    // many labels are left out, and the user is told which.
    static int ReadText(const QString& textName, CPaperInfoList& out, WORD& versionWord,
                        const Rules& rules,
                        const std::function<void(const QString&)>& progress = {});

    // Moves the records of from into list: with replace a record takes the place of the listed
    // record with the same group and product (and company, except for standard sizes), which is
    // deleted; otherwise, or when there is none, it is appended.
    static void Merge(CPaperInfoList& list, CPaperInfoList& from, int replace);
};
