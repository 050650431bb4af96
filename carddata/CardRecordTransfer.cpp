/*
 * Moves person records between CSV text and CPersonDataList, and keeps an import's column
 * assignment in a preset file. On import, bytes are cut into lines, lines are joined into records
 * while a quote is open, and records are split into columns, which FillFromColumns trims,
 * shortens, labels and stores. Two constant tables number the same fields differently: positions
 * give the export order, import ids index the assignment and the loss lists. What a record could
 * not keep is gathered in RecordLoss and worded for the user afterwards.
 */
#include "CardRecordTransfer.h"

#include "KindLabels.h"
#include "graphics/CsvLine.h"
#include "graphics/SjisString.h"
#include "platform/CAtomicFile.h"
#include "platform/Cp932.h"
#include "platform/RegularFile.h"
#include "platform/UnencodableNotice.h"

#include <QFile>
#include <algorithm>
#include <cstdlib>

const char* const kPresetFileName = "ZKQXCSVD.DEF";
const char* const kPresetName = "名刺割り付け001";

namespace {

constexpr int kNames = CPersonDataList::kNames;
constexpr int kExtra = CPersonDataList::kExtra;
constexpr int kPersonal = CPersonDataList::kPersonal;
constexpr int kCompany = CPersonDataList::kCompany;

// The index in this list is the field position: 2+2+1+8+8+13+13 = 47 entries. Position 13 starts
// the English personal fields and 21 the Japanese company fields, two blocks that stand the other
// way round in the import table.
const std::vector<CardField>& Positions()
{
    static const std::vector<CardField> positions = [] {
        std::vector<CardField> out;
        auto add = [&](int category, int language, int count) {
            for (int i = 0; i < count; ++i)
                out.push_back({category, language, i});
        };
        add(kNames, 0, 2);
        add(kNames, 1, 2);
        add(kExtra, 0, 1);
        add(kPersonal, 0, 8);
        add(kPersonal, 1, 8);
        add(kCompany, 0, 13);
        add(kCompany, 1, 13);
        return out;
    }();
    return positions;
}

// One importable field; label is a UTF-8 literal that ImportFieldLabel converts to CP932.
struct ImportEntry {
    const char* label;
    CardField field;
};

// An entry's index is its import id. Presets store their columns in id order, so moving or
// inserting an entry changes what saved presets mean. Labels are no key: "TEL(個人)" stands at id 8
// and again at id 29.
const std::vector<ImportEntry>& ImportTable()
{
    static const std::vector<ImportEntry> table = [] {
        std::vector<ImportEntry> out = {
            {"名前", {kNames, 0, 0}},     {"フリガナ", {kNames, 0, 1}}, {"NAME", {kNames, 1, 0}},
            {"NICKNAME", {kNames, 1, 1}}, {"イメージ", {kExtra, 0, 0}},
        };
        const char* personalJa[] = {"郵便番号(個人)", "住所1(個人)",       "住所2(個人)",
                                    "TEL(個人)",      "携帯電話(個人)",    "FAX(個人)",
                                    "e-メール(個人)", "ホームページ(個人)"};
        for (int i = 0; i < 8; ++i)
            out.push_back({personalJa[i], {kPersonal, 0, i}});
        const char* companyJa[] = {
            "会社名1",        "会社名2",        "部署名1",           "部署名2",   "役職",
            "郵便番号(会社)", "住所1(会社)",    "住所2(会社)",       "TEL(会社)", "携帯電話(会社)",
            "FAX(会社)",      "e-メール(会社)", "ホームページ(会社)"};
        for (int i = 0; i < 13; ++i)
            out.push_back({companyJa[i], {kCompany, 0, i}});
        const char* personalEn[] = {"ZIP(個人)",    "ADDRESS1(個人)", "ADDRESS2(個人)",
                                    "TEL(個人)",    "MOBILE(個人)",   "FAX(個人)",
                                    "E-MAIL(個人)", "HOME PAGE(個人)"};
        for (int i = 0; i < 8; ++i)
            out.push_back({personalEn[i], {kPersonal, 1, i}});
        const char* companyEn[] = {
            "COMPANY NAME1", "COMPANY NAME2",  "SECTION1",       "SECTION2",  "POSITION",
            "ZIP(会社)",     "ADDRESS1(会社)", "ADDRESS2(会社)", "TEL(会社)", "MOBILE(会社)",
            "FAX(会社)",     "E-MAIL(会社)",   "HOME PAGE(会社)"};
        for (int i = 0; i < 13; ++i)
            out.push_back({companyEn[i], {kCompany, 1, i}});
        return out;
    }();
    return table;
}

// Takes plain char, which may be negative for CP932 bytes from 0x80 up; std::isspace is undefined
// for such values. CP932 trail bytes start at 0x40, so none of them is mistaken for a blank.
bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// Valid UTF-8 that holds at least one multi-byte sequence.
bool LooksLikeUtf8(const std::string& s)
{
    bool multi = false;
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        int len = 0;
        // Bytes 0x80 to 0xC1 and those from 0xF5 up cannot start a UTF-8 character, so the first
        // one met in that place settles the answer.
        if (b < 0x80)
            len = 1;
        else if (b >= 0xC2 && b <= 0xDF)
            len = 2;
        else if (b >= 0xE0 && b <= 0xEF)
            len = 3;
        else if (b >= 0xF0 && b <= 0xF4)
            len = 4;
        else
            return false;
        // A sequence cut off by the end of the text is invalid; the test also keeps the loop below
        // inside the string.
        if (i + std::size_t(len) > s.size())
            return false;
        for (int k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(s[i + std::size_t(k)]) & 0xC0) != 0x80)
                return false;
        if (len > 1)
            multi = true;
        i += std::size_t(len);
    }
    return multi;
}

// Quote state after scanning text from the given state: a quote opens only at a field start.
bool QuoteOpenAfter(const std::string& text, char separator, bool open, bool fieldStart)
{
    // With ',' as separator, the text a,"b""c opens at the quote after the comma, passes the
    // doubled quote as content and returns true. The text a"b returns false, as its quote is not
    // at a field start.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (open) {
            if (c == '"') {
                if (i + 1 < text.size() && text[i + 1] == '"')
                    ++i;
                else
                    open = false;
            }
            fieldStart = false;
        } else if (c == '"' && fieldStart) {
            open = true;
            fieldStart = false;
        } else {
            fieldStart = c == separator;
        }
    }
    return open;
}

} // namespace

const CardField& FieldPosition(int position)
{
    // Index -1 makes FieldOf return null, so a position out of range reads as no field at all.
    static const CardField none{kNames, 0, -1};
    const auto& p = Positions();
    return position >= 0 && position < int(p.size()) ? p[std::size_t(position)] : none;
}

const CardField& ImportField(int id)
{
    static const CardField none{kNames, 0, -1};
    const auto& t = ImportTable();
    return id >= 0 && id < int(t.size()) ? t[std::size_t(id)].field : none;
}

std::string FieldPositionLabel(int position)
{
    const CardField& f = FieldPosition(position);
    const auto* labels = CPersonDataList::GetFieldLabel(f.category, f.language, nullptr);
    if (!labels || f.index < 0 || f.index >= int(labels->size()))
        return std::string();
    return (*labels)[std::size_t(f.index)];
}

std::string ImportFieldLabel(int id)
{
    const auto& t = ImportTable();
    return id >= 0 && id < int(t.size()) ? cp932::FromUtf8(t[std::size_t(id)].label)
                                         : std::string();
}

// The result points into record. Any language other than 0 counts as 1, and kExtra ignores the
// language. The values of kPersonal and kCompany serve directly as the first index of fields, so
// they must stay valid there.
std::string* FieldOf(CPersonRecord& record, const CardField& f)
{
    const int lang = f.language ? 1 : 0;
    if (f.index < 0)
        return nullptr;
    switch (f.category) {
    case kNames: return f.index < 2 ? &record.names[lang][f.index] : nullptr;
    case kExtra: return f.index < CPersonRecord::kExtras ? &record.extra[f.index] : nullptr;
    case kPersonal:
    case kCompany:
        return f.index < CPersonRecord::kFields ? &record.fields[f.category][lang][f.index]
                                                : nullptr;
    default: return nullptr;
    }
}

const std::string* FieldOf(const CPersonRecord& record, const CardField& f)
{
    // The cast only reuses the lookup above; nothing is written, and the result is const again.
    return FieldOf(const_cast<CPersonRecord&>(record), f);
}

// Both blocks end in the same run of fields, beginning with TEL: personal index 3 and company
// index 8 both give kind 0. Earlier fields come out negative, as company index 4 does with 4 - 8,
// and return -1.
int KindOfField(const CardField& f)
{
    int first = -1;
    if (f.category == kPersonal)
        first = 3;
    else if (f.category == kCompany)
        first = 8;
    else
        return -1;
    const int kind = f.index - first;
    return kind >= 0 && kind < kKindCount ? kind : -1;
}

// ---- Reading ------------------------------------------------------------------------------------

CsvReadResult ReadCsvFile(const QString& path, CsvSource& out)
{
    QFile file(path);
    if (OpenRegularFile(file) != 0)
        return CsvReadResult::CannotOpen;
    if (file.size() > kMaxImportFileBytes)
        return CsvReadResult::TooLarge;
    // Asking for one byte more than the limit catches a file that grew after the size test above.
    const QByteArray bytes = file.read(kMaxImportFileBytes + 1);
    if (bytes.size() > kMaxImportFileBytes)
        return CsvReadResult::TooLarge;
    if (file.error() != QFileDevice::NoError)
        return CsvReadResult::CannotOpen;
    return ParseCsvBytes(bytes.toStdString(), out);
}

// out is reset first and filled as records are found. After Damaged or TooLarge it may still hold
// the records read before the failure, so use it only on Ok.
CsvReadResult ParseCsvBytes(std::string bytes, CsvSource& out)
{
    out = CsvSource();
    if (bytes.size() > std::size_t(kMaxImportFileBytes))
        return CsvReadResult::TooLarge;
    // Text ends at a Ctrl-Z; a NUL byte means this is no text file.
    if (auto eof = bytes.find('\x1A'); eof != std::string::npos)
        bytes.resize(eof);
    if (bytes.find('\0') != std::string::npos)
        return CsvReadResult::Damaged;
    // UTF-8: a byte-order mark, or valid UTF-8 with multi-byte characters (Japanese CP932 text
    // is practically never valid UTF-8). Pure ASCII reads the same either way.
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        // Left in place, the mark would become part of the first column.
        bytes.erase(0, 3);
        out.utf8 = true;
    } else {
        out.utf8 = LooksLikeUtf8(bytes);
    }
    // UTF-8 is converted record by record (quotes, separators and line ends are the same bytes
    // in both), and each record is kept as the file gives it as well.

    std::vector<std::string> lines;
    // Both \r\n and \n end a line, while a \r elsewhere stays in the text. A line end at the very
    // end adds no empty line.
    for (std::size_t pos = 0; pos < bytes.size();) {
        std::size_t end = bytes.find('\n', pos);
        if (end == std::string::npos)
            end = bytes.size();
        std::string line = bytes.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        pos = end + 1;
    }
    // The separator is judged from up to ten raw lines, before any are joined, because joining
    // needs it to know where a field starts.
    std::vector<std::string> firstTen(
        lines.begin(), lines.begin() + std::ptrdiff_t(std::min<std::size_t>(10, lines.size())));
    out.separator = DetectFieldSeparator(firstTen)[0];

    // Records: lines joined while a quoted field is open. A record may run over at most
    // kMaxRecordLines lines, so that a stray quote cannot swallow the rest of the file.
    constexpr int kMaxRecordLines = 50;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string record = lines[i];
        bool open = QuoteOpenAfter(record, out.separator, false, true);
        int joined = 1;
        while (open && i + 1 < lines.size()) {
            // joined counts the first line too, so a record of 50 lines passes and a 51st gives
            // Damaged.
            if (++joined > kMaxRecordLines)
                return CsvReadResult::Damaged;
            ++i;
            // Puts back the break that the line splitting removed, as \r\n whichever form the file
            // had.
            record += "\r\n";
            // The continuation starts inside the open field.
            open = QuoteOpenAfter(lines[i], out.separator, true, false);
            record += lines[i];
        }
        if (open)
            return CsvReadResult::Damaged;
        // Blank lines are no people.
        bool blank = true;
        // Separators count as blank here, so a line such as ,,, is skipped and takes no record
        // number.
        for (char c : record)
            if (!IsSpace(c) && c != out.separator)
                blank = false;
        if (blank)
            continue;
        if (int(out.records.size()) >= kMaxImportRecords)
            return CsvReadResult::TooLarge;
        // For UTF-8 both lists grow together and share one index; otherwise utf8Records stays
        // empty, which is how FillRecordFromSource tells the cases apart. The move has to follow
        // the conversion, which still reads record.
        if (out.utf8) {
            out.records.push_back(cp932::FromUtf8(record));
            out.utf8Records.push_back(std::move(record));
        } else {
            out.records.push_back(std::move(record));
        }
    }
    return out.records.empty() ? CsvReadResult::Empty : CsvReadResult::Ok;
}

namespace {

// The fields of a record; pairs: the record is CP932 and its two-byte characters are taken
// whole, else it is split byte by byte (UTF-8, whose bytes of a character are never a quote or
// a separator).
int SplitFields(std::vector<std::string>& fields, const std::string& record, char separator,
                bool pairs)
{
    // A CP932 trail byte can equal an ASCII character from 0x40 up, such as '|'. Stepping by whole
    // characters keeps it from being taken for a separator.
    const auto charLength = [&](std::size_t pos) {
        return pairs ? cp932::CharLength(record, pos) : std::size_t(1);
    };
    fields.clear();
    std::size_t pos = 0;
    const std::size_t n = record.size();
    while (pos < n) {
        std::string field;
        if (record[pos] == '"') {
            ++pos;
            while (pos < n) {
                if (record[pos] == '"') {
                    if (pos + 1 < n && record[pos + 1] == '"') {
                        field.push_back('"');
                        pos += 2;
                        continue;
                    }
                    ++pos;
                    break;
                }
                const std::size_t len = charLength(pos);
                field.append(record, pos, len);
                pos += len;
            }
        }
        // Reads an unquoted field, and also any text after a closing quote, which joins the same
        // field: "x""y"z,,w gives x"yz, an empty field and w.
        while (pos < n && record[pos] != separator) {
            const std::size_t len = charLength(pos);
            field.append(record, pos, len);
            pos += len;
        }
        fields.push_back(std::move(field));
        // A separator at the very end adds no empty field, so a, yields one column.
        // FillFromColumns passes over missing columns, which leaves their fields cleared.
        if (pos < n && record[pos] == separator)
            ++pos;
        else
            break;
    }
    return int(fields.size());
}

// The name a record is told by: 名前, else NAME.
const std::string& NameOf(const CPersonRecord& record)
{
    return record.names[0][0].empty() ? record.names[1][0] : record.names[0][0];
}

// The import field that fills a field position (-1 none).
int ImportIdOf(const CardField& f)
{
    // Needed because positions and ids part ways from 13 to 33: position 21, the first Japanese
    // company field, is id 13.
    for (int id = 0; id < kCardFieldCount; ++id) {
        const CardField& i = ImportField(id);
        if (i.category == f.category && i.language == f.language && i.index == f.index)
            return id;
    }
    return -1;
}

// Fills record from the CP932 columns of a line. lost, when given, holds per column the
// characters its conversion could not keep; loss receives what the record could not keep.
void FillFromColumns(CPersonRecord& record, const std::vector<std::string>& columns,
                     const std::vector<std::vector<cp932::Unkept>>* lost,
                     const FieldAssignment& assign, RecordLoss* loss)
{
    // Ids without a column are skipped below, so clearing first keeps values of the record's
    // earlier use from staying in them.
    record.Clear();
    for (int id = 0; id < kCardFieldCount; ++id) {
        const int column = assign[std::size_t(id)];
        if (column < 0 || column >= int(columns.size()))
            continue;
        // A column assigned twice feeds only the lowest id.
        bool earlier = false;
        // With ids 0 and 5 both set to column 2, id 0 gets the text and id 5 stays empty.
        for (int k = 0; k < id && !earlier; ++k)
            earlier = assign[std::size_t(k)] == column;
        if (earlier)
            continue;
        std::string text = columns[std::size_t(column)];
        // Trailing blanks go before the length check, so padding alone does not make a field count
        // as shortened. Leading blanks are kept.
        while (!text.empty() && IsSpace(text.back()))
            text.pop_back();
        const bool cut = SjisTruncate(text, kMaxFieldBytes);
        std::string* target = FieldOf(record, ImportField(id));
        if (loss && target) {
            QStringList characters;
            // Offsets refer to the converted column, so characters that were trimmed or cut off
            // its end are not reported. Each character is listed once per field.
            if (lost)
                for (const cp932::Unkept& u : (*lost)[std::size_t(column)])
                    if (u.offset < text.size() && !characters.contains(u.character))
                        characters << u.character;
            if (!characters.isEmpty())
                loss->unencodable.emplace_back(id, characters);
            if (cut)
                loss->shortened.push_back(id);
        }
        if (target)
            *target = std::move(text);
    }
    // Default kind labels, unless the value already starts with one of its list.
    for (int p = 0; p < kCardFieldCount; ++p) {
        const CardField& f = FieldPosition(p);
        const int kind = KindOfField(f);
        std::string* value = FieldOf(record, f);
        if (kind < 0 || !value || value->empty())
            continue;
        const auto& labels = GetKindLabels(kind, f.language);
        bool labelled = false;
        // The last entry of the list takes no part in this comparison.
        for (std::size_t i = 0; i + 1 < labels.size() && !labelled; ++i)
            labelled = value->compare(0, labels[i].size(), labels[i]) == 0;
        if (!labelled && !labels.empty()) {
            *value = labels.front() + *value;
            // The added label can push the value over the limit, so it is cut again. shortened
            // holds import ids, hence the conversion from the position, and an id listed by the
            // first cut is not added twice.
            const int id = ImportIdOf(f);
            if (SjisTruncate(*value, kMaxFieldBytes) && loss && id >= 0 &&
                std::find(loss->shortened.begin(), loss->shortened.end(), id) ==
                    loss->shortened.end())
                loss->shortened.push_back(id);
        }
    }
    // Taken last, so the name is the one stored in the record after trimming and cutting.
    if (loss)
        loss->name = NameOf(record);
}

} // namespace

int SplitCsvRecord(std::vector<std::string>& fields, const std::string& record, char separator)
{
    return SplitFields(fields, record, separator, true);
}

// line must be CP932. Values are shortened as in the other import path, but nothing is reported.
void FillRecordFromLine(CPersonRecord& record, const std::string& line, char separator,
                        const FieldAssignment& assign)
{
    std::vector<std::string> columns;
    SplitFields(columns, line, separator, true);
    FillFromColumns(record, columns, nullptr, assign, nullptr);
}

// An index past the end just clears the record, and a source without UTF-8 copies is split as
// CP932. Otherwise the raw UTF-8 is split first and converted column by column, which ties each
// lost character to its column.
void FillRecordFromSource(CPersonRecord& record, const CsvSource& source, std::size_t index,
                          const FieldAssignment& assign, RecordLoss* loss)
{
    // Reset here, so the caller may reuse one RecordLoss. record counts the records kept from 0,
    // without blank lines.
    if (loss) {
        *loss = RecordLoss();
        loss->record = int(index);
    }
    std::vector<std::string> columns;
    if (index >= source.records.size()) {
        FillFromColumns(record, columns, nullptr, assign, loss);
        return;
    }
    if (index >= source.utf8Records.size()) {
        SplitFields(columns, source.records[index], source.separator, true);
        FillFromColumns(record, columns, nullptr, assign, loss);
        return;
    }
    // A UTF-8 record: the columns imported are converted one by one, keeping what each loses.
    std::vector<std::string> utf8;
    SplitFields(utf8, source.utf8Records[index], source.separator, false);
    std::vector<std::vector<cp932::Unkept>> lost(utf8.size());
    columns.resize(utf8.size());
    // The empty test spares a column assigned to two ids a second conversion. Unassigned columns
    // stay empty, so their characters never show up as losses.
    for (int column : assign)
        if (column >= 0 && column < int(utf8.size()) && columns[std::size_t(column)].empty())
            columns[std::size_t(column)] = cp932::FromQString(
                QString::fromUtf8(utf8[std::size_t(column)]), &lost[std::size_t(column)]);
    FillFromColumns(record, columns, &lost, assign, loss);
}

// ---- What an import could not keep --------------------------------------------------------------

namespace {

constexpr int kNamedRecords = 3; // records named in the message
constexpr int kNamedFields = 3;  // fields named per record
constexpr int kShownNameLength = 20;

QString RecordTitle(const RecordLoss& loss)
{
    QString name = cp932::ToQString(loss.name);
    if (name.size() > kShownNameLength)
        name = name.left(kShownNameLength) + QStringLiteral("…");
    // A quoted name may hold line breaks, which would tear the record's line in the message apart.
    name.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QString number = QStringLiteral("%1件目").arg(loss.record + 1);
    // Both values go in with one arg call, so a name containing "%1" is not taken for a
    // placeholder.
    return name.isEmpty() ? number : QStringLiteral("%1（%2）").arg(number, name);
}

QString FieldTitle(int id)
{
    return cp932::ToQString(ImportFieldLabel(id));
}

// "n件のレコードのm項目", then the first few records, each with the first few fields that
// describe gives; then how many more records.
template <class Fields, class Describe>
QString Part(const std::vector<RecordLoss>& losses, Fields fields, Describe describe,
             QString& counts)
{
    int records = 0, total = 0;
    QString lines;
    for (const RecordLoss& loss : losses) {
        const auto& list = fields(loss);
        if (list.empty())
            continue;
        // Counting goes on after the named records are used up, so the totals cover all losses:
        // five records with two fields each give "5件のレコードの10項目", three lines and "ほか2件".
        ++records;
        total += int(list.size());
        if (records > kNamedRecords)
            continue;
        QStringList named;
        for (std::size_t i = 0; i < list.size() && int(i) < kNamedFields; ++i)
            named << describe(list[i]);
        QString line =
            QStringLiteral("　%1：%2").arg(RecordTitle(loss), named.join(QStringLiteral("、")));
        if (int(list.size()) > kNamedFields)
            line += QStringLiteral(" ほか%1項目").arg(int(list.size()) - kNamedFields);
        lines += line + QLatin1Char('\n');
    }
    if (records > kNamedRecords)
        lines += QStringLiteral("　ほか%1件\n").arg(records - kNamedRecords);
    // counts is set even when nothing was found, so callers go by the returned text, which is
    // empty then.
    counts = QStringLiteral("%1件のレコードの%2項目").arg(records).arg(total);
    return lines;
}

// The fields cut to kMaxFieldBytes, record by record.
QString ShortenedPart(const std::vector<RecordLoss>& losses, QString& counts)
{
    return Part(
        losses, [](const RecordLoss& l) -> const auto& { return l.shortened; },
        [](int id) { return FieldTitle(id); }, counts);
}

QString FieldLimit()
{
    return QStringLiteral("1項目%1バイト").arg(kMaxFieldBytes);
}

// What a finished import or export (done: what it did with the records) says of the fields it
// cut; empty when it cut none.
QString ShortenedText(const std::vector<RecordLoss>& losses, const QString& done)
{
    QString counts;
    const QString shortened = ShortenedPart(losses, counts);
    if (shortened.isEmpty())
        return QString();
    // Each line from Part ends in a line feed; chopped(1) takes off the last one so the message
    // has no empty line at its end.
    return QStringLiteral("%1は長すぎたため、%2までに切り詰めて%3。\n")
               .arg(counts, FieldLimit(), done) +
        shortened.chopped(1);
}

} // namespace

// Tells whether ImportLossText will give a question to be answered or a plain report.
bool HasUnencodable(const std::vector<RecordLoss>& losses)
{
    return std::any_of(losses.begin(), losses.end(),
                       [](const RecordLoss& l) { return !l.unencodable.empty(); });
}

// The wording depends on the losses. With unencodable characters the text asks whether to go on,
// in the future tense, so it has to be shown before the import is carried out. With shortened
// fields alone it reports a finished import, and without losses it is empty.
QString ImportLossText(const std::vector<RecordLoss>& losses)
{
    QString unencodableCounts, shortenedCounts;
    const QString unencodable = Part(
        losses, [](const RecordLoss& l) -> const auto& { return l.unencodable; },
        [](const std::pair<int, QStringList>& f) {
            return FieldTitle(f.first) + UnencodableList(f.second);
        },
        unencodableCounts);
    const QString shortened = ShortenedPart(losses, shortenedCounts);
    if (!unencodable.isEmpty()) {
        QString text = QStringLiteral("読み込むデータの%1に、シフトJISにないため保存できない文字が"
                                      "あります。これらの文字は「?」に置き換わります。\n")
                           .arg(unencodableCounts) +
            unencodable;
        if (!shortened.isEmpty())
            text += QStringLiteral("また、%1は長すぎるため、%2までに切り詰められます。\n")
                        .arg(shortenedCounts, FieldLimit()) +
                shortened;
        return text +
            QStringLiteral("このまま読み込みますか？\n（「いいえ」を選ぶと読み込みません。"
                           "ファイルの文字を変えてから読み込み直してください。）");
    }
    return ShortenedText(losses, QStringLiteral("読み込みました"));
}

QString ExportLossText(const std::vector<RecordLoss>& losses)
{
    return ShortenedText(losses, QStringLiteral("保存しました"));
}

// ---- Writing ------------------------------------------------------------------------------------

bool BuildExportText(const CPersonDataList& list, std::string& out,
                     std::vector<RecordLoss>* shortened)
{
    out.clear();
    if (shortened)
        shortened->clear();
    // The first pass finds the span of positions that hold text in any record. Starting past both
    // ends lets the first hit set both limits. With text only at positions 2 and 5, each record
    // gets the four columns 2 to 5, empty ones included.
    int first = kCardFieldCount, last = -1;
    for (int r = 0; r < list.GetCount(); ++r) {
        const CPersonRecord* record = list.GetRecord(r);
        for (int p = 0; p < kCardFieldCount; ++p) {
            const std::string* s = FieldOf(*record, FieldPosition(p));
            if (s && !s->empty()) {
                first = std::min(first, p);
                last = std::max(last, p);
            }
        }
    }
    // No records, or records without any text: out stays empty.
    if (last < 0)
        return false;
    for (int r = 0; r < list.GetCount(); ++r) {
        const CPersonRecord* record = list.GetRecord(r);
        RecordLoss loss;
        for (int p = first; p <= last; ++p) {
            if (p > first)
                out += ',';
            const std::string* s = FieldOf(*record, FieldPosition(p));
            std::string text = s ? *s : std::string();
            // Cutting comes before quoting, so the limit applies to the field's own bytes and not
            // to added quotes. The import id is stored because the message looks its labels up by
            // id.
            if (SjisTruncate(text, kMaxFieldBytes))
                loss.shortened.push_back(ImportIdOf(FieldPosition(p)));
            // These characters all lie below 0x40 and so cannot be the second byte of a CP932
            // character; a plain byte search is enough.
            const bool quote = text.find_first_of("\",\r\n") != std::string::npos;
            if (!quote) {
                out += text;
                continue;
            }
            out += '"';
            // The value a"b is written as "a""b", which SplitFields reads back as a"b.
            for (char c : text) {
                if (c == '"')
                    out += '"';
                out += c;
            }
            out += '"';
        }
        // A record without text still gets its line of separators; ParseCsvBytes drops such a line
        // as blank when the file is read again.
        out += "\r\n";
        if (shortened && !loss.Empty()) {
            loss.record = r;
            loss.name = NameOf(*record);
            shortened->push_back(std::move(loss));
        }
    }
    return true;
}

// ---- Presets ------------------------------------------------------------------------------------

namespace {

// The lines of the preset file without comments and empty lines; false when it cannot be read
// (a missing file is read as no lines when missingIsEmpty).
bool ReadPresetLines(const QString& path, std::vector<std::string>& lines, bool missingIsEmpty)
{
    lines.clear();
    QFile file(path);
    // Loading takes a missing file as a failure, saving as an empty preset list.
    if (!file.exists())
        return missingIsEmpty;
    if (OpenRegularFile(file) != 0)
        return false;
    const QByteArray data = file.read(1024 * 1024);
    std::string all = data.toStdString();
    for (std::size_t pos = 0; pos < all.size();) {
        std::size_t end = all.find('\n', pos);
        if (end == std::string::npos)
            end = all.size();
        std::string line = all.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Only a ';' in the first column marks a comment.
        if (!line.empty() && line[0] != ';')
            lines.push_back(std::move(line));
        pos = end + 1;
    }
    return true;
}

} // namespace

// Returns 1 when a preset was read, 0 when the file holds none and -1 when it cannot be read;
// assign changes only with 1. The first preset line is used whatever its name.
int LoadAssignPreset(const QString& path, FieldAssignment& assign)
{
    std::vector<std::string> lines;
    if (path.isEmpty() || !ReadPresetLines(path, lines, false))
        return -1;
    if (lines.empty())
        return 0;
    // A line with fewer values than ids leaves the remaining ids unassigned.
    assign.fill(-1);
    const std::string& line = lines.front();
    // The name before the first comma is passed over. The line x,3,-1,0 gives id 0 column 3, id 1
    // no column and id 2 column 0.
    std::size_t pos = line.find(',');
    for (int id = 0; id < kCardFieldCount && pos != std::string::npos; ++id) {
        const std::size_t next = line.find(',', pos + 1);
        const std::string value =
            line.substr(pos + 1, next == std::string::npos ? std::string::npos : next - pos - 1);
        const long v = std::strtol(value.c_str(), nullptr, 10);
        // The cap keeps the value within int however wide long is. A column the record does not
        // have is passed over when records are filled.
        assign[std::size_t(id)] = v < 0 ? -1 : int(std::min<long>(v, 0x7FFF));
        pos = next;
    }
    return 1;
}

// With no column assigned it returns false and leaves error alone; error is set only when writing
// fails.
bool SaveAssignPreset(const QString& path, const FieldAssignment& assign, QString* error)
{
    bool any = false;
    for (int a : assign)
        any = any || a >= 0;
    if (!any)
        return false;
    std::vector<std::string> lines;
    ReadPresetLines(path, lines, true);
    // The file's lines are compared and written as CP932 bytes, so the UTF-8 literal has to be
    // converted first.
    const std::string name = cp932::FromUtf8(kPresetName);
    std::string line = name;
    for (int a : assign)
        line += "," + std::to_string(a);
    // The first line of this name is replaced where it stands, so other presets keep their order;
    // if there is none, the new line goes last.
    bool replaced = false;
    for (std::string& l : lines)
        if (!replaced && l.substr(0, l.find(',')) == name) {
            l = line;
            replaced = true;
        }
    if (!replaced)
        lines.push_back(line);
    std::string text;
    for (const std::string& l : lines)
        text += l + "\r\n";
    CAtomicFile file(path);
    // Each step runs only if the one before succeeded, so the error text below belongs to the
    // first step that failed.
    if (file.Open() && file.Write(text.data(), qint64(text.size())) && file.Commit())
        return true;
    if (error)
        *error = file.ErrorString();
    return false;
}
