#include "DocumentFolder.h"

#include "Profile.h"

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
        const QString folder = CProfile::GetProfileText(kConfig, entry);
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
    CProfile::WriteProfileText(kConfig, kLastFolder, QFileInfo(chosenPath).absolutePath());
}
