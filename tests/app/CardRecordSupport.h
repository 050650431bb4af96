// What the tests of the card-record file share: the user's own record file, made to hold one
// person, its kin in its folder, and the record editor answered as a user answers it.
#pragma once

#include "AppTestSupport.h"
#include "BoxSite.h"
#include "carddata/CCardPersonDialog.h"
#include "carddata/CPersonDataDialog.h"
#include "model/CPersonDataList.h"
#include "platform/Cp932.h"
#include "platform/MessageBox.h"

#include <QDialog>
#include <QDir>
#include <QStringList>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

// The texts of the message boxes shown, in order.
inline QStringList ShownTexts()
{
    QStringList texts;
    for (const auto& box : CMessageBoxScript::History())
        texts << box.text;
    return texts;
}

// The cause given for a record file that is a link leading in a circle.
inline QString LinkCircleText()
{
    return QStringLiteral(
        "リンクが循環しているため読み込めません（リンクの先をたどると、もとのリンクに戻ります）。");
}

// What of the card-record file and its kin (a copy, a file on its way) is in folder; the lock
// that the saves of running copies take in turns (".QUORVI.PFD.lock") stays in place and is left
// out.
inline QStringList RecordFilesIn(const QString& folder)
{
    QStringList files = QDir(folder).entryList({QStringLiteral("*QUORVI.PFD*")},
                                               QDir::AllEntries | QDir::Hidden | QDir::System);
    files.removeAll(QStringLiteral(".QUORVI.PFD.lock"));
    return files;
}

// Saves the user's record file holding one person; false when it cannot be saved.
inline bool SaveOnePerson()
{
    CPersonDataList persons;
    persons.Add(std::make_unique<CPersonRecord>());
    persons.GetRecord(0)->names[0][0] = cp932::FromUtf8("山田");
    return persons.Save(Boxes()) != FALSE;
}

// The record editor, shown: the user types a name and clicks OK.
inline int TypePersonAndOk(QDialog& d)
{
    auto* editor = ShownDialog<CPersonDataDialog>(d, "the record editor");
    if (!editor)
        return int(QDialog::Rejected);
    QWidget* name = editor->Control(CPersonDataDialog::IDC_NAME);
    QTest::mouseClick(name, Qt::LeftButton);
    QTest::keyClicks(name, QStringLiteral("Yamada"));
    QWidget* ok = editor->Control(CPersonDataDialog::IDC_OK);
    QTest::mouseClick(ok, Qt::LeftButton, {}, ok->rect().center());
    return editor->result();
}

// The choice of persons, shown, of one person: the user ticks that person and clicks OK.
inline int TickThePersonAndOk(QDialog& d)
{
    auto* chooser = ShownDialog<CCardPersonDialog>(d, "the choice of persons");
    if (!chooser)
        return int(QDialog::Rejected);
    auto* list = qobject_cast<QTableWidget*>(chooser->Control(CCardPersonDialog::IDC_LIST));
    EXPECT_EQ(list ? list->rowCount() : 0, 1);
    if (list && list->rowCount() > 0)
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(0, 0)).center());
    QWidget* ok = chooser->Control(CCardPersonDialog::IDC_OK);
    QTest::mouseClick(ok, Qt::LeftButton, {}, ok->rect().center());
    return chooser->result();
}

// The word of a save that kept the records of a file it never read as copy ("<file>.bak" unless
// given).
inline QString KeptAsideText(const QString& store, const QString& copy = QString())
{
    return QStringLiteral("名刺データを %1 に保存しました。このファイルにあった名刺データは読み込"
                          "まれていないため、%2 として残してあります。")
        .arg(store, copy.isEmpty() ? store + QStringLiteral(".bak") : copy);
}
