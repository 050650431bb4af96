#include "FileDialogFolder.h"

#include "platform/Cp932.h"
#include "platform/Profile.h"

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
