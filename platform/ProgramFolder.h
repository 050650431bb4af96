// The program folder (read-only program data) and the per-user folder (what the program
// writes), and the one helper that resolves a program file name against them.
//
// Names may be stored Windows names: "\" and "/" both separate folders, and every part is
// matched case-insensitively against the real files. Reading looks in the user folder first,
// then in the program folder.
#pragma once

#include <QString>
#include <string>

class CProgramFolder {
public:
    // Installed: <exe>/../share/quorvi3; from the build tree: the source tree's data folder.
    // The environment variable QUORVI_DATA_DIR overrides both.
    static QString ProgramDir();
    // $XDG_DATA_HOME/quorvi3 (~/.local/share/quorvi3); QUORVI_USER_DIR overrides it.
    static QString UserDir();

    static void SetProgramDir(const QString& dir); // tests
    static void SetUserDir(const QString& dir);    // tests

    // The existing file for a program file name, user folder first; empty when neither has it.
    static QString FindFile(const QString& name);
    static QString FindFile(const std::string& cp932Name);
    // The existing file for name below base, each part matched case-insensitively; empty when
    // there is none. An absolute name is resolved from the root.
    static QString ResolveIn(const QString& base, const QString& name);
    // Where to write a program file name: in the user folder, its folders created.
    static QString UserFilePath(const QString& name);
    static QString UserFilePath(const std::string& cp932Name);
};
