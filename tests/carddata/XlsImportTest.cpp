// Spreadsheet import: a small .xls workbook is built here (one compound file holding a BIFF8
// "Workbook" stream: shared strings, one sheet of text cells and a number), converted to CSV
// and read through the editor's import like any text file; a file that is no workbook, or a
// damaged one that makes the spreadsheet library read past its buffers, is refused with a
// message; so is a named pipe, which is not opened.
#include "NamedPipeWatch.h"
#include "TestFolders.h"
#include "XlsWorkbook.h"
#include "carddata/CCsvAssignDialog.h"
#include "carddata/CPersonDataDialog.h"
#include "carddata/CardRecordTransfer.h"
#include "carddata/XlsConverter.h"
#include "model/CompoundFile.h"
#include "platform/Cp932.h"
#include "platform/MessageBox.h"
#include "quorvi_paths.h"

#include <QFile>
#include <QPushButton>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>

namespace {

using namespace xlstest;

void WriteFile(const QString& path, const std::string& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes.data(), qint64(bytes.size()));
}

const std::vector<std::vector<QString>> kRows = {
    {QStringLiteral("山田太郎"), QStringLiteral("03-1234-5678"), QStringLiteral("港区,芝")},
    {QStringLiteral("佐藤花子"), QStringLiteral("1234"), QStringLiteral("二行\n目")},
};

TEST(XlsImport, ConvertsTheFirstSheetToCsv)
{
    ScopedTestFolders folders;
    const std::string file = CompoundFileWith(WorkbookStream(kRows));
    ASSERT_TRUE(compoundfile::CheckHeader(reinterpret_cast<const BYTE*>(file.data()), file.size()));
    WriteFile(folders.Path("book.xls"), file);
    ASSERT_EQ(ConvertXlsToCsv(folders.Path("book.xls"), folders.Path("out.csv")), 1);
    CsvSource source;
    ASSERT_EQ(ReadCsvFile(folders.Path("out.csv"), source), CsvReadResult::Ok);
    ASSERT_EQ(source.records.size(), 2u);
    std::vector<std::string> fields;
    SplitCsvRecord(fields, source.records[0], source.separator);
    EXPECT_EQ(fields,
              (std::vector<std::string>{cp932::FromUtf8("山田太郎"), "03-1234-5678",
                                        cp932::FromUtf8("港区,芝")}));
    SplitCsvRecord(fields, source.records[1], source.separator);
    EXPECT_EQ(fields,
              (std::vector<std::string>{cp932::FromUtf8("佐藤花子"), "1234",
                                        cp932::FromUtf8("二行\r\n目")}));

    // Not a workbook: refused with a message, nothing written.
    WriteFile(folders.Path("fake.xls"), "name,tel\r\n");
    EXPECT_EQ(ConvertXlsToCsv(folders.Path("fake.xls"), folders.Path("fake.csv")), 0);
    EXPECT_FALSE(QFile::exists(folders.Path("fake.csv")));
    ASSERT_EQ(CMessageBoxScript::History().size(), 1u);
    EXPECT_EQ(CMessageBoxScript::History()[0].id, 42193u);

    // A named pipe: refused at once, never opened (the library would wait on it).
    NamedPipeWatch pipe(folders.Path("pipe.xls"));
    ASSERT_TRUE(pipe.Made());
    CMessageBoxScript::Clear();
    EXPECT_EQ(ConvertXlsToCsv(pipe.Path(), folders.Path("pipe.csv")), 0);
    EXPECT_FALSE(QFile::exists(folders.Path("pipe.csv")));
    ASSERT_EQ(CMessageBoxScript::History().size(), 1u);
    EXPECT_EQ(CMessageBoxScript::History()[0].id, 42193u);
    EXPECT_EQ(pipe.Openings(), 0);
}

class ScriptedEditor : public CPersonDataDialog {
public:
    QString importPath;
    std::function<int(QDialog&)> onModal;

protected:
    QString ChooseImportFile(const QString&) override { return importPath; }
    int RunModal(QDialog& d) override { return onModal ? onModal(d) : int(QDialog::Rejected); }
};

TEST(XlsImport, EditorImportsAWorkbook)
{
    ScopedTestFolders folders;
    WriteFile(folders.Path("BOOK.XLS"), CompoundFileWith(WorkbookStream(kRows)));
    ScriptedEditor editor;
    editor.show();
    editor.importPath = folders.Path("BOOK.XLS");
    editor.onModal = [](QDialog& d) {
        auto& assign = dynamic_cast<CCsvAssignDialog&>(d);
        assign.m_assign[0] = 0;
        assign.m_assign[8] = 1;
        assign.OnOk();
        return assign.result();
    };
    qobject_cast<QPushButton*>(editor.Control(CPersonDataDialog::IDC_IMPORT))->click();
    ASSERT_EQ(editor.m_list.GetCount(), 2);
    EXPECT_EQ(editor.m_list.GetRecord(1)->names[0][0], cp932::FromUtf8("佐藤花子"));
    EXPECT_EQ(editor.m_list.GetRecord(1)->fields[0][0][3], "TEL:1234");
}

// A workbook's text that the records cannot keep is told about before it is taken, as for a
// text file.
TEST(XlsImport, CharactersTheRecordsCannotKeepAreToldFirst)
{
    ScopedTestFolders folders;
    WriteFile(folders.Path("BOOK.XLS"),
              CompoundFileWith(WorkbookStream({{QStringLiteral("한太郎"), QStringLiteral("1")}})));
    ScriptedEditor editor;
    editor.show();
    editor.importPath = folders.Path("BOOK.XLS");
    editor.onModal = [](QDialog& d) {
        auto& assign = dynamic_cast<CCsvAssignDialog&>(d);
        assign.m_assign[0] = 0;
        assign.OnOk();
        return assign.result();
    };
    CMessageBoxScript::Push(IDYES);
    qobject_cast<QPushButton*>(editor.Control(CPersonDataDialog::IDC_IMPORT))->click();
    ASSERT_EQ(CMessageBoxScript::History().size(), 1u);
    EXPECT_TRUE(CMessageBoxScript::History()[0].text.contains(
        QStringLiteral("　1件目（?太郎）：名前「한」\n")));
    ASSERT_EQ(editor.m_list.GetCount(), 1);
    EXPECT_EQ(editor.m_list.GetRecord(0)->names[0][0], cp932::FromUtf8("?太郎"));
}

TEST(XlsImport, DamagedWorkbookIsRefusedAndTheEditorCarriesOn)
{
    // A fuzzed compound file on which the library reads far beyond a stack buffer.
    ScopedTestFolders folders;
    ScriptedEditor editor;
    editor.show();
    editor.importPath = QStringLiteral(QUORVI_TEST_DATA "/xls/freexl-overread.xls");
    bool assigned = false;
    editor.onModal = [&](QDialog&) {
        assigned = true;
        return int(QDialog::Rejected);
    };
    auto* button = qobject_cast<QPushButton*>(editor.Control(CPersonDataDialog::IDC_IMPORT));
    button->click();
    EXPECT_FALSE(assigned);
    EXPECT_EQ(editor.m_list.GetCount(), 0);
    ASSERT_EQ(CMessageBoxScript::History().size(), 1u);
    EXPECT_EQ(CMessageBoxScript::History()[0].id, 42193u);

    // A good workbook imports afterwards as ever.
    WriteFile(folders.Path("BOOK.XLS"), CompoundFileWith(WorkbookStream(kRows)));
    editor.importPath = folders.Path("BOOK.XLS");
    editor.onModal = [](QDialog& d) {
        auto& assign = dynamic_cast<CCsvAssignDialog&>(d);
        assign.m_assign[0] = 0;
        assign.OnOk();
        return assign.result();
    };
    button->click();
    EXPECT_EQ(editor.m_list.GetCount(), 2);
}

} // namespace
