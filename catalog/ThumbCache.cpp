#include "ThumbCache.h"

#include "CatalogClasses.h"

#include "graphics/CArchive.h"
#include "graphics/CException.h"
#include "platform/CAtomicFile.h"
#include "platform/RegularFile.h"
#include "platform/WaitCursor.h"

#include <QDir>
#include <QFile>

#include <set>

namespace catalogue {

QString ThumbCachePath(const QString& folder)
{
    return QDir(folder).filePath(QStringLiteral("Quorvi.alb"));
}

namespace {

int ReadFrom(CArchive& ar, NewAlbumList& items)
{
    RegisterCatalogClasses();
    // Every object read stays alive until the end: the archive may refer back to any of them.
    // A cache holds each entry once, so a reference back to an entry is damage.
    NewAlbumList all;
    std::set<const CObject*> seen;
    try {
        const DWORD count = ar.ReadCount();
        for (DWORD i = 0; i < count; ++i) {
            CObject* obj = ar.ReadObject(CNewAlbumObj::ThisClass());
            if (!obj || seen.count(obj))
                throw CArchiveException(CArchiveException::badIndex);
            seen.insert(obj);
            auto* item = dynamic_cast<CNewAlbumObj*>(obj);
            if (!item) {
                delete obj;
                throw CArchiveException(CArchiveException::badClass);
            }
            all.emplace_back(item);
        }
    } catch (const CException&) {
        items.clear();
        return 0;
    } catch (const std::bad_alloc&) {
        items.clear();
        return 0;
    }
    for (auto& item : all)
        if (item->IsUsable())
            items.push_back(std::move(item));
    return 1;
}

void WriteTo(CArchive& ar, const std::vector<const CNewAlbumObj*>& items)
{
    RegisterCatalogClasses();
    ar.WriteCount(DWORD(items.size()));
    for (const CNewAlbumObj* item : items)
        ar.WriteObject(item);
}

} // namespace

int ReadThumbCache(const QString& path, NewAlbumList& items)
{
    items.clear();
    QFile file(path);
    if (OpenRegularFile(file) != 0)
        return 0;
    if (file.size() == 0)
        return 1;
    CWaitCursor wait;
    CArchive ar(&file, CArchive::load, 4096, path);
    return ReadFrom(ar, items);
}

int ReadThumbCacheBytes(const QByteArray& bytes, NewAlbumList& items)
{
    items.clear();
    if (bytes.isEmpty())
        return 1;
    CArchive ar(bytes.constData(), std::size_t(bytes.size()), 4096);
    return ReadFrom(ar, items);
}

QByteArray ThumbCacheBytes(const std::vector<const CNewAlbumObj*>& items)
{
    QByteArray out;
    {
        CArchive ar(&out, CArchive::store, 4096);
        WriteTo(ar, items);
        ar.Close();
    }
    return out;
}

bool WriteThumbCache(const QString& path, const std::vector<const CNewAlbumObj*>& items)
{
    CWaitCursor wait;
    CAtomicFile file(path);
    if (!file.Open())
        return false;
    try {
        CArchive ar(file.Device(), CArchive::store, 4096, path);
        WriteTo(ar, items);
        ar.Close();
    } catch (const CException&) {
        file.Cancel();
        return false;
    }
    return file.Commit();
}

} // namespace catalogue
