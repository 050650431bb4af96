#include "DocumentFolder.h"

#include "Profile.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

const QString kConfig = QStringLiteral("Config");
const QString kDefaultFolder = QStringLiteral("DefaultFolder");
const QString kLastFolder = QStringLiteral("LastFolder");

} // namespace

bool IsExistingFolder(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

QString RememberedFolder(const QString& entry)
{
    const QString folder = CProfile::GetProfileText(kConfig, entry);
    return IsExistingFolder(folder) ? folder : QString();
}

void RememberFolderOf(const QString& entry, const QString& chosenPath)
{
    if (!chosenPath.isEmpty())
        CProfile::WriteProfileText(kConfig, entry, QFileInfo(chosenPath).absolutePath());
}

QString FileDialogStartFolder(const QString& documentPath)
{
    if (!documentPath.isEmpty()) {
        const QString folder = QFileInfo(documentPath).absolutePath();
        if (QFileInfo(documentPath).isAbsolute() && IsExistingFolder(folder))
            return folder;
    }
    for (const QString& entry : {kDefaultFolder, kLastFolder}) {
        const QString folder = RememberedFolder(entry);
        if (!folder.isEmpty())
            return folder;
    }
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (IsExistingFolder(documents))
        return documents;
    return QDir::homePath();
}

void RememberFileDialogFolder(const QString& chosenPath)
{
    RememberFolderOf(kLastFolder, chosenPath);
}
