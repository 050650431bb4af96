// The image panel's TWAIN button: off without a scanner, and with one it scans a picture into
// the card.
#include "FrameTestSupport.h"
#include "MenuClicks.h"
#include "SaneTestConfig.h"
#include "WindowInput.h"

#include "app/CQuorvi3App.h"
#include "catalog/CImageCataloguePanel.h"
#include "catalog/CScanSettingsDialog.h"
#include "catalog/CTwainClient.h"
#include "model/CTxImageParts.h"
#include "res/CommandIds.h"
#include "sheets/CViewImage.h"

#include <QDialog>
#include <QPushButton>

namespace {

class FrameScan : public FrameFixture {
protected:
    void TearDown() override { CTwainClient::SetDialogRunner(nullptr); }
    QPushButton* TwainButton()
    {
        auto* panel = dynamic_cast<CViewImage*>(Frame().GetPanelView());
        return panel ? panel->TwainButton() : nullptr;
    }
    CQuorvi3App app;
};

} // namespace

TEST_F(FrameScan, TwainButtonFollowsTheScannerAndScansIntoTheCard)
{
    ASSERT_TRUE(ShowFrame(1024, 700));
    Frame().OnCommand(ID_PANEL_IMAGE);
    ProcessEvents();
    ASSERT_NE(TwainButton(), nullptr);
    EXPECT_FALSE(TwainButton()->isEnabled()) << "no scanner was found";

    // A scanner is found as the user finds one: the TWAIN setup command of the tools menu (the
    // list of scanners it shows is closed). The frame's update then turns the button on.
    ScopedSaneConfig sane(true);
    if (!CTwainClient::IsTwainAvailable())
        GTEST_SKIP() << "the SANE test backend cannot be loaded here";
    CTwainClient::SetDialogRunner([](QDialog& d) {
        auto* settings = dynamic_cast<CScanSettingsDialog*>(&d);
        if (!settings)
            return int(QDialog::Rejected);
        settings->m_dResolution = 30;
        settings->m_area = QRectF(0, 0, 30, 20);
        return int(QDialog::Accepted);
    });
    QMenu* tools = OpenMenu(&Frame(), QStringLiteral("ツール"));
    ASSERT_NE(tools, nullptr);
    ASSERT_TRUE(ClickItem(tools, QStringLiteral("TWAIN設定(&T)...")));
    ProcessEvents();
    ASSERT_TRUE(windowinput::WaitFor([&] { return TwainButton()->isEnabled(); }));

    const int before = View().GetCurrentPage()->GetPartsCount();
    auto* panel = dynamic_cast<CImageCataloguePanel*>(Frame().GetPanelView());
    ASSERT_NE(panel, nullptr);
    panel->ensureWidgetVisible(TwainButton());
    ProcessEvents();
    windowinput::Click(TwainButton());
    ASSERT_EQ(View().GetCurrentPage()->GetPartsCount(), before + 1);
    EXPECT_NE(dynamic_cast<CTxImageParts*>(View().GetCurrentPage()->GetPartsList().front()),
              nullptr);
}
