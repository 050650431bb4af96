// The photo panel of a photo card: the user's photo becomes the card's background and a sample
// decorative frame is laid over it, recoloured, and taken away, each with one undo step.
#include "FrameTestSupport.h"
#include "quorvi_paths.h"

#include "catalog/CPhotoFilePage.h"
#include "catalog/CPhotoFramePage.h"
#include "catalog/CPhotoPanel.h"
#include "model/CTxBackGround.h"
#include "model/CTxImageParts.h"
#include "platform/Cp932.h"
#include "print/CPrintSettings.h"
#include "res/CommandIds.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

TEST_F(FrameFixture, PhotoPanelMakesAPhotoCardWithADecorativeFrame)
{
    CProgramFolder::SetProgramDir(QString::fromUtf8(QUORVI_DATA_DIR));
    QTemporaryDir photos;
    QImage photo(320, 200, QImage::Format_RGB32);
    photo.fill(QColor(40, 120, 200));
    ASSERT_TRUE(photo.save(QDir(photos.path()).filePath(QStringLiteral("holiday.jpg"))));
    CProfile::WriteProfileString(QStringLiteral("Inport"), QStringLiteral("BackgrdFile01"),
                                 cp932::FromQString(photos.path()));
    Doc().SetPrintSettings(CPrintSettings(Doc().GetPrintSettings()).SetPhotoCard(1));

    Frame().OnCommand(ID_PANEL_DESIGN); // the photo panel on a photo card
    ProcessEvents();
    auto* panel = dynamic_cast<CPhotoPanel*>(Frame().GetPanelView());
    ASSERT_NE(panel, nullptr);
    CPhotoSheet* sheet = panel->PhotoSheet();
    ASSERT_EQ(sheet->FilePage()->Entries().size(), 1u);

    sheet->FilePage()->Choose(0);
    auto* background = dynamic_cast<CTxBackGround*>(View().GetCurrentPage()->GetBackGround());
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->GetPaintStyle().fillKind, 4);
    EXPECT_NE(background->GetPicture(), nullptr);

    sheet->setCurrentWidget(sheet->FramePage());
    ASSERT_TRUE(sheet->FramePage()->IndexLoaded());
    ASSERT_FALSE(sheet->FramePage()->Frames().empty());
    sheet->FramePage()->Choose(0);
    auto* frame = dynamic_cast<CTxImageParts*>(Doc().GetFrameImageParts());
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->IsMonochromeFrame());
    sheet->FramePage()->Refresh();
    sheet->FramePage()->ColorChosen(0x0000FF);
    EXPECT_EQ(frame->GetFrameColor(), COLORREF(0x0000FF));
    if (const char* out = std::getenv("QUORVI_SHOTS"))
        Frame().grab().save(QString::fromLocal8Bit(out) + QStringLiteral("/photo_card.png"));

    sheet->FramePage()->RemoveFrame();
    EXPECT_EQ(Doc().GetFrameImageParts(), nullptr);
    sheet->FilePage()->DeletePhoto();
    EXPECT_EQ(View().GetCurrentPage()->GetBackGround(), nullptr);
}
