// The Photo CD options dialog: its radio groups load and store the two choices, the options
// callback asks it (or the profile) and its choice decides the size and depth of the picture
// that is decoded.
#include "PhotoCdFixture.h"
#include "TestFolders.h"

#include "catalog/CPhotoCDDialog.h"
#include "graphics/CPCD.h"
#include "platform/PackedDib.h"
#include "platform/Profile.h"

#include <QAbstractButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>

namespace {

// A dialog runner is set through a static function and may be a lambda that refers to locals of
// the test body, so TearDown removes it before another test can call it.
class PhotoCDDialog : public ::testing::Test {
protected:
    void TearDown() override { CPhotoCDDialog::SetDialogRunner(nullptr); }
    // Writes the values AskOptions starts from. With select 1 it takes size and colour without
    // asking, with 0 it shows the dialog with them preset. Both are positions within a radio
    // group, not button ids.
    void Config(int select, int size, int colour)
    {
        CProfile::WriteProfileInt(QStringLiteral("Config"), QStringLiteral("PcdSelect"), select);
        CProfile::WriteProfileInt(QStringLiteral("Config"), QStringLiteral("PcdImageSize"), size);
        CProfile::WriteProfileInt(QStringLiteral("Config"), QStringLiteral("PcdColor"), colour);
    }
    ScopedTestFolders folders;
};

// A missing button counts as not checked.
bool Checked(const CPhotoCDDialog& dlg, UINT id)
{
    QAbstractButton* b = dlg.Button(id);
    return b && b->isChecked();
}

} // namespace

TEST_F(PhotoCDDialog, RadioGroupsLoadAndStoreTheChoices)
{
    CPhotoCDDialog dlg;
    EXPECT_EQ(dlg.m_nSize, -1);
    EXPECT_EQ(dlg.m_nColor, -1);
    // Positions do not follow the order of the ids: size 2 is button 1334, while size 3 is button
    // 1333. The members are set before show, which loads them into the buttons, and are read again
    // after accept.
    dlg.m_nSize = 2;
    dlg.m_nColor = 1;
    dlg.show();
    EXPECT_TRUE(Checked(dlg, 1334)); // 512 x 768
    EXPECT_TRUE(Checked(dlg, 1338)); // full colour
    EXPECT_FALSE(Checked(dlg, 1333));
    dlg.Button(1333)->click();
    dlg.Button(1339)->click();
    dlg.accept();
    EXPECT_EQ(dlg.m_nSize, 3);
    EXPECT_EQ(dlg.m_nColor, 2);

    // A value outside a group chooses no button; OK then gives -1.
    CPhotoCDDialog outside;
    outside.m_nSize = 7;
    // The colour is valid, which shows that each group is handled by itself: the size becomes -1
    // while the colour stays 0.
    outside.m_nColor = 0;
    outside.show();
    for (UINT id : CPhotoCDDialog::kSizeIds)
        EXPECT_FALSE(Checked(outside, id)) << id;
    outside.accept();
    EXPECT_EQ(outside.m_nSize, -1);
    EXPECT_EQ(outside.m_nColor, 0);
    // Without a choice the conversions still give fixed codes instead of passing -1 on.
    EXPECT_EQ(CPhotoCDDialog::ResolutionCode(-1), 2);
    EXPECT_EQ(CPhotoCDDialog::FormatCode(-1), 13);
}

TEST_F(PhotoCDDialog, OptionsComeFromTheProfileOrTheDialog)
{
    int shown = 0;
    // The runner stands in for the user: it receives the filled dialog, sets the members directly,
    // and its return value acts as the button pressed.
    CPhotoCDDialog::SetDialogRunner([&](QDialog& d) {
        auto& dlg = dynamic_cast<CPhotoCDDialog&>(d);
        ++shown;
        EXPECT_EQ(dlg.m_nSize, 3); // the profile's values are the first choice
        EXPECT_EQ(dlg.m_nColor, 2);
        // Chosen to differ from the profile's 3 and 2, so the codes 1 and 11 below can only come
        // from the dialog, where the profile alone gives 4 and 10.
        dlg.m_nSize = 0;
        dlg.m_nColor = 1;
        return int(QDialog::Accepted);
    });
    int resolution = 0, format = 0;

    Config(1, 3, 2); // not asked
    EXPECT_EQ(CPhotoCDDialog::AskOptions(&resolution, &format), 1);
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(resolution, 4);
    EXPECT_EQ(format, 10);

    Config(0, 3, 2); // asked
    EXPECT_EQ(CPhotoCDDialog::AskOptions(&resolution, &format), 1);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(resolution, 1);
    EXPECT_EQ(format, 11);
    // The choice is not written back.
    EXPECT_EQ(CProfile::GetProfileInt(QStringLiteral("Config"), QStringLiteral("PcdImageSize"), 1),
              3);

    // Defaults: asked with 256 x 384 and 256 colours; cancel abandons the loading.
    CProfile::SetFileName(folders.Path(QStringLiteral("empty.ini")));
    // The profile now names another file, so the values written by Config no longer apply and the
    // defaults must reach the dialog.
    CPhotoCDDialog::SetDialogRunner([](QDialog& d) {
        auto& dlg = dynamic_cast<CPhotoCDDialog&>(d);
        EXPECT_EQ(dlg.m_nSize, 1);
        EXPECT_EQ(dlg.m_nColor, 0);
        return int(QDialog::Rejected);
    });
    EXPECT_EQ(CPhotoCDDialog::AskOptions(&resolution, &format), 0);
}

TEST_F(PhotoCDDialog, ChoiceDecidesTheDecodedSizeAndDepth)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("IMG0001.PCD"));
    ASSERT_TRUE(PhotoCdFixture().Write(path));
    // Select 0 makes AskOptions ask in every round, so each case's own choice replaces these
    // presets.
    Config(0, 1, 0);
    struct Case {
        int size, colour;
        // Each size step doubles both sides: position 0 gives 192 x 128, 1 gives 384 x 256, 2
        // gives 768 x 512. Only colour 1 decodes to 24 bits; 0 and 2 both give 8.
        int width, height, bits;
    } cases[] = {{0, 2, 192, 128, 8}, {2, 1, 768, 512, 24}, {1, 0, 384, 256, 8}};
    for (const Case& c : cases) {
        CPhotoCDDialog::SetDialogRunner([&](QDialog& d) {
            auto& dlg = dynamic_cast<CPhotoCDDialog&>(d);
            dlg.m_nSize = c.size;
            dlg.m_nColor = c.colour;
            return int(QDialog::Accepted);
        });
        int resolution = 0, format = 0;
        ASSERT_EQ(CPhotoCDDialog::AskOptions(&resolution, &format), 1);
        CGlobalMem dib;
        CPCD pcd;
        ASSERT_EQ(pcd.Load(path, resolution, format, dib), 0) << c.size;
        BITMAPINFOHEADER h{};
        // The header lies at the start of the decoded block, so the block must be at least that
        // long before it is copied out.
        ASSERT_GE(dib.Size(), sizeof h);
        std::memcpy(&h, dib.Data(), sizeof h);
        EXPECT_EQ(h.biWidth, c.width);
        // A DIB stored from the top row down has a negative height, so only the magnitude is
        // compared.
        EXPECT_EQ(std::abs(h.biHeight), c.height);
        EXPECT_EQ(h.biBitCount, c.bits);
    }
}
