// Choosing the scanner: the list shows SANE's devices, the choice becomes the default source
// (kept in the profile), cancelling keeps the earlier one, and no scanner is an access error.
#include "SaneTestConfig.h"
#include "TestFolders.h"

#include "catalog/CScanSettingsDialog.h"
#include "catalog/CScanSourceDialog.h"
#include "catalog/CTwainClient.h"
#include "platform/MessageBox.h"

#include <QComboBox>
#include <gtest/gtest.h>

namespace {

// Each test gets its own folders member, while the dialog runner belongs to CTwainClient itself
// and so carries over from one test to the next.
class ScannerSource : public ::testing::Test {
protected:
    // The first test's runner captures its local list by reference; left installed, it would write
    // to a destroyed object if a later test opened a dialog.
    void TearDown() override { CTwainClient::SetDialogRunner(nullptr); }
    ScopedTestFolders folders;
};

} // namespace

TEST_F(ScannerSource, ChoiceBecomesTheDefaultSourceAndCancelKeepsIt)
{
    ScopedSaneConfig sane(true);
    if (!CTwainClient::IsTwainAvailable())
        GTEST_SKIP() << "the SANE test backend cannot be loaded here";
    CTwainClient twain;
    ASSERT_EQ(twain.OpenSourceManager(), 1);
    QStringList listed;
    // The runner answers in place of a user: it gets the dialog, may change its fields, and
    // returns the result code. The cast to a reference throws if some other dialog turns up.
    CTwainClient::SetDialogRunner([&](QDialog& d) {
        auto& dlg = dynamic_cast<CScanSourceDialog&>(d);
        for (const SaneDeviceInfo& info : dlg.m_devices)
            listed << info.name;
        EXPECT_EQ(dlg.m_nSelected, 0);
        // Index 1 of the listed devices is test:1, the name DefaultSource must return after
        // Accepted.
        dlg.m_nSelected = 1;
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(twain.SelectSource(), CTwainClient::kSuccess);
    EXPECT_EQ(listed, QStringList({QStringLiteral("test:0"), QStringLiteral("test:1")}));
    EXPECT_EQ(CTwainClient::DefaultSource(), QStringLiteral("test:1"));

    CTwainClient::SetDialogRunner([](QDialog& d) {
        EXPECT_EQ(dynamic_cast<CScanSourceDialog&>(d).m_nSelected, 1); // the current one
        return int(QDialog::Rejected);
    });
    EXPECT_EQ(twain.SelectSource(), CTwainClient::kCancel);
    EXPECT_EQ(CTwainClient::DefaultSource(), QStringLiteral("test:1"));
    EXPECT_TRUE(CMessageBoxScript::History().empty());

    // The next acquisition opens the chosen scanner.
    ASSERT_EQ(twain.OpenSource(), 1);
    EXPECT_EQ(twain.IsSourceOpen(), 1);
    EXPECT_EQ(twain.CloseSourceManager(), 0) << "not while a source is open";
    // The order matters: CloseSourceManager returns 0 while the source is open and 1 once
    // CloseSource has run.
    EXPECT_EQ(twain.CloseSource(), 1);
    EXPECT_EQ(twain.CloseSourceManager(), 1);
}

TEST_F(ScannerSource, NoScannerIsAnAccessError)
{
    ScopedSaneConfig sane(false);
    EXPECT_EQ(CTwainClient::IsTwainAvailable(), 0);
    CTwainClient twain;
    // The manager opens even with no scanner; the failure shows only at SelectSource, with a
    // single message box.
    ASSERT_EQ(twain.OpenSourceManager(), 1);
    EXPECT_EQ(twain.SelectSource(), CTwainClient::kFailure);
    // An ASSERT, since back() on an empty history would be undefined.
    ASSERT_EQ(CMessageBoxScript::History().size(), 1u);
    EXPECT_EQ(CMessageBoxScript::History().back().text, QStringLiteral("TWAINアクセスエラー"));
    twain.CloseAll();
}

TEST(ScanSettings, ColourModesAreNamedInJapaneseAndChosenByTheDevicesName)
{
    CScanSettingsDialog dialog;
    dialog.m_modes = {QStringLiteral("Color"), QStringLiteral("Gray"), QStringLiteral("Lineart"),
                      QStringLiteral("Infrared")};
    dialog.m_strMode = QStringLiteral("Gray");
    dialog.show();
    QComboBox* combo = nullptr; // the colour modes' box (the other lists resolutions)
    // The box is known by its four entries, one per mode set above, so the resolution list must
    // not also have four.
    for (QComboBox* c : dialog.findChildren<QComboBox*>())
        if (c->count() == 4)
            combo = c;
    ASSERT_NE(combo, nullptr);
    QStringList shown;
    for (int i = 0; i < combo->count(); ++i)
        shown << combo->itemText(i);
    // Infrared has no Japanese label and appears under the device's own name.
    EXPECT_EQ(shown,
              (QStringList{QStringLiteral("カラー"), QStringLiteral("グレースケール"),
                           QStringLiteral("白黒"), QStringLiteral("Infrared")}));
    EXPECT_EQ(combo->currentText(), QStringLiteral("グレースケール"));
    // Entries keep the order of m_modes, so index 2 shows 白黒, and accept() must store Lineart, not
    // the label.
    combo->setCurrentIndex(2);
    dialog.accept();
    EXPECT_EQ(dialog.m_strMode, QStringLiteral("Lineart"));
}
