// The program's small data files from arbitrary bytes; the first byte picks the reader:
//   0 card records (QUORVI.PFD)       4 list cache (DAT)
//   1 paper definition text (VLI)     5 CSV line
//   2 paper definition twin (VLB)     6 Photo CD image
//   3 list text (DAI)                 7 font-name table
//   8 catalogue package (MV1)         9 thumbnail cache (alb)
//  10 catalogue index (idx)          11 paper text with long position lists

// Every input must end in a result or a refusal, never in a crash, a hang or an absurd
// allocation; what was read must answer its queries and write itself again.
//
// QUORVI_READER=N fuzzes reader N alone (the first byte is then skipped but not used).
// QUORVI_READER_SEEDS=FOLDER writes seed inputs there (fuzz/corpus/readers was made so) and
// exits.
#include "FuzzSupport.h"

#include "catalog/CatalogueIndex.h"
#include "catalog/CataloguePackage.h"
#include "catalog/ThumbCache.h"
#include "graphics/CArchive.h"
#include "graphics/CException.h"
#include "graphics/CPCD.h"
#include "graphics/CsvLine.h"
#include "model/CFontList.h"
#include "model/CMediaInfoList.h"
#include "model/CPaperDefFile.h"
#include "model/CPersonDataList.h"
#include "model/CPhotoPaperList.h"
#include "model/CRollPaperList.h"
#include "model/PaperLimits.h"
#include "platform/CWindowSaveSite.h"
#include "platform/MessageBox.h"
#include "platform/ProgramFolder.h"
#include "platform/WinDib.h"

#include <QBuffer>
#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace fuzzsupport;

// Set in LLVMFuzzerInitialize before a reader or the seed writer runs. It points at a static
// inside ScratchDir, so nothing here deletes it. Files in the folder outlive the input that made
// them, so a reader that needs a clean start must remove the old ones itself.
QTemporaryDir* g_dir = nullptr;

// Usable only after LLVMFuzzerInitialize has pointed the program folder at the scratch folder.
QString Program(const QString& name)
{
    return QDir(CProgramFolder::ProgramDir()).filePath(name);
}

void StampLike(const QString& path, const QString& model)
{
    QFile f(path);
    // ReadWrite opens the file without emptying it, where WriteOnly alone would truncate it. The
    // file has to be open for setFileTime to work.
    if (f.open(QIODevice::ReadWrite))
        f.setFileTime(QFileInfo(model).fileTime(QFileDevice::FileModificationTime),
                      QFileDevice::FileModificationTime);
}

void ExercisePapers(const CPaperInfoList& list)
{
    for (const auto& paper : list) {
        int columns = 0, rows = 0;
        const int labels = paper->GetLabelCount(&columns, &rows);
        Check(labels >= 0);
        // Asks for one index below the first label and, on sheets of up to 64 labels, one past the
        // last: 10 labels give -1 to 10, an empty sheet -1 and 0. The cap at 64 bounds the work
        // for a sheet with thousands of labels.
        for (int i = -1; i <= std::min(labels, 64); ++i) {
            DRect r;
            int shape = 0;
            (void)paper->GetLabelRect(i, r, &shape, 1);
            (void)paper->GetLabelRect(i, r, &shape, 0);
        }
    }
}

// Loads the input as a store, reads its fields, then saves it and loads the copy. A refused load
// ends the input without a check; once a store has loaded, saving and reloading must succeed.
void CardRecords(const std::uint8_t* data, std::size_t size)
{
    const QString path = g_dir->filePath(QStringLiteral("QUORVI.PFD"));
    WriteFile(path, data, size);
    CWindowSaveSite site;
    CPersonDataList store;
    if (!store.Load(site, path))
        return;
    for (int i = 0; i < store.GetCount(); ++i)
        for (int category = 0; category < 3; ++category)
            for (int index = 0; index < 17; ++index)
                (void)store.GetFieldText(i, category, 0, index, index & 1);
    // The copy goes under a second name, so the input file stays as it was written. After the
    // reload only the number of records is compared.
    Check(store.Save(site, g_dir->filePath(QStringLiteral("again.pfd"))));
    CPersonDataList again;
    Check(again.Load(site, g_dir->filePath(QStringLiteral("again.pfd"))));
    Check(again.GetCount() == store.GetCount());
}

void PaperText(const std::uint8_t* data, std::size_t size)
{
    const QString path = Program(QStringLiteral("FUZZ.VLI"));
    WriteFile(path, data, size);
    CPaperInfoList list;
    WORD version = 0;
    const int n = CPaperDefFile::ReadText(path, list, &version);
    // This holds for a refused text too: the result must then be 0 and the list empty.
    Check(n == int(list.size()));
    ExercisePapers(list);
    if (!list.empty())
        Check(CPaperDefFile::WriteText(g_dir->filePath(QStringLiteral("USER.VLI")), list));
}

// A fixed sheet whose column and row lists are built from the first four bytes (up to 65535
// each, so that the label limit is met and passed); the rest of the input is the record's own
// lines. Every sheet read must be within the limit, and must store and read back whole.
void PaperPositions(const std::uint8_t* data, std::size_t size)
{
    if (size < 4)
        return;
    // Two little-endian counts: the bytes 64 00 64 00 (hex) give 100 columns and 100 rows.
    const int columns = data[0] | data[1] << 8, rows = data[2] | data[3] << 8;
    std::string text = "ID = 5.0\r\n\r\n";
    text.append(reinterpret_cast<const char*>(data + 4), size - 4);
    // The line break in front ends the input's last line if it had no break of its own, so the
    // list starts on a line by itself.
    text += "\r\nFixedHorzPos = ";
    // Column positions run 0, 3, 6 up to 2097 and start again at 0 from i = 700, so long lists
    // repeat positions but stay below 2100. An input with zero columns leaves the list empty.
    for (int i = 0; i < columns; ++i)
        text += (i ? "," : "") + std::to_string(i * 3 % 2100);
    text += "\r\nFixedVertPos = ";
    // Rows go in steps of 7 below 2970: i = 424 gives 2968 and i = 425 wraps to 5, so longer lists
    // are no longer in ascending order.
    for (int i = 0; i < rows; ++i)
        text += (i ? "," : "") + std::to_string(i * 7 % 2970);
    text += "\r\n\r\nEND\r\n";
    const QString path = Program(QStringLiteral("LONG.VLI"));
    WriteFile(path, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    CPaperInfoList list;
    std::vector<std::string> refused;
    CPaperDefFile::ReadText(path, list, nullptr, 0x500, 0x502, &refused);
    for (const auto& paper : list) {
        // Checked on the sheets that came through the reader, so one over the limit has to be kept
        // out of the list, not merely reported.
        Check(!HasTooManyLabels(*paper) && HasUsableNumbers(*paper));
        QByteArray bytes;
        CArchive out(&bytes, CArchive::store);
        paper->Serialize(out);
        // The bytes are taken only after the storing archive is closed; the pointer and size
        // passed to the reading archive below must describe the finished array.
        out.Close();
        CArchive in(bytes.constData(), std::size_t(bytes.size()));
        CPaperInfo back;
        back.Serialize(in);
        Check(back.GetLabelCount() == paper->GetLabelCount());
    }
    ExercisePapers(list);
}

void PaperTwin(const std::uint8_t* data, std::size_t size)
{
    const QString twin = CPaperDefFile::TwinPath(QStringLiteral("QUORVI3.VLI"));
    WriteFile(twin, data, size);
    // Has to follow WriteFile, since writing gives the twin a new modification time. The model is
    // the small QUORVI3.VLI that LLVMFuzzerInitialize puts in the program folder.
    StampLike(twin, Program(QStringLiteral("QUORVI3.VLI")));
    CPaperInfoList list;
    // The last argument follows the parity of the input's length, so adding or dropping one byte
    // switches it without spending an input byte. The list is exercised whichever result comes
    // back.
    const int read = CPaperDefFile().Load(QStringLiteral("QUORVI3.VLI"), list, size & 1);
    Check(read == 0 || read == 1);
    ExercisePapers(list);
}

// The caller owns the new list. The order of the cases must match the file-name tables in ListText
// and WriteSeeds: a first byte of 7 gives 7 % 3 = 1, the roll paper list and ROLLPAP.DAI.
std::unique_ptr<CDataListFile> AList(int which)
{
    switch (which % 3) {
    case 0: return std::make_unique<CMediaInfoList>();
    case 1: return std::make_unique<CRollPaperList>();
    default: return std::make_unique<CPhotoPaperList>();
    }
}

int LoadList(CDataListFile& list, const QString& folder)
{
    if (auto* media = dynamic_cast<CMediaInfoList*>(&list)) {
        const int r = media->Load(folder);
        // Duplicate codes pass, because Find only has to return some record for the code.
        for (const MediaInfo& m : media->Records())
            Check(media->Find(m.m_nMediaCode) != nullptr);
        return r;
    }
    // An unchecked cast, valid only while the other lists made by AList derive from
    // CPaperNameList. A new kind of list that does not would need a branch of its own above.
    return static_cast<CPaperNameList&>(list).Load(folder);
}

void ListText(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return;
    std::unique_ptr<CDataListFile> list = AList(data[0]);
    const QString folder = g_dir->filePath(QStringLiteral("lists"));
    // Removes the texts of earlier inputs, which may belong to another of the three lists.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    // The cache is not in the folder just emptied, so it is removed separately; otherwise the
    // first load could meet the cache of an earlier input.
    QFile::remove(list->CachePath());
    // The text under the list's own name, then read (which writes the cache) and read again
    // from the cache: both must give the same count.
    static const char* const names[3] = {"MEDIADATA.DAI", "ROLLPAP.DAI", "PHOTOPAP.DAI"};
    const QString text = QDir(folder).filePath(QString::fromLatin1(names[data[0] % 3]));
    WriteFile(text, data + 1, size - 1);
    LoadList(*list, folder);
    const std::size_t first = list->Count();
    if (QFileInfo::exists(list->CachePath())) {
        // A fresh list, so the count compared below comes from the second load alone. A text that
        // left no cache skips this part.
        std::unique_ptr<CDataListFile> again = AList(data[0]);
        Check(LoadList(*again, folder) == 1);
        Check(again->Count() == first);
    }
}

void ListCache(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return;
    std::unique_ptr<CDataListFile> list = AList(data[0]);
    const QString folder = g_dir->filePath(QStringLiteral("nolists"));
    QDir().mkpath(folder);
    WriteFile(list->CachePath(), data + 1, size - 1);
    LoadList(*list, folder); // no text: the cache alone
    // Keeps this input's bytes from being met as a cache by the next input that uses the same
    // list.
    QFile::remove(list->CachePath());
}

void Csv(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return;
    // Bit 0 of the first byte picks the separator and bit 1 the last argument of CsvJoinLine: 3
    // means tab and 1, 2 means comma and 1.
    const char separator = (data[0] & 1) ? '\t' : ',';
    const std::string line(reinterpret_cast<const char*>(data + 1), size - 1);
    std::vector<std::string> fields;
    const int n = CsvSplitLine(fields, line, separator);
    Check(n == int(fields.size()));
    std::string joined;
    const std::size_t length =
        CsvJoinLine(fields, joined, std::string(1, separator), (data[0] >> 1) & 1);
    Check(length == joined.size());
    std::vector<std::string> back;
    // Runs the splitter on the joiner's own output; the fields are not compared with the first
    // split.
    CsvSplitLine(back, joined, separator);
    std::vector<std::string> lines = {line, joined};
    (void)DetectFieldSeparator(lines);
}

// A Photo CD image: resolution, format, the file length in sectors (two bytes, at most 128
// sectors) and odd bytes, then the first bytes of the file; the rest is zero.
void PhotoCd(const std::uint8_t* data, std::size_t size)
{
    if (size < 5)
        return;
    // The five control bytes map to resolutions 0 to 6, formats 9 to 14, 0 to 128 sectors and 0 to
    // 255 odd bytes. A sector value of 300 becomes 300 % 129 = 42. The longest length asked for is
    // 128 * 2048 + 255 = 262399 bytes.
    const int resolution = data[0] % 7;
    const int format = 9 + data[1] % 6;
    const std::size_t sectors = (std::size_t(data[2]) | std::size_t(data[3]) << 8) % 129;
    const std::size_t length = sectors * 2048 + data[4];
    QByteArray file(reinterpret_cast<const char*>(data + 5), qsizetype(size - 5));
    // Taking the larger size means the file only grows: an input longer than the chosen length
    // keeps its bytes, a shorter one is filled with zeros.
    file.resize(qsizetype(std::max<std::size_t>(length, file.size())), '\0');
    const QString path = g_dir->filePath(QStringLiteral("image.pcd"));
    WriteFile(path, reinterpret_cast<const std::uint8_t*>(file.constData()), file.size());
    CGlobalMem dib;
    CPCD pcd;
    const int r = pcd.Load(path, resolution, format, dib);
    Check(r != LOAD_OK || !dib.IsNull());
}

void FontTable(const std::uint8_t* data, std::size_t size)
{
    CFontList fonts;
    // A damaged table does not end the input: whatever the list holds after the exception is still
    // sorted, searched and stored.
    try {
        CArchive ar(data, size, CArchive::kMinBufferSize);
        fonts.Serialize(ar);
    } catch (const CException&) {
    }
    fonts.Sort(TRUE);
    for (int i = 0; i < fonts.GetCount(); ++i) {
        const ENUMLOGFONT* f = fonts.GetAt(i);
        Check(f != nullptr);
        // Two entries with the same face pass, since the search only has to find one of them.
        Check(fonts.FindFace(CFontList::FaceName(*f)) != nullptr);
        (void)fonts.TranslateIndex(i, fonts);
    }
    QByteArray out;
    CArchive ar(&out, CArchive::store);
    // Outside the try block above, so an exception while storing ends the run as a failure.
    fonts.Serialize(ar);
    ar.Close();
}

// Every thumbnail read must draw without reading outside its block.
void DrawAll(const std::vector<const CAlbumObj*>& items)
{
    QImage target(64, 64, QImage::Format_RGB32);
    // Declared after the image so that it is destroyed first; a painter must not outlive what it
    // paints on.
    QPainter painter(&target);
    for (const CAlbumObj* item : items) {
        Check(item->HasThumbnail() && item->GetWidth() > 0 && item->GetHeight() > 0);
        // Checked before drawing, so an item that claims more bytes than its block holds stops the
        // run here and not inside Draw.
        Check(item->GetSize() <= item->Thumbnail().Size());
        item->Draw(painter, QRect(0, 0, 64, 64));
    }
}

// A catalogue package; the first byte's low bit reads it in background mode.
void CataloguePackage(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return;
    QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    // The buffer reads from bytes without copying it, so the array must stay in place until the
    // package is read.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    std::vector<std::unique_ptr<CAlbumObj>> items;
    catalogue::ReadPackage(buffer, QStringLiteral("/cat"), data[0] & 1, items);
    std::vector<const CAlbumObj*> list;
    for (const auto& i : items) {
        Check(i->m_strName.startsWith(QStringLiteral("/cat/")));
        // mid(5) drops the five characters of "/cat/": "/cat/b.bmp" leaves "b.bmp", while a name
        // with a folder part would still hold a slash and fail.
        Check(!i->m_strName.mid(5).contains(QLatin1Char('/')));
        list.push_back(i.get());
    }
    DrawAll(list);
}

// A thumbnail cache: what reads must write itself again and read back the same.
void ThumbnailCache(const std::uint8_t* data, std::size_t size)
{
    catalogue::NewAlbumList items;
    const int ok = catalogue::ReadThumbCacheBytes(
        QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), items);
    // A refusal must leave the list empty; a success may do so too.
    Check(ok || items.empty());
    std::vector<const CAlbumObj*> list;
    // The same items, still owned by the list that was read, as two vectors: DrawAll takes
    // base-class pointers and ThumbCacheBytes the derived ones, and one vector type does not
    // convert to the other.
    std::vector<const CNewAlbumObj*> again;
    for (const auto& i : items) {
        list.push_back(i.get());
        again.push_back(i.get());
    }
    DrawAll(list);
    catalogue::NewAlbumList back;
    // Also reached after a refusal, so an empty cache must write itself and read back with result
    // 1.
    Check(catalogue::ReadThumbCacheBytes(catalogue::ThumbCacheBytes(again), back) == 1);
    Check(back.size() == items.size());
}

void CatalogueIndex(const std::uint8_t* data, std::size_t size)
{
    CAlbumList list;
    const int ok = catalogue::ReadIndexText(
        QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), g_dir->path(), list);
    // Stricter than for the thumbnail cache: success means at least one group, and an index
    // without groups must report 0.
    Check(ok == (list.empty() ? 0 : 1));
    for (const auto& g : list) {
        Check(!g->m_strName.empty());
        const QString folder = g->PictureFolder(); // never outside the base folder
        Check(folder.isEmpty() || folder.startsWith(g_dir->path()));
        for (int i = 0; i < g->GetChildCount(); ++i) {
            const QString sub = g->GetChild(i)->PictureFolder();
            Check(sub.isEmpty() || sub.startsWith(g_dir->path()));
        }
    }
}

// Two sheets, one of each layout. On the fixed one the labels touch: the second column starts at
// 140 + 910 = 1050 and the second row at 110 + 550 = 660. The other has two free labels of
// different sizes, each with its own position line.
const char kPaperText[] = ";====;\r\n"
                          "ID = 5.0\r\n"
                          "\r\n"
                          "GroupName = \x96\xbc\x8e\x68\r\n" // 名刺
                          "CompanyName = A\r\n"
                          "ProductName = B-1\r\n"
                          "SheetSurfaces = \x97\xbc\x96\xca\r\n" // 両面
                          "SheetType = 2,1,2,0\r\n"
                          "SheetSize = 2100,2970\r\n"
                          "Fixed = 0,910,550\r\n"
                          "FixedHorzPos = 140,1050\r\n"
                          "FixedVertPos = 110,660\r\n"
                          "\r\n"
                          "GroupName = X\r\n"
                          "CompanyName = C\r\n"
                          "ProductName = D-2\r\n"
                          "SheetSurfaces = \x95\xd0\x96\xca\r\n" // 片面
                          "SheetType = 2,2,2,0\r\n"
                          "SheetSize = 2100,2970\r\n"
                          "Free = 0,500,300\r\n"
                          "FreePos = 100,200\r\n"
                          "Free = 1,400,400\r\n"
                          "FreePos = 700,200\r\n"
                          "\r\n"
                          "END\r\n";

// Runs from LLVMFuzzerInitialize once the scratch, program and user folders are set. The mode
// passed to WriteSeed must be the reader's place in g_readers, and the bytes after it must begin
// with the control bytes that reader takes off.
void WriteSeeds(const QString& folder)
{
    QDir().mkpath(folder);
    // Card records.
    CPersonDataList store;
    for (int i = 0; i < 2; ++i) {
        auto r = std::make_unique<CPersonRecord>();
        r->flags = WORD(i + 1);
        r->names[0][0] = "name" + std::to_string(i);
        r->fields[0][0][3] = "03-1234-5678";
        r->extra[0] = "x";
        store.Add(std::move(r));
    }
    const QString pfd = g_dir->filePath(QStringLiteral("seed.pfd"));
    CWindowSaveSite site;
    store.Save(site, pfd);
    WriteSeed(folder, "pfd", 0, ReadAll(pfd));

    // Paper text and its twin.
    WriteSeed(folder, "vli", 1, QByteArray(kPaperText));
    CPaperInfoList papers;
    const QString text = Program(QStringLiteral("SEED.VLI"));
    // The size leaves out the terminating null of the array.
    WriteFile(text, reinterpret_cast<const std::uint8_t*>(kPaperText), sizeof kPaperText - 1);
    CPaperDefFile::ReadText(text, papers);
    // Saving the papers under the bare name is what provides the twin file read on the next line.
    CPaperDefFile().Save(QStringLiteral("SEED.VLI"), papers, 0x502);
    WriteSeed(folder, "vlb", 2, ReadAll(CPaperDefFile::TwinPath(QStringLiteral("SEED.VLI"))));

    // List texts and their caches.
    static const char* const texts[3] = {
        "; media\r\nID = 1.0\r\n1234 = 10, 20\r\n050=3\r\nEND\r\n",
        "ID = 1.0\r\nProductName = R-1\r\nCompanyName = M\r\nProductName = R-2\r\n",
        "ID = 1.0\r\nCompanyName = P\r\nProductName = Q-1\r\nEND\r\n"};
    static const char* const names[3] = {"MEDIADATA.DAI", "ROLLPAP.DAI", "PHOTOPAP.DAI"};
    const QString lists = g_dir->filePath(QStringLiteral("seedlists"));
    QDir().mkpath(lists);
    for (int k = 0; k < 3; ++k) {
        // The temporary name string lives until the call returns, so its c_str() stays valid. The
        // byte k in front of the text is the one ListText and ListCache hand to AList.
        WriteSeed(folder, (std::string("dai") + char('0' + k)).c_str(), 3,
                  QByteArray(1, char(k)) + QByteArray(texts[k]));
        const QString t = QDir(lists).filePath(QString::fromLatin1(names[k]));
        WriteFile(t, reinterpret_cast<const std::uint8_t*>(texts[k]), std::strlen(texts[k]));
        std::unique_ptr<CDataListFile> list = AList(k);
        // An old cache is removed first, so that the one stored as a seed below was made from this
        // text.
        QFile::remove(list->CachePath());
        LoadList(*list, lists);
        WriteSeed(folder, (std::string("dat") + char('0' + k)).c_str(), 4,
                  QByteArray(1, char(k)) + ReadAll(list->CachePath()));
        QFile::remove(list->CachePath());
    }

    // CSV lines.
    WriteSeed(folder, "csv0", 5, QByteArray("\0a,\"b,\"\"c\"\"\",,d,", 17));
    // The first byte, 1, picks the tab as separator; one tab stands inside quotes and the others
    // outside.
    WriteSeed(folder, "csv1", 5, QByteArray("\1x\t\"y\tz\"\t", 10));

    // Photo CD: the smallest base image, the signature sector in place.
    QByteArray head(0x800 + 0x603, '\0');
    head.replace(0x800, 7, "PCD_IPI");
    // The 18 sectors are 36864 bytes, which is 1.5 bytes for each of the 128 x 192 pixels. With
    // the 4 before them the file is 22 sectors long.
    const std::uint16_t sectors = 4 + 18; // signature, then 128 x 192 at sector 4
    QByteArray pcd;
    // The control bytes in the order PhotoCd takes them off. The format is stored less 9 because
    // the reader adds 9 again: 2 gives 11.
    pcd.append(char(1))
        .append(char(11 - 9))
        .append(char(sectors & 0xFF))
        .append(char(sectors >> 8));
    // No odd bytes, then only the first 3587 bytes of the file. PhotoCd fills the rest with zeros
    // up to 22 * 2048 = 45056, which keeps the seed small.
    pcd.append(char(0)).append(head);
    WriteSeed(folder, "pcd", 6, pcd);

    // Font-name table.
    CFontList fonts;
    fonts.AddFace("Arial");
    fonts.AddFace("\x82\x6c\x82\x72 \x96\xbe\x92\xa9"); // ＭＳ 明朝
    QByteArray table;
    {
        CArchive ar(&table, CArchive::store);
        fonts.Serialize(ar);
        ar.Close();
    }
    WriteSeed(folder, "fonts", 7, table);

    // A catalogue package with a bitmap and a metafile entry, and a thumbnail cache.
    std::vector<unsigned char> dib(40 + 8 * 2);
    // Rows of a DIB are padded to four bytes: two pixels of 24 bits take 6 bytes, padded to 8, so
    // two rows after the 40-byte header make the 56 bytes set aside above.
    BITMAPINFOHEADER h;
    h.biWidth = 2;
    h.biHeight = 2;
    h.biBitCount = 24;
    WriteInfoHeader(dib.data(), h);
    WriteSeed(folder, "mv1", 8,
              QByteArray(1, '\0') +
                  catalogue::PackageBytes({{"a\\b.bmp", dib}, {"c.wmf", dib}, {"d.bmp", {}}}));
    auto item = std::make_unique<CNewAlbumObj>();
    CGlobalMem block = CGlobalMem::FromBytes(dib.data(), dib.size());
    item->AttachDIB(block);
    item->m_strName = QStringLiteral("/p/x.bmp");
    // The cache writer is lent the item; the unique_ptr keeps it until the function ends.
    WriteSeed(folder, "alb", 9, catalogue::ThumbCacheBytes({item.get()}));
    WriteSeed(folder, "idx", 10,
              catalogue::IndexText({{"g", "", "f"}, {"h", "s", "t\\u"}, {"h", "v,w", ""}}));

    // Long position lists: 100 x 100 labels (the limit) and 101 x 100 (one row too many).
    const QByteArray record("GroupName = G\r\nCompanyName = C\r\nProductName = P\r\n"
                            "SheetSurfaces = S\r\nSheetType = 2,1,2,0\r\n"
                            "SheetSize = 2100,2970\r\nFixed = 0,10,10");
    // The explicit length 4 is needed because the counts contain null bytes, at which a plain
    // string would end. 100 * 100 makes 10000 labels.
    WriteSeed(folder, "long100", 11, QByteArray("\x64\0\x64\0", 4) + record);
    // The first pair of bytes is the column count, so this is 101 * 100 = 10100 labels.
    WriteSeed(folder, "long101", 11, QByteArray("\x65\0\x64\0", 4) + record);
}

// The place in this list is the reader's number, used by the first byte of an input, by
// QUORVI_READER and by WriteSeeds, so a new reader goes at the end. Even then the modulus changes:
// with twelve readers a first byte of 12 means reader 0, with thirteen it means the new one.
ReaderSwitch g_readers = {
    CardRecords, PaperText, PaperTwin,        ListText,       ListCache,      Csv,
    PhotoCd,     FontTable, CataloguePackage, ThumbnailCache, CatalogueIndex, PaperPositions,
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    StartApplication(argc, argv);
    g_dir = ScratchDir("quorvi-fuzz");
    // Both folders are made first, since opening a file for writing does not create the folder it
    // lies in.
    QDir().mkpath(g_dir->filePath(QStringLiteral("program")));
    QDir().mkpath(g_dir->filePath(QStringLiteral("user")));
    CProgramFolder::SetProgramDir(g_dir->filePath(QStringLiteral("program")));
    CProgramFolder::SetUserDir(g_dir->filePath(QStringLiteral("user")));
    // The text the twin of mode 2 belongs to.
    QFile text(Program(QStringLiteral("QUORVI3.VLI")));
    if (text.open(QIODevice::WriteOnly))
        text.write("ID = 5.0\r\nEND\r\n");
    // Closed by hand because WriteSeedsIfAsked may call std::exit, which does not run the
    // destructors of local variables.
    text.close();
    g_readers.Force("QUORVI_READER");
    // Comes last because WriteSeeds needs the scratch folder and both program folders in place.
    WriteSeedsIfAsked("QUORVI_READER_SEEDS", WriteSeeds);
    return 0;
}

// An input of one byte reaches its reader with size 0, which is why readers that take control
// bytes test the size again.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return g_readers.Run(data, size);
}
