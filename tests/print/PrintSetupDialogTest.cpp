#include "ScriptedPrinterDriver.h"
#include "print/CPrintSetupDlg.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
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
        ep.slowMedia = {7};
        ep.defaults.paperCode = 1234; // a size the queue does not list
        driver->queues[QStringLiteral("EP-Slow")] = ep;
        driver->queues[QStringLiteral("EP-Slow")].defaults.mediaType = 7;

        ScriptedQueue& bj = driver->queues[QStringLiteral("BJ-Photo")];
        bj.make = QStringLiteral("Canon BJ F1");
        bj.lists[DriverList::PaperSize] = {{9, "A4"}};
        bj.lists[DriverList::PaperSource] = {{7, "オートシートフィーダ"}};
        bj.lists[DriverList::Cartridge] = {{1, "カラー"}, {2, "フォト"}};
        bj.lists[DriverList::MediaType] = {{1, "普通紙"}, {5, "光沢紙"}};
        bj.lists[DriverList::Quality] = {{1, ""}, {2, ""}};

        driver->queues[QStringLiteral("Laser")].make = QStringLiteral("HP LaserJet");
        CPrinterDriver::SetDefault(driver);
    }
    void TearDown() override { CPrinterDriver::SetDefault(nullptr); }

    std::shared_ptr<ScriptedPrinterDriver> driver;
    const QStringList names{"EP-Office", "EP-Slow", "BJ-Photo", "Laser"};
};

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
    app.SetPaperSize(9, 1, 0, 0);
    const CPrinterDriverState before = app.State();
    {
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

} // namespace
