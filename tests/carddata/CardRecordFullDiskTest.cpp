// The card-record files written from the editor on a really full disk: the CSV export and the
// field-assignment preset keep the old file and say why in Japanese, instead of reporting
// success over an emptied file.
#include "FileBytes.h"
#include "FullFileSystem.h"
#include "TestFolders.h"
#include "carddata/CCsvAssignDialog.h"
#include "carddata/CPersonDataDialog.h"
#include "carddata/CardRecordTransfer.h"
#include "platform/Cp932.h"
#include "platform/MessageBox.h"
#include "platform/ProgramFolder.h"

#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Answers the export's file choice with a path the test sets beforehand, so a click on the export
// button runs through to the write without a file dialog.
class ExportingEditor : public CPersonDataDialog {
public:
    QString exportPath;

protected:
    QString ChooseExportFile(const QString&) override { return exportPath; }
};

class CardRecordFullDisk : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The skip leaves SetUp at once and the test body doesn't run, but TearDown still does.
        if (!m_disk.Mounted())
            GTEST_SKIP() << m_disk.SkipReason().toStdString();
        // The message box history is shared by the whole process, so boxes from an earlier test
        // would upset the counts below.
        CMessageBoxScript::Clear();
    }
    void TearDown() override { CMessageBoxScript::Clear(); }

    ScopedTestFolders m_folders;
    ScopedFullFileSystem m_disk;
};

TEST_F(CardRecordFullDisk, ExportKeepsTheOldFileAndSaysWhy)
{
    ExportingEditor editor;
    auto record = std::make_unique<CPersonRecord>();
    record->names[0][0] = cp932::FromUtf8("山田");
    // Far over the 255 bytes an exported field keeps. A finished export would report the cut, but
    // a failed one reports only the failure, hence the single box expected below.
    record->fields[0][0][3] = std::string(3000, 'x');
    editor.m_list.Add(std::move(record));
    editor.show();
    editor.exportPath = m_disk.Path(QStringLiteral("cards.csv"));
    const QByteArray old = "old,records\r\n";
    // The old file has to be written before Fill, while the disk still has room for it.
    WriteAll(editor.exportPath, old);
    ASSERT_TRUE(m_disk.Fill());

    qobject_cast<QPushButton*>(editor.Control(CPersonDataDialog::IDC_EXPORT))->click();
    EXPECT_EQ(ReadAll(editor.exportPath), old);
    ASSERT_EQ(CMessageBoxScript::History().size(), 1u);
    EXPECT_EQ(CMessageBoxScript::History()[0].text,
              QStringLiteral("保存ができませんでした\n%1\nディスクの空きが足りません。")
                  .arg(editor.exportPath));
}

TEST_F(CardRecordFullDisk, PresetKeepsTheOldFileAndSaysWhy)
{
    // Must come before UserFilePath, so that both the direct save and the dialog's own save land
    // on the full disk.
    CProgramFolder::SetUserDir(m_disk.Path(QString()));
    const QString path = CProgramFolder::UserFilePath(QString::fromLatin1(kPresetFileName));
    const QByteArray old = cp932::FromUtf8("名刺割り付け001,4\r\n").c_str();
    WriteAll(path, old);
    ASSERT_TRUE(m_disk.Fill());

    FieldAssignment assign;
    assign.fill(-1);
    // One column has to be assigned: with all entries at -1 the save returns false for that reason
    // alone, and the disk would not be tested.
    assign[0] = 1;
    QString why;
    EXPECT_FALSE(SaveAssignPreset(path, assign, &why));
    EXPECT_EQ(why, QStringLiteral("ディスクの空きが足りません。"));
    EXPECT_EQ(ReadAll(path), old);

    // From the assignment dialog (which first offers the preset kept; headless, no): the
    // import still goes ahead, and the user is told.
    CsvSource source;
    source.records = {"a,b", "c,d"};
    CCsvAssignDialog dialog(source);
    dialog.show();
    qobject_cast<QListWidget*>(dialog.Control(CCsvAssignDialog::IDC_SOURCE))->setCurrentRow(0);
    qobject_cast<QListWidget*>(dialog.Control(CCsvAssignDialog::IDC_TARGET))->setCurrentRow(0);
    // OK stays disabled until a column is assigned.
    qobject_cast<QPushButton*>(dialog.Control(CCsvAssignDialog::IDC_ASSIGN))->click();
    qobject_cast<QPushButton*>(dialog.Control(CCsvAssignDialog::IDC_OK))->click();
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    EXPECT_EQ(ReadAll(path), old);
    // The first box is the question about the kept preset, the second the failed save. The direct
    // SaveAssignPreset call above reports through why and adds no box.
    ASSERT_EQ(CMessageBoxScript::History().size(), 2u);
    EXPECT_EQ(CMessageBoxScript::History()[1].text,
              QStringLiteral("割り付けを保存できませんでした\n%1\nディスクの空きが足りません。")
                  .arg(path));
}

} // namespace
