// The catalogue package of an album folder (MISVIEW.MV1, BKGVIEW.MV1, FRMVIEW.MV1): a 284-byte
// header (the zero-terminated banner "FPB Ver.2" in 280 bytes, a 16-bit entry count, 2 unused
// bytes), then one zlib stream of entries. Each entry is a 284-byte record (a zero-terminated
// name in 276 bytes, a 32-bit data length, a 32-bit has-data flag) followed, when the flag is
// set, by that many bytes: the thumbnail as an uncompressed packed DIB. Little-endian.
#pragma once

#include "CAlbumObj.h"

#include <QIODevice>
#include <QString>
#include <memory>
#include <string>
#include <vector>

struct z_stream_s;

namespace catalogue {

constexpr int kPackageHeaderSize = 284;
constexpr int kPackageRecordSize = 284;
constexpr int kPackageNameSize = 276;
constexpr int kPackageInputSize = 0x20000;
// The largest thumbnail a package entry may carry; larger entries end the reading.
constexpr DWORD kMaxPackageDib = 16u << 20;

struct PackageReader;

// Produces exactly n inflated bytes from file into destination, feeding the stream from the
// reader's input buffer. false on a read that gives nothing, a zlib error or a stream that ends
// early.
bool InflateBlock(PackageReader& reader, void* destination, std::size_t n);

// Reads an open package. Every kept entry becomes a CAlbumObj whose name is packageFolder +
// the entry's file name (the part after its last "\"), appended to items. In background mode
// metafile entries (.EMF, .WMF) are skipped. false on a short header, another banner or a
// stream that cannot start; damage inside the stream ends the reading at that entry, keeping
// the earlier ones, and still answers true. Entries whose data are not a usable thumbnail are
// left out.
bool ReadPackage(QIODevice& file, const QString& packageFolder, bool background,
                 std::vector<std::unique_ptr<CAlbumObj>>& items);
// Opens packageFolder + name (name matched without regard to case) and reads it.
bool OpenPackage(const QString& packageFolder, const QString& name, bool background,
                 std::vector<std::unique_ptr<CAlbumObj>>& items);

// The file name a record carries: bounded by its 276 bytes, the part after the last "\" (and
// "/"), CP932. Empty when the name is empty or only a folder.
std::string RecordFileName(const char* record);

// One entry to write: its stored name (CP932) and its thumbnail (a packed DIB; empty: no data).
struct PackageEntry {
    std::string name;
    std::vector<unsigned char> dib;
};
// The bytes of a package holding entries (at most 65535).
QByteArray PackageBytes(const std::vector<PackageEntry>& entries);

} // namespace catalogue
