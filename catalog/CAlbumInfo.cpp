#include "CAlbumInfo.h"

#include "platform/Cp932.h"
#include "platform/ProgramFolder.h"

#include <QDir>
#include <QFileInfo>

QUORVI_IMPLEMENT_DYNCREATE(CAlbumInfo, CObject)

CAlbumInfo* CAlbumInfo::FindChild(const std::string& name) const
{
    for (const auto& child : m_children)
        if (child->m_strName == name)
            return child.get();
    return nullptr;
}

void CAlbumInfo::AddChild(std::unique_ptr<CAlbumInfo> info)
{
    m_children.push_back(std::move(info));
    m_nChildCount = int(m_children.size());
}

QString CAlbumInfo::PictureFolder() const
{
    QString rel = cp932::ToQString(m_strRelativeFolder);
    rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (rel.startsWith(QLatin1Char('/')))
        rel.remove(0, 1);
    if (rel.isEmpty())
        return m_strBaseFolder;
    // Names never leave the index's folder: "..", absolute names and folders that do not
    // exist give no folder.
    QString found = CProgramFolder::ResolveIn(m_strBaseFolder, rel);
    if (found.isEmpty() || !QFileInfo(found).isDir())
        return {};
    // Only a folder below the base folder (a name such as ":" would name Qt's resources).
    QString base = QDir::cleanPath(m_strBaseFolder);
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    if (!QDir::cleanPath(found).startsWith(base))
        return {};
    if (!found.endsWith(QLatin1Char('/')))
        found += QLatin1Char('/');
    return found;
}
