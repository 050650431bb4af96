// Scanning a picture into the card through the scanner client and SANE's "test" device: the
// settings the user chooses decide the picture's size and depth; cancelling the settings or the
// transfer leaves the card as it was; without a scanner the user is told.
#include "CanvasTestSupport.h"
#include "SaneTestConfig.h"
#include "TestPictures.h"

#include "catalog/CScanSettingsDialog.h"
#include "catalog/CTwainClient.h"
#include "graphics/CDIB.h"
#include "model/CTxImageParts.h"
#include "platform/MessageBox.h"
#include "platform/PackedDib.h"

#include <QFile>
#include <QProgressDialog>
#include <QSet>
#include <QTemporaryDir>
#include <cmath>

using namespace canvastest;

namespace {

// The scanner client asks for its settings and reports progress through static hooks. The tests
// put their answers there and then call InsertScannedImage, which runs the whole scan before it
// returns.
class ViewScan : public CanvasView {
protected:
    void TearDown() override
    {
        // The hooks are static and would outlive the test, together with references to its local
        // variables, so they are cleared before the next test can scan.
        CTwainClient::SetDialogRunner(nullptr);
        CTwainClient::SetProgressHook(nullptr);
        CanvasView::TearDown();
    }
    // The settings dialog answers with these choices (area in mm from the top-left corner).
    void Choose(double dpi, const QString& mode, double wMm, double hMm)
    {
        // The choices are captured by value because the lambda runs later, from within the scan,
        // when the arguments of Choose are gone.
        CTwainClient::SetDialogRunner([=](QDialog& d) {
            auto* dlg = dynamic_cast<CScanSettingsDialog*>(&d);
            // An ASSERT cannot be used in a lambda that returns a value. A wrong dialog is
            // therefore recorded as a failure and then rejected by hand, before the pointer is
            // used.
            EXPECT_NE(dlg, nullptr);
            if (!dlg)
                return int(QDialog::Rejected);
            // The wanted mode must be among those the device offers, or the choice below would ask
            // for something the dialog could not have given.
            EXPECT_TRUE(dlg->m_modes.contains(mode));
            EXPECT_FALSE(dlg->m_resolutions.empty());
            EXPECT_FALSE(dlg->m_limits.isEmpty());
            dlg->m_dResolution = dpi;
            dlg->m_strMode = mode;
            dlg->m_area = QRectF(0, 0, wMm, hMm);
            return int(QDialog::Accepted);
        });
    }
    // A newly inserted part stands at the front of the list, so this yields the picture just
    // scanned. It is null for an empty page or when the front part is not a picture.
    CTxImageParts* FrontImage()
    {
        return page->GetPartsList().empty()
            ? nullptr
            : dynamic_cast<CTxImageParts*>(page->GetPartsList().front());
    }
};

} // namespace

TEST_F(ViewScan, ScannedPictureHasTheChosenSizeAndDepth)
{
    // The configuration has to be in place before the availability is asked, and it stays in force
    // until the end of the test.
    ScopedSaneConfig sane(true);
    if (!CTwainClient::IsTwainAvailable())
        GTEST_SKIP() << "the SANE test backend cannot be loaded here";

    struct Case {
        double dpi;
        const char* mode;
        int bits;
    } cases[] = {{50, "Color", 24}, {100, "Gray", 8}};
    // One inch by half an inch, so the size in pixels follows directly from the resolution: 50 x
    // 25 at 50 dpi and 100 x 50 at 100 dpi.
    const double wMm = 25.4, hMm = 12.7;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // The pictures of earlier passes stay on the card, so the count is compared with its value
        // before this scan.
        const int before = page->GetPartsCount();
        // Cleared in each pass, so that the flag found set below comes from this scan.
        doc.SetModifiedFlag(FALSE);
        Choose(c.dpi, QString::fromLatin1(c.mode), wMm, hMm);
        ASSERT_EQ(doc.InsertScannedImage(), 1);
        EXPECT_TRUE(CMessageBoxScript::History().empty());
        ASSERT_EQ(page->GetPartsCount(), before + 1);
        CTxImageParts* image = FrontImage();
        ASSERT_NE(image, nullptr);
        EXPECT_TRUE(page->IsSelected(image));
        EXPECT_TRUE(doc.IsModified());
        const CDIB* dib = image->GetDIB();
        ASSERT_NE(dib, nullptr);
        EXPECT_EQ(dib->GetBitCount(), c.bits);
        // The device rounds the area to its own steps.
        EXPECT_NEAR(dib->GetWidth(), wMm / 25.4 * c.dpi, 3);
        EXPECT_NEAR(dib->GetHeight(), hMm / 25.4 * c.dpi, 3);
        // Centred on the label.
        const DRect box = image->GetPointsBox();
        // The sum of two opposite edges is twice the centre, so a tolerance of 2 allows the centre
        // to be off by one unit.
        EXPECT_NEAR(box.left + box.right, 0, 2);
        EXPECT_NEAR(box.top + box.bottom, 0, 2);
    }
}

TEST_F(ViewScan, CancelledSettingsOrTransferLeaveTheCardUnchanged)
{
    ScopedSaneConfig sane(true);
    if (!CTwainClient::IsTwainAvailable())
        GTEST_SKIP() << "the SANE test backend cannot be loaded here";
    doc.SetModifiedFlag(FALSE);
    const int before = page->GetPartsCount();

    // The first way out: the settings are rejected, so the insertion reports 0 before a transfer
    // is chosen.
    CTwainClient::SetDialogRunner([](QDialog&) { return int(QDialog::Rejected); });
    EXPECT_EQ(doc.InsertScannedImage(), 0);

    Choose(100, QStringLiteral("Color"), 50, 50);
    // Counts how often the progress hook is called. It must be exactly once: the transfer was
    // reached, and it did not go on after the cancel.
    int looks = 0;
    CTwainClient::SetProgressHook([&](QProgressDialog& p) {
        ++looks;
        p.cancel();
    });
    EXPECT_EQ(doc.InsertScannedImage(), 0);
    EXPECT_EQ(looks, 1);

    EXPECT_EQ(page->GetPartsCount(), before);
    // Checked once for both ways out; either of them setting the flag would show here.
    EXPECT_FALSE(doc.IsModified());
    EXPECT_TRUE(CMessageBoxScript::History().empty()) << "a cancel is not an error";
    // The client is closed again: a further scan opens the scanner anew.
    CTwainClient twain;
    EXPECT_EQ(twain.IsSourceOpen(), 0);
}

TEST_F(ViewScan, WithoutScannerTheUserIsTold)
{
    ScopedSaneConfig sane(false);
    // The user must get one message and no picture, and the card must keep its parts.
    EXPECT_EQ(CTwainClient::IsTwainAvailable(), 0);
    const int before = page->GetPartsCount();
    EXPECT_EQ(doc.InsertScannedImage(), 0);
    ASSERT_EQ(CMessageBoxScript::History().size(), 1u);
    EXPECT_EQ(CMessageBoxScript::History().back().text,
              QStringLiteral("TWAINソースオープンエラー"));
    EXPECT_EQ(page->GetPartsCount(), before);
}

TEST_F(ViewScan, ColourInThreeFramesGivesTheSamePictureAsInOne)
{
    QImage pictures[2];
    // The same scan runs twice with the same test picture; the configuration differs in the
    // three-pass setting alone, so any difference between the pictures comes from joining the
    // separate colour frames.
    for (int threePass = 0; threePass < 2; ++threePass) {
        ScopedSaneConfig sane(true,
                              QByteArray("test-picture \"Color pattern\"\nthree-pass ") +
                                  (threePass ? "true" : "false") + "\n");
        if (!CTwainClient::IsTwainAvailable())
            GTEST_SKIP() << "the SANE test backend cannot be loaded here";
        Choose(50, QStringLiteral("Color"), 40, 20);
        ASSERT_EQ(doc.InsertScannedImage(), 1);
        const CDIB* dib = FrontImage()->GetDIB();
        ASSERT_EQ(dib->GetBitCount(), 24);
        pictures[threePass] = dib::PackedToImage(dib->GetBits(), dib->GetSize());
    }
    // Two null images compare equal, so the comparison below means something only after this
    // check.
    ASSERT_FALSE(pictures[0].isNull());
    KeepPictureToLookAt(pictures[0], QStringLiteral("scanned_pattern.png"));
    EXPECT_TRUE(pictures[0] == pictures[1]);
    // The pattern has pure red, green and blue bars, red at the top.
    QSet<QRgb> colours;
    int firstRed = -1, firstBlue = -1;
    for (int y = 0; y < pictures[0].height(); ++y)
        for (int x = 0; x < pictures[0].width(); ++x) {
            // The alpha byte is masked off, so the colours can be compared as plain RGB values.
            const QRgb c = pictures[0].pixel(x, y) & 0xFFFFFF;
            colours.insert(c);
            // Rows are visited from top to bottom, so the first hit is the topmost row with that
            // colour.
            if (c == 0xFF0000 && firstRed < 0)
                firstRed = y;
            if (c == 0x0000FF && firstBlue < 0)
                firstBlue = y;
        }
    // Red above blue shows that the two channels are not swapped. A missing red would leave -1 and
    // pass here as well, which is why the colours are also looked up one by one.
    EXPECT_LT(firstRed, firstBlue);
    EXPECT_TRUE(colours.contains(0xFF0000));
    EXPECT_TRUE(colours.contains(0x00FF00));
    EXPECT_TRUE(colours.contains(0x0000FF));
}

TEST_F(ViewScan, LineartKeepsBlackAndWhite)
{
    // Both pictures are needed: with one alone, a result that is always black or always white
    // would pass.
    for (const char* picture : {"Solid black", "Solid white"}) {
        SCOPED_TRACE(picture);
        ScopedSaneConfig sane(true, QByteArray("depth 1\ntest-picture \"") + picture + "\"\n");
        if (!CTwainClient::IsTwainAvailable())
            GTEST_SKIP() << "the SANE test backend cannot be loaded here";
        // The mode is still gray; the depth of 1 in the configuration is what makes the result a
        // 1-bit picture.
        Choose(50, QStringLiteral("Gray"), 20, 10);
        ASSERT_EQ(doc.InsertScannedImage(), 1);
        const CDIB* dib = FrontImage()->GetDIB();
        ASSERT_EQ(dib->GetBitCount(), 1);
        const QImage image = dib::PackedToImage(dib->GetBits(), dib->GetSize());
        // Index 6 is the first letter after "Solid ", which is 'b' for black and 'w' for white.
        const QRgb expected = picture[6] == 'b' ? 0x000000 : 0xFFFFFF;
        EXPECT_EQ(image.pixel(0, 0) & 0xFFFFFF, expected);
        EXPECT_EQ(image.pixel(image.width() - 1, image.height() - 1) & 0xFFFFFF, expected);
    }
}
