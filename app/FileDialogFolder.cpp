#include "FileDialogFolder.h"

#include "platform/Cp932.h"
#include "platform/Profile.h"
#include "platform/ProgramFolder.h"
#include "res/StringTable.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

const QString kConfig = QStringLiteral("Config");
const QString kDefaultFolder = QStringLiteral("DefaultFolder");
const QString kLastFolder = QStringLiteral("LastFolder");

bool IsFolder(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

} // namespace

QString FileDialogStartFolder(const QString& documentPath)
{
    if (!documentPath.isEmpty()) {
        const QString folder = QFileInfo(documentPath).absolutePath();
        if (QFileInfo(documentPath).isAbsolute() && IsFolder(folder))
            return folder;
    }
    for (const QString& entry : {kDefaultFolder, kLastFolder}) {
        const QString folder = cp932::ToQString(CProfile::GetProfileString(kConfig, entry, {}));
        if (IsFolder(folder))
            return folder;
    }
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (IsFolder(documents))
        return documents;
    return QDir::homePath();
}

void RememberFileDialogFolder(const QString& chosenPath)
{
    if (chosenPath.isEmpty())
        return;
    const QString folder = QFileInfo(chosenPath).absolutePath();
    CProfile::WriteProfileString(kConfig, kLastFolder, cp932::FromQString(folder));
}

namespace {

const QString kLastImageFolder = QStringLiteral("LastImageFolder");
const QString kLastDesignFolder = QStringLiteral("LastDesignFolder");

QString RememberedFolder(const QString& entry)
{
    const QString folder = cp932::ToQString(CProfile::GetProfileString(kConfig, entry, {}));
    return IsFolder(folder) ? folder : QString();
}

void Remember(const QString& entry, const QString& chosenPath)
{
    if (!chosenPath.isEmpty())
        CProfile::WriteProfileString(kConfig, entry,
                                     cp932::FromQString(QFileInfo(chosenPath).absolutePath()));
}

} // namespace

QString PictureDialogStartFolder()
{
    QString folder = RememberedFolder(kLastImageFolder);
    if (folder.isEmpty())
        folder = CProgramFolder::FindFile(ResString(42162));
    if (IsFolder(folder))
        return folder;
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    return IsFolder(pictures) ? pictures : QDir::homePath();
}

void RememberPictureDialogFolder(const QString& chosenPath)
{
    Remember(kLastImageFolder, chosenPath);
}

QString DesignDialogStartFolder()
{
    QString folder = RememberedFolder(kLastDesignFolder);
    if (folder.isEmpty())
        folder = QDir(CProgramFolder::UserDir()).filePath(QStringLiteral("TempUser"));
    return IsFolder(folder) ? folder : QDir::homePath();
}

void RememberDesignDialogFolder(const QString& chosenPath)
{
    Remember(kLastDesignFolder, chosenPath);
}
