#include "CataloguePacker.h"

#include "CNewAlbumObj.h"
#include "CViewerPage.h"
#include "CataloguePackage.h"

#include "platform/CAtomicFile.h"
#include "platform/Cp932.h"
#include "platform/FolderListing.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace catalogue {

namespace {

bool WriteWhole(const QString& path, const QByteArray& bytes)
{
    CAtomicFile file(path);
    return file.Open() && file.Write(bytes.constData(), bytes.size()) && file.Commit();
}

} // namespace

int PackFolder(const QString& folder, const QString& packageName, int thumbSize,
               QStringList* skipped)
{
    std::vector<PackageEntry> entries;
    for (const QFileInfo& file : ListFolderEntries(folder, QDir::Files)) {
        const QString name = file.fileName();
        if (!CViewerPage::IsAcceptedName(name))
            continue;
        CNewAlbumObj picture;
        if (picture.LoadImageFile(file.filePath()) != 0 ||
            picture.MakeThumbnail(thumbSize, thumbSize) != 0) {
            if (skipped)
                *skipped << name;
            continue;
        }
        const CGlobalMem& dib = picture.Thumbnail();
        entries.push_back({cp932::FromQString(name),
                           std::vector<unsigned char>(dib.Data(), dib.Data() + picture.GetSize())});
    }
    if (!WriteWhole(QDir(folder).filePath(packageName), PackageBytes(entries)))
        return -1;
    return int(entries.size());
}

bool PackCatalogue(const QString& root, const QString& indexName, const QString& packageName,
                   const std::vector<IndexLine>& lines, int thumbSize, QStringList* report)
{
    std::vector<IndexLine> stored;
    QSet<QString> packed;
    for (const IndexLine& line : lines) {
        stored.push_back({cp932::FromUtf8(line.group), cp932::FromUtf8(line.subgroup),
                          cp932::FromUtf8(line.folder)});
        QString folder = QString::fromStdString(line.folder);
        folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
        const QString path = QDir(root).filePath(folder);
        if (packed.contains(path))
            continue;
        packed.insert(path);
        QStringList skipped;
        const int n = PackFolder(path, packageName, thumbSize, &skipped);
        if (n < 0)
            return false;
        if (report) {
            *report << QStringLiteral("%1: %2 pictures").arg(folder).arg(n);
            for (const QString& s : skipped)
                *report << QStringLiteral("  skipped %1").arg(s);
        }
    }
    return WriteWhole(QDir(root).filePath(indexName), IndexText(stored));
}

} // namespace catalogue
