// The image panel's TWAIN button: off without a scanner, and with one it scans a picture into
// the card.
#include "FrameTestSupport.h"
#include "SaneTestConfig.h"

#include "app/CQuorvi3App.h"
#include "catalog/CScanSettingsDialog.h"
#include "catalog/CTwainClient.h"
#include "model/CTxImageParts.h"
#include "res/CommandIds.h"
#include "sheets/CViewImage.h"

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
    Frame().OnCommand(ID_PANEL_IMAGE);
    ProcessEvents();
    ASSERT_NE(TwainButton(), nullptr);
    EXPECT_FALSE(TwainButton()->isEnabled()) << "no scanner was found";

    ScopedSaneConfig sane(true);
    if (!CTwainClient::IsTwainAvailable())
        GTEST_SKIP() << "the SANE test backend cannot be loaded here";
    app.m_bTwainAvailable = 1;
    Frame().UpdateCommandUI();
    ASSERT_TRUE(TwainButton()->isEnabled());
    CTwainClient::SetDialogRunner([](QDialog& d) {
        auto& dlg = dynamic_cast<CScanSettingsDialog&>(d);
        dlg.m_dResolution = 30;
        dlg.m_area = QRectF(0, 0, 30, 20);
        return int(QDialog::Accepted);
    });
    const int before = View().GetCurrentPage()->GetPartsCount();
    TwainButton()->click();
    ASSERT_EQ(View().GetCurrentPage()->GetPartsCount(), before + 1);
    EXPECT_NE(dynamic_cast<CTxImageParts*>(View().GetCurrentPage()->GetPartsList().front()),
              nullptr);
}
