// The thumbnail cache of a listed folder ("Quorvi.alb"): the folder's CNewAlbumObj items in the
// archive encoding, as one object array.
#pragma once

#include "CNewAlbumObj.h"

#include <QString>
#include <memory>
#include <vector>

namespace catalogue {

using NewAlbumList = std::vector<std::unique_ptr<CNewAlbumObj>>;

// The cache's file name in a folder.
QString ThumbCachePath(const QString& folder);

// Reads the cache at path into items (emptied first). 0 when it cannot be opened or does not
// read whole (items then empty); 1 otherwise (an empty file gives no items). Entries whose
// stored picture does not add up are left out.
int ReadThumbCache(const QString& path, NewAlbumList& items);
// The same from bytes (fuzzing).
int ReadThumbCacheBytes(const QByteArray& bytes, NewAlbumList& items);
// Writes items to path as a whole: a failure on the way (a full disk) leaves the old cache as
// it was, or none; no half-written cache is ever left. true when written.
bool WriteThumbCache(const QString& path, const std::vector<const CNewAlbumObj*>& items);
QByteArray ThumbCacheBytes(const std::vector<const CNewAlbumObj*>& items);

} // namespace catalogue
