// A fixture helper that points the profile, the user folder and (optionally) the program
// folder at fresh temporary folders, and puts them back afterwards.
#pragma once

#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "platform/ProgramFolder.h"

#include <QDir>
#include <QTemporaryDir>

#include <string>

class ScopedTestFolders {
public:
    ScopedTestFolders()
    {
        CProfile::SetFileName(m_dir.filePath(QStringLiteral("settings.ini")));
        CProgramFolder::SetUserDir(m_dir.filePath(QStringLiteral("user")));
        CMessageBoxScript::Clear();
    }
    ~ScopedTestFolders()
    {
        CProfile::SetFileName(QString());
        CProgramFolder::SetUserDir(QString());
        CProgramFolder::SetProgramDir(QString());
        CMessageBoxScript::Clear();
    }
    // A program folder of the test's own, below the temporary folder.
    QString UseProgramDir()
    {
        QString p = m_dir.filePath(QStringLiteral("program"));
        QDir().mkpath(p);
        CProgramFolder::SetProgramDir(p);
        return p;
    }
    QString Path(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};

// What a folder holds, as "name, name" (hidden entries too).
inline std::string FolderEntries(const QString& folder)
{
    return QDir(folder)
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
        .join(QStringLiteral(", "))
        .toStdString();
}
