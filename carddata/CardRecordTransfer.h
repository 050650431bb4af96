// Moving card records in and out of text files: the 47 field positions of the record views,
// the 47 import fields, reading comma- or tab-separated files (CP932 or UTF-8), filling records
// from their lines, writing the records as CSV, and the field-assignment presets.
#pragma once

#include "model/CPersonDataList.h"
#include "model/CPersonRecord.h"

#include <QString>
#include <QStringList>
#include <array>
#include <string>
#include <vector>

// A record field: category (CPersonDataList::Category), language and stored index.
struct CardField {
    int category;
    int language;
    int index;
};

constexpr int kCardFieldCount = 47;
using FieldAssignment = std::array<int, kCardFieldCount>; // column per import field, -1 none

// Longest field text, in bytes, that export writes and import keeps.
constexpr std::size_t kMaxFieldBytes = 255;
// Larger files are refused (the whole file is read into memory).
constexpr qint64 kMaxImportFileBytes = 32 * 1024 * 1024;
constexpr int kMaxImportRecords = 100000;

// Position 0..46 in the order of the record views and the export columns.
const CardField& FieldPosition(int position);
// Import field id 0..46.
const CardField& ImportField(int id);
// The label of a field position (the store's field label) and of an import field (CP932).
std::string FieldPositionLabel(int position);
std::string ImportFieldLabel(int id);
// The string of a field in record; null for a field the record does not have.
std::string* FieldOf(CPersonRecord& record, const CardField& field);
const std::string* FieldOf(const CPersonRecord& record, const CardField& field);
// The kind (EKindField) of a field, -1 for a field without kind labels.
int KindOfField(const CardField& field);

// The lines of an import file. Lines are CP932 records: a quoted field may run over line
// breaks, which are then kept inside the record as CR LF.
struct CsvSource {
    std::vector<std::string> records;
    char separator = ',';
    bool utf8 = false; // the file was UTF-8 and has been converted
    // A UTF-8 file: each record as the file gives it, so that an import can tell which of its
    // characters the records cannot keep. Empty for a CP932 file.
    std::vector<std::string> utf8Records;
};
enum class CsvReadResult { Ok, CannotOpen, TooLarge, Damaged, Empty };
CsvReadResult ReadCsvFile(const QString& path, CsvSource& out);
// As ReadCsvFile, from the bytes of a file.
CsvReadResult ParseCsvBytes(std::string bytes, CsvSource& out);

// The fields of one record, quoted fields as CsvSplitLine reads them but keeping line breaks
// inside quotes. Answers the number of fields.
int SplitCsvRecord(std::vector<std::string>& fields, const std::string& record, char separator);

// Fills record (emptied first) from line: column i goes to the lowest import id assigned i;
// trailing white space is removed; texts are cut to kMaxFieldBytes; then every kind field
// without a label gets the first label of its list.
void FillRecordFromLine(CPersonRecord& record, const std::string& line, char separator,
                        const FieldAssignment& assign);

// What an import or an export could not keep of one record, by import field id: characters that
// CP932 lacks (stored as '?'; only those in what is kept; an import only) and texts cut to
// kMaxFieldBytes.
struct RecordLoss {
    int record = 0;   // number among the file's records, from 0
    std::string name; // the record's name as stored (CP932): 名前, else NAME
    std::vector<std::pair<int, QStringList>> unencodable;
    std::vector<int> shortened;
    bool Empty() const { return unencodable.empty() && shortened.empty(); }
};

// FillRecordFromLine for record number index of source; loss, when given, receives what the
// record could not keep (the record number and name included).
void FillRecordFromSource(CPersonRecord& record, const CsvSource& source, std::size_t index,
                          const FieldAssignment& assign, RecordLoss* loss = nullptr);

// The import's one word on what it could not keep (losses: the records that lost something),
// with the counts of fields and records and the first few records named. With characters lost
// it is a question, asked before the records are taken (Yes takes them as the text says);
// otherwise it tells, after the import, which fields were shortened. Empty when nothing was lost.
QString ImportLossText(const std::vector<RecordLoss>& losses);
bool HasUnencodable(const std::vector<RecordLoss>& losses);

// The export file: one CSV line per record, columns from the first to the last position used
// in any record, texts cut to kMaxFieldBytes, CR LF line ends. False (and out empty) when no
// record has any text. shortened, when given, receives the records that had texts cut (which
// fields, the record number and name).
bool BuildExportText(const CPersonDataList& list, std::string& out,
                     std::vector<RecordLoss>* shortened = nullptr);
// The export's one word, after the file is written, on the fields it cut: the counts of fields
// and records and the first few records named, as the import tells them. Empty when none.
QString ExportLossText(const std::vector<RecordLoss>& shortened);

// Presets (ZKQXCSVD.DEF). LoadAssignPreset: 1 applied, 0 the file has no preset, -1 the file
// cannot be read. SavePreset: false when nothing is assigned or the file cannot be written (the
// old file is kept then, and error, when given, says why).
extern const char* const kPresetFileName;
extern const char* const kPresetName; // UTF-8
int LoadAssignPreset(const QString& path, FieldAssignment& assign);
bool SaveAssignPreset(const QString& path, const FieldAssignment& assign, QString* error = nullptr);
