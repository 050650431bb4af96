// Card records in and out of text files: reading CSV and tab text (quotes, commas and line
// breaks inside fields, CP932 and UTF-8), filling records through the field assignment and its
// preset, the export and its round trip, damaged input, and the editor's import and export
// buttons as a user drives them (also on a named pipe): the program's own export read back
// whole, and the folder the file dialogs start in.
#include "NamedPipeWatch.h"
#include "TestFolders.h"
#include "UserClick.h"
#include "carddata/CCsvAssignDialog.h"
#include "carddata/CPersonDataDialog.h"
#include "carddata/CardRecordTransfer.h"
#include "platform/Cp932.h"
#include "platform/DocumentFolder.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <map>

namespace {

std::string S(const char* utf8)
{
    return cp932::FromUtf8(utf8);
}

FieldAssignment Assign(std::initializer_list<std::pair<int, int>> pairs)
{
    FieldAssignment a;
    a.fill(-1);
    for (auto [id, column] : pairs)
        a[std::size_t(id)] = column;
    return a;
}

void WriteFile(const QString& path, const std::string& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes.data(), qint64(bytes.size()));
}

std::string ReadFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "<missing>";
    return f.readAll().toStdString();
}

TEST(CardRecordImport, ReadsRecordsOfEveryForm)
{
    struct Case {
        const char* name;
        std::string bytes;
        char separator;
        bool utf8;
        std::vector<std::vector<std::string>> fields; // per record, CP932
    };
    const Case cases[] = {
        {"commas and quotes",
         S("山田,\"東京都,港区\",\"a\"\"b\"\r\n鈴木,,x\r\n"),
         ',',
         false,
         {{S("山田"), S("東京都,港区"), "a\"b"}, {S("鈴木"), "", "x"}}},
        {"line break inside quotes",
         S("佐藤,\"一行目\r\n二行目\",z\r\n次,1\r\n"),
         ',',
         false,
         {{S("佐藤"), S("一行目\r\n二行目"), "z"}, {S("次"), "1"}}},
        {"tab text", "a\tb,c\td\n\"e\tf\"\tg\n", '\t', false, {{"a", "b,c", "d"}, {"e\tf", "g"}}},
        {"UTF-8 with mark",
         "\xEF\xBB\xBF" + std::string("名前,TEL\n"),
         ',',
         true,
         {{S("名前"), "TEL"}}},
        {"UTF-8 without mark", std::string("山田太郎,03\n"), ',', true, {{S("山田太郎"), "03"}}},
        {"blank lines skipped", "a,b\r\n\r\n , \r\nc\r\n", ',', false, {{"a", "b"}, {"c"}}},
        {"text ends at Ctrl-Z",
         "a\r\n\x1A"
         "b\r\n",
         ',',
         false,
         {{"a"}}},
        {"quote inside a plain field", "ab\"c,d\r\ne\r\n", ',', false, {{"ab\"c", "d"}, {"e"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CsvSource source;
        ASSERT_EQ(ParseCsvBytes(c.bytes, source), CsvReadResult::Ok);
        EXPECT_EQ(source.separator, c.separator);
        EXPECT_EQ(source.utf8, c.utf8);
        ASSERT_EQ(source.records.size(), c.fields.size());
        for (std::size_t r = 0; r < c.fields.size(); ++r) {
            std::vector<std::string> fields;
            SplitCsvRecord(fields, source.records[r], source.separator);
            EXPECT_EQ(fields, c.fields[r]) << "record " << r;
        }
    }
}

TEST(CardRecordImport, RefusesDamagedEmptyAndHugeInput)
{
    CsvSource source;
    EXPECT_EQ(ParseCsvBytes("", source), CsvReadResult::Empty);
    EXPECT_EQ(ParseCsvBytes("\r\n  \r\n", source), CsvReadResult::Empty);
    EXPECT_EQ(ParseCsvBytes(std::string("a,b\0c\r\n", 7), source), CsvReadResult::Damaged);
    // A quote that never closes cannot swallow the rest of the file.
    std::string open = "a,\"never closed\r\n";
    for (int i = 0; i < 100; ++i)
        open += "x,y\r\n";
    EXPECT_EQ(ParseCsvBytes(open, source), CsvReadResult::Damaged);
    EXPECT_EQ(ParseCsvBytes("a,\"closed at the end\r\nz", source), CsvReadResult::Damaged);
    std::string many;
    for (int i = 0; i <= kMaxImportRecords; ++i)
        many += "a\n";
    EXPECT_EQ(ParseCsvBytes(many, source), CsvReadResult::TooLarge);

    ScopedTestFolders folders;
    CsvSource fromFile;
    EXPECT_EQ(ReadCsvFile(folders.Path("none.csv"), fromFile), CsvReadResult::CannotOpen);
    QFile big(folders.Path("big.csv"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    big.resize(kMaxImportFileBytes + 1);
    big.close();
    EXPECT_EQ(ReadCsvFile(folders.Path("big.csv"), fromFile), CsvReadResult::TooLarge);
}

TEST(CardRecordImport, FillsRecordsThroughTheAssignment)
{
    // Column 0 name, 1 company TEL (Japanese), 2 personal e-mail, 3 English mobile, and column 0
    // assigned a second time to NAME, which the lower id wins.
    const FieldAssignment a = Assign({{0, 0}, {2, 0}, {21, 1}, {11, 2}, {30, 3}, {6, 5}});
    CPersonRecord r;
    FillRecordFromLine(r, S("山田  ,03-1234,TEL:06-1,090,,\"住所\r\n二行目\"\t "), ',', a);
    EXPECT_EQ(r.names[0][0], S("山田")) << "trailing white space removed";
    EXPECT_EQ(r.names[1][0], "") << "a column feeds only its lowest id";
    EXPECT_EQ(r.fields[1][0][8], S("TEL:03-1234")) << "default label";
    EXPECT_EQ(r.fields[0][0][6], S("E-mail:TEL:06-1")) << "a label of another kind is no label";
    EXPECT_EQ(r.fields[0][1][4], "MOBILE PHONE:090");
    EXPECT_EQ(r.fields[0][0][1], S("住所\r\n二行目")) << "line break kept";

    // Labels already there are kept as they are, never doubled.
    FillRecordFromLine(r, S("x,TEL:03,携帯:090,Fax:1"), ',',
                       Assign({{0, 0}, {21, 1}, {22, 2}, {23, 3}}));
    EXPECT_EQ(r.fields[1][0][8], S("TEL:03"));
    EXPECT_EQ(r.fields[1][0][9], S("携帯:090"));
    EXPECT_EQ(r.fields[1][0][10], S("Fax:1"));

    // Fields are cut to 255 bytes without splitting a two-byte character; the line's missing
    // columns stay empty.
    std::string longText = "ab";
    for (int i = 0; i < 200; ++i)
        longText += S("表");
    FillRecordFromLine(r, longText, ',', Assign({{0, 0}, {1, 7}}));
    EXPECT_EQ(r.names[0][0].size(), 254u);
    EXPECT_EQ(r.names[0][0].substr(252), S("表"));
    EXPECT_EQ(r.names[0][1], "");
}

TEST(CardRecordImport, PresetsAreReadAndWritten)
{
    ScopedTestFolders folders;
    const QString path = folders.Path("ZKQXCSVD.DEF");
    FieldAssignment a;
    EXPECT_EQ(LoadAssignPreset(path, a), -1) << "no file";
    WriteFile(path, "; comment\r\n\r\n");
    EXPECT_EQ(LoadAssignPreset(path, a), 0) << "no preset line";

    // Fewer than 47 values leave the rest unassigned; a value that is no number gives 0.
    WriteFile(path, S("; made by hand\r\nother,5,x,2\r\n名刺割り付け001,1,2\r\n"));
    ASSERT_EQ(LoadAssignPreset(path, a), 1);
    EXPECT_EQ(a[0], 5);
    EXPECT_EQ(a[1], 0);
    EXPECT_EQ(a[2], 2);
    EXPECT_EQ(a[3], -1);
    EXPECT_EQ(a[46], -1);

    // Saving replaces the named preset, keeps other presets and drops comments.
    FieldAssignment saved;
    saved.fill(-1);
    EXPECT_FALSE(SaveAssignPreset(path, saved)) << "nothing assigned";
    saved[0] = 3;
    saved[46] = 0;
    ASSERT_TRUE(SaveAssignPreset(path, saved));
    std::string expected = S("other,5,x,2\r\n名刺割り付け001,3");
    for (int i = 1; i < 46; ++i)
        expected += ",-1";
    expected += ",0\r\n";
    EXPECT_EQ(ReadFile(path), expected);
}

CPersonDataList EveryFieldStore()
{
    CPersonDataList list;
    for (int n = 0; n < 3; ++n) {
        auto r = std::make_unique<CPersonRecord>();
        for (int p = 0; p < kCardFieldCount; ++p) {
            const CardField& f = FieldPosition(p);
            std::string text = S("値") + std::to_string(n) + "-" + std::to_string(p);
            if (KindOfField(f) >= 0)
                text = GetKindLabels(KindOfField(f), f.language)[1] + text;
            if (p == 6)
                text = S("東京都\r\n港区, \"芝\"");
            *FieldOf(*r, f) = text;
        }
        list.Add(std::move(r));
    }
    list.GetRecord(1)->names[0][1].clear();
    return list;
}

TEST(CardRecordExport, WritesTheUsedRangeAndRoundTrips)
{
    CPersonDataList list;
    std::string text;
    EXPECT_FALSE(BuildExportText(list, text)) << "no records";
    list.Add(std::make_unique<CPersonRecord>());
    EXPECT_FALSE(BuildExportText(list, text)) << "records without text";

    // Only company fields used: the lines start at the first company position in use.
    list.GetRecord(0)->fields[1][0][1] = S("会社,2");
    list.GetRecord(0)->fields[1][0][3] = "x\"y";
    ASSERT_TRUE(BuildExportText(list, text));
    EXPECT_EQ(text, S("\"会社,2\",,\"x\"\"y\"\r\n"));

    // Every field of a store out and back in, with an assignment in export order.
    const CPersonDataList store = EveryFieldStore();
    ASSERT_TRUE(BuildExportText(store, text));
    CsvSource source;
    ASSERT_EQ(ParseCsvBytes(text, source), CsvReadResult::Ok);
    ASSERT_EQ(source.records.size(), 3u);
    FieldAssignment inExportOrder;
    for (int id = 0; id < kCardFieldCount; ++id)
        for (int p = 0; p < kCardFieldCount; ++p) {
            const CardField& a = ImportField(id);
            const CardField& b = FieldPosition(p);
            if (a.category == b.category && a.language == b.language && a.index == b.index)
                inExportOrder[std::size_t(id)] = p;
        }
    for (int r = 0; r < 3; ++r) {
        CPersonRecord back;
        FillRecordFromLine(back, source.records[std::size_t(r)], source.separator, inExportOrder);
        EXPECT_TRUE(back.SameStrings(*store.GetRecord(r))) << "record " << r;
    }
}

// ---- The editor's buttons -------------------------------------------------------------------

// An editor whose file choices and assignment dialog a test scripts.
class ScriptedEditor : public CPersonDataDialog {
public:
    QString importPath, exportPath;
    QString importFolder, exportFolder; // where the dialogs were asked to start
    std::function<int(QDialog&)> onModal;

protected:
    QString ChooseImportFile(const QString& folder) override
    {
        importFolder = folder;
        return importPath;
    }
    QString ChooseExportFile(const QString& folder) override
    {
        exportFolder = folder;
        return exportPath;
    }
    int RunModal(QDialog& d) override { return onModal ? onModal(d) : int(QDialog::Rejected); }
};

class EditorImportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_editor.m_list.Add(std::make_unique<CPersonRecord>());
        m_editor.m_list.GetRecord(0)->names[0][0] = S("既存");
        m_editor.show();
    }
    QPushButton* Button(int id) { return qobject_cast<QPushButton*>(m_editor.Control(id)); }
    // Assigns source row (n-th unassigned column) to target id in a shown assignment dialog.
    static void AssignRow(CCsvAssignDialog& d, int sourceRow, int target)
    {
        qobject_cast<QListWidget*>(d.Control(CCsvAssignDialog::IDC_SOURCE))
            ->setCurrentRow(sourceRow);
        qobject_cast<QListWidget*>(d.Control(CCsvAssignDialog::IDC_TARGET))->setCurrentRow(target);
        qobject_cast<QPushButton*>(d.Control(CCsvAssignDialog::IDC_ASSIGN))->click();
    }
    std::vector<std::string> Names()
    {
        std::vector<std::string> out;
        for (int i = 0; i < m_editor.m_list.GetCount(); ++i)
            out.push_back(cp932::ToUtf8(m_editor.m_list.GetRecord(i)->names[0][0]));
        return out;
    }

    ScopedTestFolders m_folders;
    ScriptedEditor m_editor;
};

TEST_F(EditorImportTest, ImportAssignsColumnsAddsOrReplacesAndKeepsThePreset)
{
    EXPECT_TRUE(Button(CPersonDataDialog::IDC_IMPORT)->isEnabled());
    EXPECT_TRUE(Button(CPersonDataDialog::IDC_EXPORT)->isEnabled());
    EXPECT_FALSE(Button(CPersonDataDialog::IDC_SORT)->isEnabled()) << "one record";
    const QString csv = m_folders.Path("people.csv");
    WriteFile(csv, S("03-1,山田\r\n,鈴木\r\n06-2,田中\r\n"));
    m_editor.importPath = csv;

    // Add mode: column 1 to 名前, column 0 (then the only other) to TEL(会社).
    m_editor.onModal = [&](QDialog& dlg) {
        auto& d = dynamic_cast<CCsvAssignDialog&>(dlg);
        d.show();
        auto* source = qobject_cast<QListWidget*>(d.Control(CCsvAssignDialog::IDC_SOURCE));
        auto* pos = qobject_cast<QLabel*>(d.Control(CCsvAssignDialog::IDC_POSITION));
        EXPECT_EQ(pos->text(), "1/3");
        EXPECT_FALSE(d.Control(CCsvAssignDialog::IDC_OK)->isEnabled()) << "nothing assigned";
        AssignRow(d, 1, 0);
        AssignRow(d, 0, 21);
        EXPECT_EQ(source->count(), 0);
        // The browser shows line 2, whose empty first column is listed by its number.
        qobject_cast<QPushButton*>(d.Control(CCsvAssignDialog::IDC_UNASSIGN))->click();
        qobject_cast<QScrollBar*>(d.Control(CCsvAssignDialog::IDC_BROWSER))->setValue(1);
        EXPECT_EQ(pos->text(), "2/3");
        EXPECT_EQ(source->item(0)->text(), QStringLiteral("** 1 レコード **"));
        AssignRow(d, 0, 21);
        qobject_cast<QPushButton*>(d.Control(CCsvAssignDialog::IDC_OK))->click();
        return d.result();
    };
    Button(CPersonDataDialog::IDC_IMPORT)->click();
    EXPECT_EQ(Names(), (std::vector<std::string>{"既存", "山田", "鈴木", "田中"}));
    EXPECT_EQ(m_editor.m_list.GetRecord(1)->fields[1][0][8], S("TEL:03-1"));
    EXPECT_EQ(m_editor.m_list.GetRecord(2)->fields[1][0][8], "");
    EXPECT_EQ(m_editor.m_modified, 1);
    EXPECT_EQ(
        qobject_cast<QTableWidget*>(m_editor.Control(CPersonDataDialog::IDC_LIST))->rowCount(), 4);
    EXPECT_TRUE(Button(CPersonDataDialog::IDC_SORT)->isEnabled());

    // Replace mode with the preset taken over: one question, the same assignment.
    CMessageBoxScript::Push(IDYES);
    m_editor.onModal = [&](QDialog& dlg) {
        auto& d = dynamic_cast<CCsvAssignDialog&>(dlg);
        d.show();
        EXPECT_EQ(d.m_assign[0], 1);
        EXPECT_EQ(d.m_assign[21], 0);
        qobject_cast<QRadioButton*>(d.Control(CCsvAssignDialog::IDC_REPLACE_MODE))
            ->setChecked(true);
        qobject_cast<QPushButton*>(d.Control(CCsvAssignDialog::IDC_OK))->click();
        return d.result();
    };
    Button(CPersonDataDialog::IDC_IMPORT)->click();
    EXPECT_EQ(Names(), (std::vector<std::string>{"山田", "鈴木", "田中"}));
    ASSERT_EQ(CMessageBoxScript::History().size(), 1u);
    EXPECT_EQ(CMessageBoxScript::History()[0].id, 42208u);
}

// Clicks the item of a shown list whose text starts with start; false when there is none.
bool ClickItem(QWidget* listWidget, const QString& start)
{
    auto* list = qobject_cast<QListWidget*>(listWidget);
    for (int i = 0; list && i < list->count(); ++i)
        if (list->item(i)->text().startsWith(start)) {
            list->scrollToItem(list->item(i));
            UserClick(list->viewport(), list->visualItemRect(list->item(i)).center());
            return true;
        }
    return false;
}

// The assignment dialog, shown, as a user answers it: column 0 of the first line (shown as
// name0) to 名前, the next column to 住所1(個人), OK.
int AssignNameAndAddress(QDialog& dlg, const QString& name0)
{
    auto& d = dynamic_cast<CCsvAssignDialog&>(dlg);
    d.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
    const auto assign = [&](const QString& column, const QString& target) {
        EXPECT_TRUE(ClickItem(d.Control(CCsvAssignDialog::IDC_SOURCE), column))
            << column.toStdString();
        EXPECT_TRUE(ClickItem(d.Control(CCsvAssignDialog::IDC_TARGET), target))
            << target.toStdString();
        UserClick(d.Control(CCsvAssignDialog::IDC_ASSIGN));
    };
    if (d.m_assign[0] < 0) {
        assign(name0, QStringLiteral("名前 :"));
        assign(QString(), QStringLiteral("住所1(個人) :"));
    }
    UserClick(d.Control(CCsvAssignDialog::IDC_OK));
    return d.result();
}

// A UTF-8 file with characters the records cannot keep (𠮷, 😀, 한; not ① and 髙) and fields
// longer than they keep, imported through the assignment dialog: one question before anything
// is taken, with the counts and the first records named. No takes nothing; Yes takes the
// records as the question said. Characters in columns not imported, or in what is cut off, are
// not counted. A file whose fields are only too long is told once, after the import.
TEST_F(EditorImportTest, WhatTheRecordsCannotKeepIsToldOnceWithTheCounts)
{
    // 1 and 499 two-byte characters: 999 bytes, of which 255 are kept.
    QString address = QStringLiteral("1");
    while (address.size() < 500)
        address += QStringLiteral("港区芝公園");
    address = address.left(500);
    // A character lost only in what is cut off.
    const QString farLoss = address.left(300) + QStringLiteral("😀") + address.mid(301);
    const QString file = QStringLiteral("𠮷野家①😀髙,") + address +
        QStringLiteral("\r\n鈴木,港区,😀\r\n한,") + farLoss +
        QStringLiteral("\r\n佐藤,芝\r\n😀,x\r\n😀😀,y\r\n");
    const QString path = m_folders.Path("people.csv");
    WriteFile(path, file.toStdString());
    m_editor.importPath = path;
    const QString question =
        QStringLiteral("読み込むデータの4件のレコードの4項目に、シフトJISにないため保存できない"
                       "文字があります。これらの文字は「?」に置き換わります。\n"
                       "　1件目（?野家①?髙）：名前「𠮷」「😀」\n"
                       "　3件目（?）：名前「한」\n"
                       "　5件目（?）：名前「😀」\n"
                       "　ほか1件\n"
                       "また、2件のレコードの2項目は長すぎるため、1項目255バイトまでに切り詰め"
                       "られます。\n"
                       "　1件目（?野家①?髙）：住所1(個人)\n"
                       "　3件目（?）：住所1(個人)\n"
                       "このまま読み込みますか？\n（「いいえ」を選ぶと読み込みません。ファイルの"
                       "文字を変えてから読み込み直してください。）");
    const auto& shown = CMessageBoxScript::History();

    m_editor.onModal = [](QDialog& d) {
        return AssignNameAndAddress(d, QString::fromUtf8("?野家①?髙"));
    };
    CMessageBoxScript::Push(IDNO);
    UserClick(Button(CPersonDataDialog::IDC_IMPORT));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, question);
    EXPECT_EQ(shown[0].type & MB_TYPEMASK, UINT(MB_YESNO));
    EXPECT_EQ(Names(), std::vector<std::string>{"既存"}) << "No takes nothing";
    EXPECT_EQ(m_editor.m_modified, 0);

    CMessageBoxScript::Push(IDYES); // the assignment of the last import
    CMessageBoxScript::Push(IDYES);
    UserClick(Button(CPersonDataDialog::IDC_IMPORT));
    ASSERT_EQ(shown.size(), 3u) << "nothing told after the import";
    EXPECT_EQ(shown[1].id, 42208u);
    EXPECT_EQ(shown[2].text, question);
    EXPECT_EQ(Names(),
              (std::vector<std::string>{"既存", "?野家①?髙", "鈴木", "?", "佐藤", "?", "??"}));
    const std::string kept = S("1") + cp932::FromQString(address.mid(1, 127));
    EXPECT_EQ(kept.size(), 255u);
    EXPECT_EQ(m_editor.m_list.GetRecord(1)->fields[0][0][1], kept);
    EXPECT_EQ(m_editor.m_list.GetRecord(3)->fields[0][0][1], kept);
    EXPECT_EQ(m_editor.m_list.GetRecord(2)->fields[0][0][1], S("港区"));

    // Fields only too long (here in a CP932 file): told after the import.
    CMessageBoxScript::Clear();
    WriteFile(path, cp932::FromQString(QStringLiteral("田中,") + address + "\r\n"));
    m_editor.onModal = [](QDialog& d) { return AssignNameAndAddress(d, QString()); };
    CMessageBoxScript::Push(IDYES); // the assignment of the last import
    UserClick(Button(CPersonDataDialog::IDC_IMPORT));
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].text,
              QStringLiteral("1件のレコードの1項目は長すぎたため、1項目255バイトまでに切り詰めて"
                             "読み込みました。\n　1件目（田中）：住所1(個人)"));
    EXPECT_EQ(shown[1].type & MB_TYPEMASK, UINT(MB_OK));
    ASSERT_EQ(m_editor.m_list.GetCount(), 8);
    EXPECT_EQ(m_editor.m_list.GetRecord(7)->fields[0][0][1], kept);
}

TEST_F(EditorImportTest, FailedImportsLeaveTheRecordsAlone)
{
    struct Case {
        const char* name;
        const char* file;
        std::string bytes;
        QString message; // expected box text (or string id below)
        UINT id;
    };
    // A named pipe or a folder, text or workbook by name, would hold the editor: it is refused
    // with a word before anything reads it.
    NamedPipeWatch csvPipe(m_folders.Path("pipe.csv"));
    NamedPipeWatch xlsPipe(m_folders.Path("pipe.xls"));
    ASSERT_TRUE(csvPipe.Made() && xlsPipe.Made());
    QDir().mkpath(m_folders.Path("folder.csv"));
    const auto refused = [&](const char* file) {
        return QStringLiteral("ファイルをオープンできません。\n") + m_folders.Path(file) +
            QStringLiteral("\n通常のファイルではないため読み込めません（名前付きパイプ、デバイス、"
                           "フォルダなど）。");
    };
    const Case cases[] = {
        {"unknown kind", "a.doc", "a\r\n", QString(), 42192},
        {"missing file", "missing.csv", "", QString(), 42193},
        {"damaged", "bad.csv", std::string("a\0b", 3),
         "ファイルの内容が正しくないため読み込めません。", 0},
        {"empty", "empty.csv", "\r\n", "読み込むデータがありません。", 0},
        {"named pipe", "pipe.csv", "", refused("pipe.csv"), 0},
        {"named pipe as a workbook", "pipe.xls", "", refused("pipe.xls"), 0},
        {"folder", "folder.csv", "", refused("folder.csv"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMessageBoxScript::Clear();
        const QString path = m_folders.Path(QString::fromLatin1(c.file));
        if (!c.bytes.empty())
            WriteFile(path, c.bytes);
        m_editor.importPath = path;
        bool asked = false;
        m_editor.onModal = [&](QDialog&) {
            asked = true;
            return int(QDialog::Accepted);
        };
        Button(CPersonDataDialog::IDC_IMPORT)->click();
        EXPECT_FALSE(asked);
        EXPECT_EQ(Names(), std::vector<std::string>{"既存"});
        ASSERT_EQ(CMessageBoxScript::History().size(), 1u);
        if (c.id)
            EXPECT_EQ(CMessageBoxScript::History()[0].id, c.id);
        else
            EXPECT_EQ(CMessageBoxScript::History()[0].text, c.message);
    }
    CsvSource source;
    EXPECT_EQ(ReadCsvFile(csvPipe.Path(), source), CsvReadResult::CannotOpen);
    EXPECT_EQ(csvPipe.Openings(), 0);
    EXPECT_EQ(xlsPipe.Openings(), 0);

    // Cancelling the assignment changes nothing either.
    WriteFile(m_folders.Path("ok.csv"), "x\r\n");
    m_editor.importPath = m_folders.Path("ok.csv");
    m_editor.onModal = [](QDialog&) { return int(QDialog::Rejected); };
    Button(CPersonDataDialog::IDC_IMPORT)->click();
    EXPECT_EQ(Names(), std::vector<std::string>{"既存"});
}

TEST_F(EditorImportTest, ExportWritesTheFileOrSaysWhy)
{
    m_editor.m_list.GetRecord(0)->fields[0][0][3] = S("TEL:03");
    m_editor.exportPath = m_folders.Path("out.csv");
    Button(CPersonDataDialog::IDC_EXPORT)->click();
    EXPECT_EQ(ReadFile(m_editor.exportPath), S("既存,,,,,,,,TEL:03\r\n"));
    EXPECT_TRUE(CMessageBoxScript::History().empty());

    m_editor.exportPath = m_folders.Path("no/such/folder/out.csv");
    Button(CPersonDataDialog::IDC_EXPORT)->click();
    ASSERT_EQ(CMessageBoxScript::History().size(), 1u);
    EXPECT_EQ(CMessageBoxScript::History()[0].text,
              QStringLiteral("保存ができませんでした\n%1\n保存先のフォルダが見つかりません。")
                  .arg(m_editor.exportPath));

    CMessageBoxScript::Clear();
    m_editor.m_list.RemoveAll();
    EXPECT_EQ(m_editor.ExportCsv(m_folders.Path("none.csv")), 1);
    EXPECT_FALSE(QFile::exists(m_folders.Path("none.csv")));
    ASSERT_EQ(CMessageBoxScript::History().size(), 1u);
    EXPECT_EQ(CMessageBoxScript::History()[0].text, "保存するデータが入力されていません");
}

// Fields longer than the file keeps (here 500 characters, 999 bytes) are cut in the file as
// before, and the export says so once, after the file is written, with the counts and the first
// records named; a failed write says only that it failed.
TEST_F(EditorImportTest, ExportTellsOnceWhichFieldsItCut)
{
    QString address = QStringLiteral("1");
    while (address.size() < 500)
        address += QStringLiteral("港区芝公園");
    address = address.left(500);
    const std::string whole = cp932::FromQString(address);
    ASSERT_EQ(whole.size(), 999u);
    const std::string kept = S("1") + cp932::FromQString(address.mid(1, 127));
    ASSERT_EQ(kept.size(), 255u);

    CPersonDataList& list = m_editor.m_list;
    list.GetRecord(0)->fields[0][0][1] = whole; // 既存: 住所1(個人)
    list.Add(std::make_unique<CPersonRecord>());
    list.GetRecord(1)->names[0][0] = S("田中");
    list.GetRecord(1)->fields[1][0][6] = S("港区"); // 住所1(会社), short
    list.Add(std::make_unique<CPersonRecord>());
    CPersonRecord& smith = *list.GetRecord(2);
    smith.names[1][0] = "Smith";
    for (auto* field : {&smith.fields[0][0][1], &smith.fields[0][0][2], &smith.fields[1][0][6],
                        &smith.fields[1][0][7]})
        *field = whole;

    // The columns 名前 .. 住所2(会社): 0..28.
    const auto line = [](std::map<int, std::string> columns) {
        std::string out;
        for (int c = 0; c <= 28; ++c)
            out += (c ? "," : "") + columns[c];
        return out + "\r\n";
    };
    const std::string expected = line({{0, S("既存")}, {6, kept}}) +
        line({{0, S("田中")}, {27, S("港区")}}) +
        line({{2, "Smith"}, {6, kept}, {7, kept}, {27, kept}, {28, kept}});

    m_editor.exportPath = m_folders.Path("out.csv");
    UserClick(Button(CPersonDataDialog::IDC_EXPORT));
    EXPECT_EQ(ReadFile(m_editor.exportPath), expected);
    const auto& shown = CMessageBoxScript::History();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text,
              QStringLiteral("2件のレコードの5項目は長すぎたため、1項目255バイトまでに切り詰めて"
                             "保存しました。\n"
                             "　1件目（既存）：住所1(個人)\n"
                             "　3件目（Smith）：住所1(個人)、住所2(個人)、住所1(会社) ほか1項目"));
    EXPECT_EQ(shown[0].type & MB_TYPEMASK, UINT(MB_OK));
    EXPECT_EQ(list.GetRecord(0)->fields[0][0][1], whole) << "the records keep their fields";

    CMessageBoxScript::Clear();
    m_editor.exportPath = m_folders.Path("no/such/folder/out.csv");
    UserClick(Button(CPersonDataDialog::IDC_EXPORT));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].text.startsWith(QStringLiteral("保存ができませんでした")));
}

// The texts of the source list ("読み込むデータ") of a shown assignment dialog.
QStringList SourceTexts(CCsvAssignDialog& d)
{
    auto* list = qobject_cast<QListWidget*>(d.Control(CCsvAssignDialog::IDC_SOURCE));
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// A click on a row of a list of a shown dialog, where the user sees it.
void ClickRow(QWidget* control, int row)
{
    auto* list = qobject_cast<QListWidget*>(control);
    ASSERT_NE(list, nullptr);
    ASSERT_LT(row, list->count());
    list->scrollToItem(list->item(row));
    UserClick(list->viewport(), list->visualItemRect(list->item(row)).center());
    EXPECT_EQ(list->currentRow(), row);
}

TEST_F(EditorImportTest, EveryColumnOfTheFileIsOfferedWhicheverRecordIsShown)
{
    // The first line ends in its separator (no empty last field): its third column is there
    // all the same, and can be assigned while that line is shown.
    const QString csv = m_folders.Path("short.csv");
    WriteFile(csv, "a1,b1,\r\na2,b2,c2\r\n");
    m_editor.importPath = csv;
    m_editor.onModal = [&](QDialog& dlg) {
        auto& d = dynamic_cast<CCsvAssignDialog&>(dlg);
        d.show();
        EXPECT_EQ(SourceTexts(d), (QStringList{"a1", "b1", QStringLiteral("** 3 レコード **")}));
        qobject_cast<QScrollBar*>(d.Control(CCsvAssignDialog::IDC_BROWSER))->setValue(1);
        EXPECT_EQ(SourceTexts(d), (QStringList{"a2", "b2", "c2"}));
        qobject_cast<QScrollBar*>(d.Control(CCsvAssignDialog::IDC_BROWSER))->setValue(0);
        ClickRow(d.Control(CCsvAssignDialog::IDC_SOURCE), 2);
        ClickRow(d.Control(CCsvAssignDialog::IDC_TARGET), 0);
        UserClick(d.Control(CCsvAssignDialog::IDC_ASSIGN));
        EXPECT_EQ(d.m_assign[0], 2);
        EXPECT_EQ(SourceTexts(d), (QStringList{"a1", "b1"}));
        UserClick(d.Control(CCsvAssignDialog::IDC_OK));
        return d.result();
    };
    UserClick(Button(CPersonDataDialog::IDC_IMPORT));
    EXPECT_EQ(Names(), (std::vector<std::string>{"既存", "", "c2"}));
}

// The import field that feeds each export column.
int ImportIdOfPosition(int position)
{
    const CardField& b = FieldPosition(position);
    for (int id = 0; id < kCardFieldCount; ++id) {
        const CardField& a = ImportField(id);
        if (a.category == b.category && a.language == b.language && a.index == b.index)
            return id;
    }
    return -1;
}

// Persons written by the editor's データ保存, read back by its データ読み込み (the assignment made
// with the mouse in the order of the export's columns, and then taken over from the preset) and
// written again: the same bytes, every column assigned, also when the first person fills only
// some fields and its line ends in empty ones.
TEST(CardRecordRoundTrip, TheProgramsOwnExportImportsWholeAndExportsTheSameBytes)
{
    struct Case {
        const char* name;
        std::function<void(CPersonDataList&)> change;
    };
    const Case cases[] = {
        {"every field filled", [](CPersonDataList&) {}},
        {"the first person with only 名前 and NAME",
         [](CPersonDataList& list) {
             CPersonRecord* first = list.GetRecord(0);
             const std::string name = first->names[0][0], english = first->names[1][0];
             first->Clear();
             first->names[0][0] = name;
             first->names[1][0] = english;
         }},
        {"the last fields of the first and the last person empty",
         [](CPersonDataList& list) {
             for (int r : {0, 2})
                 for (int p = 30; p < kCardFieldCount; ++p)
                     FieldOf(*list.GetRecord(r), FieldPosition(p))->clear();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedTestFolders folders;
        const QString first = folders.Path("first.csv");
        {
            ScriptedEditor editor;
            const CPersonDataList persons = EveryFieldStore();
            for (int r = 0; r < persons.GetCount(); ++r)
                editor.m_list.Add(std::make_unique<CPersonRecord>(*persons.GetRecord(r)));
            c.change(editor.m_list);
            editor.exportPath = first;
            editor.show();
            UserClick(editor.Control(CPersonDataDialog::IDC_EXPORT));
        }
        const std::string exported = ReadFile(first);
        ASSERT_FALSE(exported.empty());
        if (std::string(c.name).find("only") != std::string::npos) {
            EXPECT_EQ(exported.substr(exported.find("\r\n") - 3, 3), ",,,")
                << "the first line ends in empty fields";
        }

        FieldAssignment inExportOrder;
        for (int p = 0; p < kCardFieldCount; ++p)
            inExportOrder[std::size_t(ImportIdOfPosition(p))] = p;
        for (const bool preset : {false, true}) {
            SCOPED_TRACE(preset ? "with the automatic assignment" : "assigned by hand");
            CMessageBoxScript::Clear();
            if (preset)
                CMessageBoxScript::Push(IDYES);
            ScriptedEditor editor;
            editor.importPath = first;
            editor.exportPath = folders.Path(preset ? "third.csv" : "second.csv");
            editor.onModal = [&](QDialog& dlg) {
                auto& d = dynamic_cast<CCsvAssignDialog&>(dlg);
                d.show();
                EXPECT_EQ(qobject_cast<QLabel*>(d.Control(CCsvAssignDialog::IDC_POSITION))->text(),
                          "1/3");
                if (!preset) {
                    // Record 1 offers all 47 columns; each goes in turn to its field.
                    EXPECT_EQ(SourceTexts(d).size(), kCardFieldCount);
                    for (int p = 0; p < kCardFieldCount; ++p) {
                        ClickRow(d.Control(CCsvAssignDialog::IDC_SOURCE), 0);
                        ClickRow(d.Control(CCsvAssignDialog::IDC_TARGET), ImportIdOfPosition(p));
                        UserClick(d.Control(CCsvAssignDialog::IDC_ASSIGN));
                    }
                }
                EXPECT_EQ(d.m_assign, inExportOrder) << "every column assigned";
                EXPECT_TRUE(SourceTexts(d).isEmpty());
                UserClick(d.Control(CCsvAssignDialog::IDC_OK));
                return d.result();
            };
            editor.show();
            UserClick(editor.Control(CPersonDataDialog::IDC_IMPORT));
            ASSERT_EQ(editor.m_list.GetCount(), 3);
            UserClick(editor.Control(CPersonDataDialog::IDC_EXPORT));
            EXPECT_EQ(ReadFile(editor.exportPath), exported);
            EXPECT_EQ(CMessageBoxScript::History().size(), preset ? 1u : 0u);
        }
    }
}

// The import and export dialogs open where the card dialogs open: the folder set in the
// settings, else the folder a card was last opened or saved in (also one whose name Shift-JIS
// cannot hold), else the user's documents; never the program's installed data.
TEST_F(EditorImportTest, TheFileDialogsStartWhereTheCardDialogsStart)
{
    const QString program = m_folders.UseProgramDir();
    const auto startFolders = [&] {
        m_editor.importPath.clear();
        m_editor.exportPath.clear();
        m_editor.importFolder = m_editor.exportFolder = QStringLiteral("<not asked>");
        UserClick(Button(CPersonDataDialog::IDC_IMPORT));
        UserClick(Button(CPersonDataDialog::IDC_EXPORT));
        EXPECT_EQ(m_editor.importFolder, m_editor.exportFolder);
        return m_editor.importFolder;
    };
    const QString fresh = startFolders();
    EXPECT_NE(fresh, program);
    EXPECT_TRUE(QFileInfo(fresh).isDir()) << fresh.toStdString();
    EXPECT_EQ(fresh, FileDialogStartFolder(QString()));

    const QString cards = m_folders.Path(QStringLiteral("名刺 😀"));
    ASSERT_TRUE(QDir().mkpath(cards));
    RememberFileDialogFolder(cards + QStringLiteral("/card.3zk"));
    EXPECT_EQ(startFolders(), cards);

    const QString chosen = m_folders.Path(QStringLiteral("default"));
    ASSERT_TRUE(QDir().mkpath(chosen));
    CProfile::WriteProfileString(QStringLiteral("Config"), QStringLiteral("DefaultFolder"),
                                 cp932::FromQString(chosen));
    EXPECT_EQ(startFolders(), chosen);
}

} // namespace
