/*
 * Chooses the folder in which the picture and design dialogs open and stores the folder of each
 * accepted choice. Each pair of functions shares one key, so what the remember function stores is
 * what the start function reads next time.
 */
#include "FileDialogFolder.h"

#include "platform/ProgramFolder.h"
#include "res/StringTable.h"

#include <QDir>
#include <QStandardPaths>

namespace {

const QString kLastImageFolder = QStringLiteral("LastImageFolder");
const QString kLastDesignFolder = QStringLiteral("LastDesignFolder");

} // namespace

QString PictureDialogStartFolder()
{
    QString folder = RememberedFolder(kLastImageFolder);
    // The program's own folder is tried only when nothing is remembered. A remembered folder that
    // no longer exists goes straight on to the pictures folder.
    if (folder.isEmpty())
        folder = CProgramFolder::FindFile(ResString(42162));
    if (IsExistingFolder(folder))
        return folder;
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    return IsExistingFolder(pictures) ? pictures : QDir::homePath();
}

void RememberPictureDialogFolder(const QString& chosenPath)
{
    RememberFolderOf(kLastImageFolder, chosenPath);
}

QString DesignDialogStartFolder()
{
    QString folder = RememberedFolder(kLastDesignFolder);
    if (folder.isEmpty())
        folder = QDir(CProgramFolder::UserDir()).filePath(QStringLiteral("TempUser"));
    return IsExistingFolder(folder) ? folder : QDir::homePath();
}

void RememberDesignDialogFolder(const QString& chosenPath)
{
    RememberFolderOf(kLastDesignFolder, chosenPath);
}
