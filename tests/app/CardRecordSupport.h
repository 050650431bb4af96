// What the tests of the card-record file share: the user's own record file, made to hold one
// person, its kin in its folder, and the record editor answered as a user answers it.
#pragma once

#include "carddata/CPersonDataDialog.h"
#include "model/CPersonDataList.h"
#include "platform/Cp932.h"
#include "platform/MessageBox.h"

#include <QDialog>
#include <QDir>
#include <QStringList>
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

// What of the card-record file and its kin (a copy, a file on its way) is in folder.
inline QStringList RecordFilesIn(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("*QUORVI.PFD*")},
                                  QDir::AllEntries | QDir::Hidden | QDir::System);
}

// Saves the user's record file holding one person; false when it cannot be saved.
inline bool SaveOnePerson()
{
    CPersonDataList persons;
    persons.Add(std::make_unique<CPersonRecord>());
    persons.GetRecord(0)->names[0][0] = cp932::FromUtf8("山田");
    return persons.Save() != FALSE;
}

// The record editor, shown: the user types a name and clicks OK.
inline int TypePersonAndOk(QDialog& d)
{
    auto* editor = dynamic_cast<CPersonDataDialog*>(&d);
    EXPECT_NE(editor, nullptr) << "expected the record editor";
    if (!editor)
        return int(QDialog::Rejected);
    editor->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(editor));
    QWidget* name = editor->Control(CPersonDataDialog::IDC_NAME);
    QTest::mouseClick(name, Qt::LeftButton);
    QTest::keyClicks(name, QStringLiteral("Yamada"));
    QWidget* ok = editor->Control(CPersonDataDialog::IDC_OK);
    QTest::mouseClick(ok, Qt::LeftButton, {}, ok->rect().center());
    return editor->result();
}
