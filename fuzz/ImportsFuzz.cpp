// The files a user brings in or the program folder holds, beyond the small data files of
// ReadersFuzz.cpp; the first byte picks the reader:
//   0 card-record import file (CSV or tab text)    5 JPEG picture
//   1 spreadsheet (.xls, freexl in a child)          6 PNG picture
//   2 figure-parts library (Quorvi3.pts)             7 GIF picture
//   3 thumbnail head of a document or design         8 postal index (ZIPCODE.IDX)
//   4 field-assignment presets (ZKQXCSVD.DEF)        9 name-alignment table (NAMEALIGN.DAT)
// Every input must end in a result or a refusal, never in a crash, a hang or an absurd
// allocation; what was read must answer its queries (records filled, parts made, pictures
// read at their corners, dictionary searched).
//
// QUORVI_IMPORT=N fuzzes reader N alone (the first byte is then skipped but not used).
// QUORVI_IMPORT_SEEDS=FOLDER writes seed inputs there (fuzz/corpus/imports was made so) and
// exits.
#include "FuzzSupport.h"

#include "app/CPreviewFileDialog.h"
#include "carddata/CPostalDictionary.h"
#include "carddata/CardRecordTransfer.h"
#include "carddata/NameAlignTable.h"
#include "carddata/XlsConverter.h"
#include "graphics/CDIB.h"
#include "model/CPersonRecord.h"
#include "model/CTxParts.h"
#include "platform/ImageLoaders.h"
#include "platform/MessageBox.h"
#include "sheets/CFigPartsLibrary.h"
#include "tests/carddata/XlsWorkbook.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <quorvi_paths.h>
#include <string>
#include <vector>
#include <zlib.h>

namespace {

using namespace fuzzsupport;

QTemporaryDir* g_dir = nullptr;

QString Scratch(const char* name)
{
    return g_dir->filePath(QString::fromLatin1(name));
}

void FillRecords(const CsvSource& source)
{
    FieldAssignment assign;
    assign.fill(-1);
    for (int id = 0; id < kCardFieldCount; ++id)
        assign[std::size_t(id)] = id % 9;
    std::vector<RecordLoss> losses;
    for (std::size_t i = 0; i < source.records.size(); ++i) {
        const std::string& line = source.records[i];
        CPersonRecord record;
        FillRecordFromLine(record, line, source.separator, assign);
        std::vector<std::string> fields;
        Check(SplitCsvRecord(fields, line, source.separator) == int(fields.size()));
        // As the editor fills it (a UTF-8 file from its own text, column by column): the same
        // record as from the converted line.
        CPersonRecord filled;
        RecordLoss loss;
        FillRecordFromSource(filled, source, i, assign, &loss);
        Check(filled.SameStrings(record));
        if (!loss.Empty())
            losses.push_back(std::move(loss));
    }
    Check(ImportLossText(losses).isEmpty() == losses.empty());
}

void ImportFile(const std::uint8_t* data, std::size_t size)
{
    CsvSource source;
    if (ParseCsvBytes(std::string(reinterpret_cast<const char*>(data), size), source) ==
        CsvReadResult::Ok)
        FillRecords(source);
}

void Spreadsheet(const std::uint8_t* data, std::size_t size)
{
    const QString xls = Scratch("in.xls"), csv = Scratch("out.csv");
    WriteFile(xls, data, size);
    QFile::remove(csv);
    if (!ConvertXlsToCsv(xls, csv))
        return;
    CsvSource source;
    if (ReadCsvFile(csv, source) == CsvReadResult::Ok)
        FillRecords(source);
}

void FigureLibrary(const std::uint8_t* data, std::size_t size)
{
    std::vector<CFigPartsLibrary::Entry> entries;
    if (!CFigPartsLibrary::ReadBytes(
            QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), entries))
        return;
    for (const CFigPartsLibrary::Entry& e : entries) {
        Check(CFigPartsLibrary::IsUsable(e));
        std::unique_ptr<CTxParts> part(CFigPartsLibrary::MakePart(e));
        if (part)
            (void)part->GetPointsBox();
    }
}

void DocumentHead(const std::uint8_t* data, std::size_t size)
{
    const QString path = Scratch("head.3zk");
    WriteFile(path, data, size);
    CDIB dib;
    const int r = CPreviewFileDialog::ReadDocumentPreview(path, dib);
    Check(r == 0 || r == 2);
    if (r == 2)
        TouchEdges(dib);
}

void Presets(const std::uint8_t* data, std::size_t size)
{
    const QString path = Scratch("ZKQXCSVD.DEF");
    WriteFile(path, data, size);
    FieldAssignment assign;
    const int r = LoadAssignPreset(path, assign);
    Check(r >= -1 && r <= 1);
    if (r == 1) {
        for (int a : assign)
            Check(a >= -1 && a <= 0x7FFF);
        if (SaveAssignPreset(path, assign)) {
            FieldAssignment again;
            Check(LoadAssignPreset(path, again) == 1 && again == assign);
        }
    }
}

void Picture(int kind, const std::uint8_t* data, std::size_t size)
{
    const QString path = Scratch("picture");
    WriteFile(path, data, size);
    CGlobalMem block;
    const int r = kind == 0 ? LoadJPEG(path, block)
        : kind == 1         ? LoadPNG(path, block)
                            : LoadGIF(path, block);
    Check(r != LOAD_OK || !block.IsNull());
    if (r != LOAD_OK)
        return;
    CDIB dib;
    Check(dib.SetBits(block) == 0);
    Check(PictureSizeAllowed(dib.GetWidth(), dib.GetHeight()));
    TouchEdges(dib);
}

void PostalIndex(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return;
    const QString folder = Scratch("postal");
    QDir().mkpath(folder);
    // With the first byte odd, the body size and checksum of the header are made to fit an
    // unpacked body, so that changes to the body reach the checks of its structure.
    QByteArray file(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    if ((data[0] & 1) && file.size() >= 16 && !(file[6] & 1)) {
        const auto body = quint32(file.size() - 16);
        const auto crc =
            quint32(crc32(0L, reinterpret_cast<const Bytef*>(file.constData() + 16), uInt(body)));
        for (int i = 0; i < 4; ++i) {
            file[8 + i] = char((body >> (8 * i)) & 0xFF);
            file[12 + i] = char((crc >> (8 * i)) & 0xFF);
        }
    }
    WriteFile(QDir(folder).filePath(QString::fromLatin1(CPostalIndex::kFileName)),
              reinterpret_cast<const std::uint8_t*>(file.constData()), std::size_t(file.size()));
    CPostalDictionary dict;
    PostalDictBlock block;
    if (!dict.Open(folder, block))
        return;
    const CPostalIndex& index = dict.Index();
    std::string code, address;
    for (std::size_t i = 0; i < index.TownCount() && i < 64; ++i) {
        Check(index.GetTown(i, code, address));
        PostalDictBlock byCode;
        CPostalDictionary::InitBlock(byCode);
        index.FindCode(code, byCode);
        PostalDictBlock byAddress;
        CPostalDictionary::InitBlock(byAddress);
        index.FindAddress(address, byAddress);
    }
    Check(!index.GetTown(index.TownCount(), code, address));
    // A key from the input itself.
    const std::string key(reinterpret_cast<const char*>(data), std::min<std::size_t>(size, 16));
    PostalDictBlock keyed;
    CPostalDictionary::InitBlock(keyed);
    index.FindAddress(key, keyed);
    index.FindCode(key, keyed);
    dict.Close(block);
}

void NameAlignment(const std::uint8_t* data, std::size_t size)
{
    const QString path = Scratch("NAMEALIGN.DAT");
    WriteFile(path, data, size);
    CNameAlignTable table;
    if (!table.LoadFile(path))
        return;
    for (int family = 0; family < 6; ++family)
        for (int given = 0; given < 6; ++given)
            if (const NameAlignEntry* e = table.Find(family, given))
                Check(e->familyLength == family && e->givenLength == given);
}

QByteArray Encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

void WriteSeeds(const QString& folder)
{
    QDir().mkpath(folder);
    const QString source = QStringLiteral(QUORVI_SOURCE_DIR);
    WriteSeed(folder, "csv", 0,
              QByteArray("03-1,\"Yamada, Taro\",\"a\"\"b\"\r\n,x,\"line\r\nbreak\"\r\n"));
    WriteSeed(folder, "tab", 0, QByteArray("a\tb\tc\r\nd\t\te\r\n"));
    const std::string book = xlstest::CompoundFileWith(xlstest::WorkbookStream(
        {{QStringLiteral("山田"), QStringLiteral("03-1234"), QStringLiteral("a,b")},
         {QStringLiteral("1234"), QStringLiteral("x\ny")}}));
    WriteSeed(folder, "xls", 1, QByteArray(book.data(), qsizetype(book.size())));
    WriteSeed(folder, "pts", 2, ReadAll(source + QStringLiteral("/data/Quorvi3.pts")));
    // The head of a ready-made design: its thumbnail is all the preview reads.
    const QByteArray design =
        ReadAll(source + QStringLiteral("/data/Template/名刺/個人/縦長/midori.DSF"));
    WriteSeed(folder, "dsf", 3, design.left(4096));
    WriteSeed(folder, "def", 4, QByteArray("; presets\r\n\x96\xbc\x8e\x68,1,2,-1,3\r\nx,4\r\n"));
    QImage image(5, 3, QImage::Format_RGB32);
    image.fill(qRgb(200, 40, 40));
    image.setPixel(1, 1, qRgb(0, 0, 255));
    WriteSeed(folder, "jpg", 5, Encoded(image, "JPG"));
    WriteSeed(folder, "png", 6, Encoded(image, "PNG"));
    // Qt writes no GIF: one white pixel.
    static const char gif[] = "GIF89a\x01\0\x01\0\x80\0\0\xff\xff\xff\0\0\0,\0\0\0\0\x01\0\x01\0\0"
                              "\x02\x02\x44\x01\0;";
    WriteSeed(folder, "gif", 7, QByteArray(gif, sizeof gif - 1));
    const QByteArray postal = ReadAll(source + QStringLiteral("/tests/data/postal/ZIPCODE.IDX"));
    WriteSeed(folder, "idx", 8, QByteArray(1, '\0') + postal);
    WriteSeed(folder, "idx-fitted", 8, QByteArray(1, '\1') + postal);
    WriteSeed(folder, "align", 9,
              ReadAll(source + QStringLiteral("/data/NAMEALIGN.DAT")).left(600));
}

ReaderSwitch g_readers = {
    ImportFile,
    Spreadsheet,
    FigureLibrary,
    DocumentHead,
    Presets,
    [](const std::uint8_t* data, std::size_t size) { Picture(0, data, size); },
    [](const std::uint8_t* data, std::size_t size) { Picture(1, data, size); },
    [](const std::uint8_t* data, std::size_t size) { Picture(2, data, size); },
    PostalIndex,
    NameAlignment,
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    StartApplication(argc, argv);
    g_dir = ScratchDir("quorvi-imports");
    g_readers.Force("QUORVI_IMPORT");
    WriteSeedsIfAsked("QUORVI_IMPORT_SEEDS", WriteSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return g_readers.Run(data, size);
}
