/*
 * Reads the thumbnails of a package into album objects and builds packages in the same layout.
 * OpenPackage finds and opens the file; ReadPackage checks the plain header and then takes records
 * and pictures in turn from the one zlib stream through InflateBlock. That stream only runs
 * forwards, so the data of an unwanted entry must still be inflated and dropped, or the next
 * record would be read from the wrong place.
 */
#include "CataloguePackage.h"

#include "platform/Cp932.h"
#include "platform/ProgramFolder.h"
#include "platform/RegularFile.h"
#include "platform/WaitCursor.h"

#include <QDir>
#include <QFile>

#include <cstring>
#include <zlib.h>

namespace catalogue {

// The state kept between InflateBlock calls. The input buffer must have its size and the stream
// must be initialised before the first call; the device is borrowed.
struct PackageReader {
    QIODevice* file = nullptr;
    z_stream stream{};
    std::vector<unsigned char> input;
    bool ended = false;
};

bool InflateBlock(PackageReader& r, void* destination, std::size_t n)
{
    if (n == 0)
        return true;
    r.stream.next_out = static_cast<Bytef*>(destination);
    r.stream.avail_out = uInt(n);
    while (r.stream.avail_out > 0) {
        // Tested only while bytes are still missing, so a block that is completed exactly at the
        // end of the stream succeeds and the next one fails.
        if (r.ended)
            return false;
        // Input left over from an earlier call is used up first, since one read from the file can
        // hold many entries.
        if (r.stream.avail_in == 0) {
            const qint64 got =
                r.file->read(reinterpret_cast<char*>(r.input.data()), qint64(r.input.size()));
            if (got <= 0)
                return false;
            r.stream.next_in = r.input.data();
            r.stream.avail_in = uInt(got);
        }
        const int result = inflate(&r.stream, Z_NO_FLUSH);
        if (result == Z_STREAM_END)
            r.ended = true;
        else if (result != Z_OK)
            return false;
    }
    return true;
}

std::string RecordFileName(const char* record)
{
    // The bound matters for a name that fills all 276 bytes and has no terminating zero.
    const std::size_t length = strnlen(record, kPackageNameSize);
    std::string name(record, length);
    // The last separator, found as characters: a trail byte 0x5C is not a "\".
    std::size_t cut = 0;
    // In "DIR\A.BMP" the separator at 3 sets the cut to 4 and leaves "A.BMP"; for "DIR\" the cut
    // equals the length and the result is empty.
    for (std::size_t i = 0; i < name.size(); i += cp932::CharLength(name, i))
        if (name[i] == '\\' || name[i] == '/')
            cut = i + 1;
    return name.substr(cut);
}

namespace {

DWORD Le32(const unsigned char* p)
{
    return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24;
}

bool IsMetafileName(const std::string& name)
{
    if (name.size() < 4)
        return false;
    std::string ext = name.substr(name.size() - 4);
    for (char& c : ext)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return ext == ".EMF" || ext == ".WMF";
}

// Inflates and drops n bytes.
bool Skip(PackageReader& r, std::size_t n)
{
    unsigned char scrap[4096];
    while (n > 0) {
        const std::size_t step = std::min(n, sizeof scrap);
        if (!InflateBlock(r, scrap, step))
            return false;
        n -= step;
    }
    return true;
}

} // namespace

bool ReadPackage(QIODevice& file, const QString& packageFolder, bool background,
                 std::vector<std::unique_ptr<CAlbumObj>>& items)
{
    CWaitCursor wait;
    unsigned char header[kPackageHeaderSize];
    if (file.read(reinterpret_cast<char*>(header), kPackageHeaderSize) != kPackageHeaderSize)
        return false;
    // The first test makes sure of a zero within the 280 bytes, so strcmp cannot run past the
    // header.
    if (strnlen(reinterpret_cast<const char*>(header), 280) >= 280 ||
        std::strcmp(reinterpret_cast<const char*>(header), "FPB Ver.2") != 0)
        return false;
    // Low byte first: the bytes 2C 01 give 44 + 256 = 300 entries.
    const int count = header[280] | header[281] << 8;
    PackageReader r;
    r.file = &file;
    try {
        r.input.resize(kPackageInputSize);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (inflateInit(&r.stream) != Z_OK)
        return false;
    QString folder = packageFolder;
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    // The loop is left by break, not by return, so that inflateEnd below frees the zlib state.
    for (int i = 0; i < count; ++i) {
        char record[kPackageRecordSize];
        if (!InflateBlock(r, record, kPackageRecordSize))
            break;
        const unsigned char* u = reinterpret_cast<const unsigned char*>(record);
        const DWORD length = Le32(u + 276);
        const DWORD hasData = Le32(u + 280);
        // No data follow such a record, whatever its length field says, so the next record comes
        // directly after it.
        if (hasData == 0)
            continue;
        const std::string name = RecordFileName(record);
        const bool metafile = IsMetafileName(name);
        // A thumbnail larger than any we make is damage: reading stops there.
        if (length > kMaxPackageDib)
            break;
        const bool keep = !(background && metafile) && !name.empty();
        CGlobalMem block = keep ? CGlobalMem::Alloc(length) : CGlobalMem();
        // The block is null for an entry that is not wanted and also when memory could not be had.
        // Either way its bytes are passed over and reading goes on with the next entry.
        if (block.IsNull()) {
            if (!Skip(r, length))
                break;
            continue;
        }
        if (!InflateBlock(r, block.Data(), length))
            break;
        auto item = std::make_unique<CAlbumObj>();
        // The data have already been taken from the stream here, so a rejected picture costs only
        // its own entry.
        if (!item->AttachDIB(block))
            continue;
        item->m_strName = folder + cp932::ToQString(name);
        item->m_bMetafile = metafile ? 1 : 0;
        items.push_back(std::move(item));
    }
    inflateEnd(&r.stream);
    return true;
}

// The file is closed on return, as the items hold their own copies of the thumbnails.
bool OpenPackage(const QString& packageFolder, const QString& name, bool background,
                 std::vector<std::unique_ptr<CAlbumObj>>& items)
{
    const QString path = CProgramFolder::ResolveIn(packageFolder, name);
    if (path.isEmpty())
        return false;
    QFile file(path);
    if (OpenRegularFile(file) != 0)
        return false;
    return ReadPackage(file, packageFolder, background, items);
}

QByteArray PackageBytes(const std::vector<PackageEntry>& entries)
{
    // Filled with zeros, which supplies the banner's terminator and the unused bytes.
    QByteArray out(kPackageHeaderSize, '\0');
    std::memcpy(out.data(), "FPB Ver.2", 9);
    const std::size_t count = std::min<std::size_t>(entries.size(), 0xFFFF);
    out[280] = char(count & 0xFF);
    out[281] = char(count >> 8);
    QByteArray raw;
    for (std::size_t i = 0; i < count; ++i) {
        const PackageEntry& e = entries[i];
        QByteArray record(kPackageRecordSize, '\0');
        // At most 275 bytes are copied, so the last byte of the name field stays zero.
        std::memcpy(record.data(), e.name.data(), std::min<std::size_t>(e.name.size(), 275));
        const DWORD length = DWORD(e.dib.size());
        // The flag is 0 exactly when nothing is appended after the record, as ReadPackage expects.
        const DWORD has = e.dib.empty() ? 0 : 1;
        std::memcpy(record.data() + 276, &length, 4);
        std::memcpy(record.data() + 280, &has, 4);
        raw += record;
        raw.append(reinterpret_cast<const char*>(e.dib.data()), qsizetype(e.dib.size()));
    }
    // compressBound gives the worst case for this input; compress2 then sets size to the bytes
    // really used, and the buffer is cut to that.
    uLongf size = compressBound(uLong(raw.size()));
    QByteArray packed(qsizetype(size), '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &size,
              reinterpret_cast<const Bytef*>(raw.constData()), uLong(raw.size()), 9);
    packed.resize(qsizetype(size));
    return out + packed;
}

} // namespace catalogue
