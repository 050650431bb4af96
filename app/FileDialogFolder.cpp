#include "FileDialogFolder.h"

#include "platform/Profile.h"
#include "platform/ProgramFolder.h"
#include "res/StringTable.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

const QString kConfig = QStringLiteral("Config");
const QString kLastImageFolder = QStringLiteral("LastImageFolder");
const QString kLastDesignFolder = QStringLiteral("LastDesignFolder");

bool IsFolder(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

QString RememberedFolder(const QString& entry)
{
    const QString folder = CProfile::GetProfileText(kConfig, entry);
    return IsFolder(folder) ? folder : QString();
}

void Remember(const QString& entry, const QString& chosenPath)
{
    if (!chosenPath.isEmpty())
        CProfile::WriteProfileText(kConfig, entry, QFileInfo(chosenPath).absolutePath());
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
