/*
 * Drives the print setup dialog and the option editor behind its properties button against a
 * scripted driver with four queues. The fixture installs that driver as the default before a
 * dialog is built and takes it out again afterwards. Tests pick a queue, change boxes or editor
 * choices, and then compare what arrived in the dialog's adapter or, for a queue without one, in
 * the plain job options. The editor is modal, so work on it has to be queued before the click that
 * opens it.
 */
#include "ScriptedPrinterDriver.h"
#include "print/CPrintSetupDlg.h"
#include "print/CPrinterOptionsDlg.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

class PrintSetupDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        driver = std::make_shared<ScriptedPrinterDriver>();
        ScriptedQueue& ep = driver->queues[QStringLiteral("EP-Office")];
        ep.make = QStringLiteral("EPSON PX-1");
        ep.lists[DriverList::PaperSize] = {{9, "A4"}, {43, "はがき"}};
        ep.lists[DriverList::PaperSource] = {{7, "オートシートフィーダ"}, {257, "ロール紙"}};
        ep.lists[DriverList::MediaType] = {{1, "普通紙"}, {7, "写真用紙"}};
        // With this media the mode box is expected to be disabled, both when it is chosen and when
        // a queue starts on it.
        ep.slowMedia = {7};
        ep.defaults.paperCode = 1234; // a size the queue does not list
        ep.options = {
            {"MediaType", "Media Type", {{"1", "Plain"}, {"7", "Photo"}, {"9", "Film"}}},
            {"Duplex", "Two-Sided", {{"None", "Off"}, {"DuplexNoTumble", "Long"}}, "None"}};
        // Media 9 is offered among the options above but is missing from the MediaType list, and
        // the queue refuses it. That gives a test a choice which can be made in the editor and
        // still fails on OK.
        ep.refusedMedia = {9};
        // Copied once ep is complete, so the two queues differ only in the default media: 7 is a
        // slow one, and the mode box is disabled from the start.
        driver->queues[QStringLiteral("EP-Slow")] = ep;
        driver->queues[QStringLiteral("EP-Slow")].defaults.mediaType = 7;

        ScriptedQueue& bj = driver->queues[QStringLiteral("BJ-Photo")];
        bj.make = QStringLiteral("Canon BJ F1");
        bj.lists[DriverList::PaperSize] = {{9, "A4"}};
        bj.lists[DriverList::PaperSource] = {{7, "オートシートフィーダ"}};
        bj.lists[DriverList::Cartridge] = {{1, "カラー"}, {2, "フォト"}};
        bj.lists[DriverList::MediaType] = {{1, "普通紙"}, {5, "光沢紙"}};
        // The names are empty on purpose of the lists only; the quality box is still expected to
        // be enabled for these two codes.
        bj.lists[DriverList::Quality] = {{1, ""}, {2, ""}};

        // No driver lists, only options: this queue runs in mode 0 with the standard size and
        // source boxes.
        ScriptedQueue& laser = driver->queues[QStringLiteral("Laser")];
        laser.make = QStringLiteral("HP LaserJet");
        laser.options = {
            {"ColorModel", "Color", {{"RGB", "Colour"}, {"Gray", "Grey"}}, "RGB"},
            {"Duplex", "Two-Sided", {{"None", "Off"}, {"DuplexNoTumble", "Long"}}, "None"}};
        CPrinterDriver::SetDefault(driver);
    }
    void TearDown() override { CPrinterDriver::SetDefault(nullptr); }

    std::shared_ptr<ScriptedPrinterDriver> driver;
    // Tests that call Initialise without a printer name expect mode 256 at once, so the dialog has
    // to start on an Epson queue.
    const QStringList names{"EP-Office", "EP-Slow", "BJ-Photo", "Laser"};
};

// One dialog goes through all rows, so each row also checks that nothing of the previous queue is
// left. Laser comes twice, after an Epson queue and after the Canon one, and must look the same
// both times.
TEST_F(PrintSetupDialogTest, BoxesFollowTheChosenQueue)
{
    CPrintSetupDlg dlg(nullptr, nullptr, names);
    dlg.Initialise(0, 0, "", "", nullptr, nullptr);
    struct Case {
        const char* queue;
        int mode;
        bool own, cartridge, media, quality;
        const char* label;
    } cases[] = {
        {"EP-Office", 256, true, false, true, true, "モード設定(&Q):"},
        {"Laser", 0, false, false, false, false, "印刷品質(&Q):"},
        {"EP-Slow", 256, true, false, true, false, "モード設定(&Q):"},
        {"BJ-Photo", 512, true, true, true, true, "印刷品質(&Q):"},
        {"Laser", 0, false, false, false, false, "印刷品質(&Q):"},
    };
    for (const auto& c : cases) {
        dlg.SelectPrinter(c.queue);
        EXPECT_EQ(dlg.UtilityMode(), c.mode) << c.queue;
        // The dialog is not shown here, so isVisible would be false for every child; isHidden
        // tells whether the box itself was hidden.
        EXPECT_EQ(!dlg.m_size->isHidden(), c.own) << c.queue;
        EXPECT_EQ(!dlg.m_source->isHidden(), c.own) << c.queue;
        EXPECT_EQ(!dlg.m_stdSize->isHidden(), !c.own) << c.queue;
        EXPECT_EQ(!dlg.m_stdSource->isHidden(), !c.own) << c.queue;
        EXPECT_EQ(dlg.m_cartridge->isEnabled(), c.cartridge) << c.queue;
        EXPECT_EQ(dlg.m_media->isEnabled(), c.media) << c.queue;
        EXPECT_EQ(dlg.m_quality->isEnabled(), c.quality) << c.queue;
        EXPECT_EQ(dlg.m_qualityLabel->text(), QString::fromUtf8(c.label)) << c.queue;
        EXPECT_TRUE(dlg.m_borderless->isHidden()) << c.queue;
    }
}

TEST_F(PrintSetupDialogTest, UnlistedPaperBecomesA4AndChangesReachTheAdapter)
{
    CPrintSetupDlg dlg(nullptr, nullptr, names);
    dlg.Initialise(0, 0, "", "", nullptr, nullptr);
    ASSERT_EQ(dlg.UtilityMode(), 256);
    EXPECT_EQ(dlg.m_size->currentText(), QStringLiteral("A4"));
    EXPECT_EQ(dlg.Epson().State().paperCode, 9);
    // Plain paper is not in slowMedia and offers two modes; the change to media 7 below takes them
    // away.
    EXPECT_EQ(dlg.m_quality->count(), 2);

    dlg.m_size->setCurrentText(QStringLiteral("はがき"));
    EXPECT_EQ(dlg.Epson().State().paperCode, 43);
    // Photo paper takes no fast mode: the mode box is disabled after the change.
    dlg.m_media->setCurrentText(QStringLiteral("写真用紙"));
    EXPECT_EQ(dlg.Epson().State().mediaType, 7);
    EXPECT_FALSE(dlg.m_quality->isEnabled());
    dlg.m_landscape->click();
    EXPECT_EQ(dlg.Epson().GetOrientation(), 2);
}

TEST_F(PrintSetupDialogTest, CancelLeavesTheApplicationsAdapter)
{
    CEPPrinterSetting app(driver);
    ASSERT_TRUE(app.AttachPrinter("EP-Office", 0));
    // The queue's default size 1234 is unlisted and the dialog would turn it into A4. Setting 9
    // beforehand lets the dialog's state equal the application's.
    app.SetPaperSize(9, 1, 0, 0);
    const CPrinterDriverState before = app.State();
    {
        // The dialog is destroyed before the last comparison, so neither reject nor the destructor
        // may write back to app.
        CPrintSetupDlg dlg(nullptr, nullptr, names);
        dlg.Initialise(256, 0, "", "", &app, nullptr);
        ASSERT_EQ(dlg.UtilityMode(), 256);
        EXPECT_EQ(dlg.Epson().State(), before);
        dlg.m_size->setCurrentText(QStringLiteral("はがき"));
        dlg.m_landscape->click();
        dlg.reject();
    }
    EXPECT_EQ(app.State(), before);
}

// Clicks the properties button as the user does and runs `edit` on the option editor it opens.
void EditProperties(CPrintSetupDlg& dlg, const std::function<void(CPrinterOptionsDlg&)>& edit)
{
    bool opened = false;
    // The click below returns only when the editor closes, so this runs inside the editor's own
    // event loop. The captured locals are still alive then.
    QTimer::singleShot(0, [&] {
        auto* editor = qobject_cast<CPrinterOptionsDlg*>(QApplication::activeModalWidget());
        opened = editor != nullptr;
        if (editor)
            edit(*editor);
        // An editor left open would keep the click from returning and hang the test.
        if (editor && editor->isVisible())
            editor->reject();
    });
    ASSERT_TRUE(dlg.m_properties->isEnabled());
    dlg.m_properties->click();
    EXPECT_TRUE(opened);
}

// Looks the choice up by its stored value, not its label: "7" finds the entry shown as "Photo". A
// failed ASSERT leaves only this function, and the caller goes on.
void Choose(CPrinterOptionsDlg& editor, const char* keyword, const char* choice)
{
    QComboBox* box = editor.OptionBox(QString::fromLatin1(keyword));
    ASSERT_NE(box, nullptr) << keyword;
    const int index = box->findData(QString::fromLatin1(choice));
    ASSERT_GE(index, 0) << choice;
    box->setCurrentIndex(index);
}

TEST_F(PrintSetupDialogTest, PropertiesEditorChoicesReachTheAdaptersJob)
{
    CPrintSetupDlg dlg(nullptr, nullptr, names);
    dlg.Initialise(0, 0, "", "", nullptr, nullptr);
    ASSERT_EQ(dlg.UtilityMode(), 256);
    EditProperties(dlg, [](CPrinterOptionsDlg& editor) {
        // The queue's options with the adapter's choices.
        EXPECT_EQ(editor.OptionBox("MediaType")->currentText(), QStringLiteral("Plain"));
        EXPECT_EQ(editor.OptionBox("MediaType")->count(), 3);
        EXPECT_EQ(editor.OptionBox("Duplex")->currentData().toString(), QStringLiteral("None"));
        // ColorModel belongs to the Laser queue; a keyword the queue lacks has no box.
        EXPECT_EQ(editor.OptionBox("ColorModel"), nullptr);
        Choose(editor, "MediaType", "7");
        Choose(editor, "Duplex", "DuplexNoTumble");
        editor.accept();
    });
    EXPECT_EQ(dlg.Epson().State().mediaType, 7);
    // The boxes are filled again: the photo paper takes no fast mode.
    EXPECT_EQ(dlg.m_media->currentText(), QStringLiteral("写真用紙"));
    EXPECT_FALSE(dlg.m_quality->isEnabled());
    const QStringList job = dlg.Epson().JobOptions();
    // Job options are a flat list in which each keyword is followed by its value, so two entries
    // from "Duplex" on give the pair.
    EXPECT_EQ(job.mid(job.indexOf("Duplex"), 2), QStringList({"Duplex", "DuplexNoTumble"}));

    // Back to the default: the choice leaves the job's options.
    EditProperties(dlg, [](CPrinterOptionsDlg& editor) {
        // The editor opens on the choice accepted last time, not on the queue's default.
        EXPECT_EQ(editor.OptionBox("Duplex")->currentData().toString(),
                  QStringLiteral("DuplexNoTumble"));
        Choose(editor, "Duplex", "None");
        editor.accept();
    });
    EXPECT_FALSE(dlg.Epson().JobOptions().contains("Duplex"));
}

TEST_F(PrintSetupDialogTest, PropertiesEditorCancelOrRefusalKeepsTheSettings)
{
    CPrintSetupDlg dlg(nullptr, nullptr, names);
    dlg.Initialise(0, 0, "", "", nullptr, nullptr);
    const CPrinterDriverState before = dlg.Epson().State();
    EditProperties(dlg, [&](CPrinterOptionsDlg& editor) {
        // This choice alone would be accepted. Together with the refused media it must not be
        // taken either, which the unchanged State() shows: OK applies all choices or none.
        Choose(editor, "Duplex", "DuplexNoTumble");
        // The queue refuses this media: OK keeps the editor open and says so.
        Choose(editor, "MediaType", "9");
        editor.accept();
        EXPECT_TRUE(editor.isVisible());
        EXPECT_EQ(editor.State(), before);
        editor.reject();
    });
    EXPECT_EQ(dlg.Epson().State(), before);
    EditProperties(dlg, [](CPrinterOptionsDlg& editor) {
        // Media 7 is one the queue accepts, so here it is the cancel alone that discards the
        // choice.
        Choose(editor, "MediaType", "7");
        editor.reject();
    });
    EXPECT_EQ(dlg.Epson().State(), before);
    EXPECT_EQ(dlg.m_media->currentText(), QStringLiteral("普通紙"));
}

// In mode 0 the changed options come from PlainJobOptions. Duplex stays at its default "None" and
// is left out, so only the ColorModel pair is expected.
TEST_F(PrintSetupDialogTest, PropertiesOfAPlainQueueGiveOnlyTheChangedOptions)
{
    CPrintSetupDlg dlg(nullptr, nullptr, names);
    dlg.Initialise(0, 0, "", "", nullptr, nullptr);
    dlg.SelectPrinter("Laser");
    ASSERT_EQ(dlg.UtilityMode(), 0);
    EXPECT_TRUE(dlg.PlainJobOptions().isEmpty());
    EditProperties(dlg, [](CPrinterOptionsDlg& editor) {
        EXPECT_EQ(editor.OptionBox("ColorModel")->currentData().toString(), QStringLiteral("RGB"));
        Choose(editor, "ColorModel", "Gray");
        editor.accept();
    });
    EXPECT_EQ(dlg.PlainJobOptions(), QStringList({"ColorModel", "Gray"}));
    // Another queue, or a cancelled editor, gives nothing.
    dlg.SelectPrinter("BJ-Photo");
    EXPECT_TRUE(dlg.PlainJobOptions().isEmpty());
}

} // namespace
