// The photo panel of a photo card: the user's photo becomes the card's background and a sample
// decorative frame is laid over it, recoloured, and taken away, each with one undo step; the
// style page's controls each make one undo step, and the finished card is compared with a
// reference picture kept in tests/data (QUORVI_WRITE_REFERENCES=1 writes it anew).
#include "FrameTestSupport.h"
#include "TestPictures.h"
#include "quorvi_paths.h"

#include "app/CSheetRenderer.h"
#include "catalog/CPhotoFilePage.h"
#include "catalog/CPhotoFramePage.h"
#include "catalog/CPhotoPanel.h"
#include "catalog/CPhotoStylePage.h"
#include "graphics/CArchive.h"
#include "model/CTxBackGround.h"
#include "model/CTxEditSite.h"
#include "model/CTxImageParts.h"
#include "model/CTxPage.h"
#include "platform/CDC.h"
#include "platform/Cp932.h"
#include "print/CPrintSettings.h"
#include "res/CommandIds.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFocusEvent>
#include <QGroupBox>
#include <QImage>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>

// Both tests drive the panel through the frame, as a user's command would, with a temporary folder
// holding one photo as its source. The folder's profile entry and the photo card setting are made
// before the panel is opened. This test follows the photo and the frame through the sheet's pages
// and reads the results from the page and the document. The second works through the style page's
// controls, comparing the page's stored bytes around each, then draws the card into an image and
// holds it against the reference.
TEST_F(FrameFixture, PhotoPanelMakesAPhotoCardWithADecorativeFrame)
{
    CProgramFolder::SetProgramDir(QString::fromUtf8(QUORVI_DATA_DIR));
    QTemporaryDir photos;
    QImage photo(320, 200, QImage::Format_RGB32);
    photo.fill(QColor(40, 120, 200));
    ASSERT_TRUE(photo.save(QDir(photos.path()).filePath(QStringLiteral("holiday.jpg"))));
    CProfile::WriteProfileString(QStringLiteral("Inport"), QStringLiteral("BackgrdFile01"),
                                 cp932::FromQString(photos.path()));
    // The current settings are copied first, so the document keeps its other print settings.
    Doc().SetPrintSettings(CPrintSettings(Doc().GetPrintSettings()).SetPhotoCard(1));

    Frame().OnCommand(ID_PANEL_DESIGN); // the photo panel on a photo card
    ProcessEvents();
    auto* panel = dynamic_cast<CPhotoPanel*>(Frame().GetPanelView());
    ASSERT_NE(panel, nullptr);
    CPhotoSheet* sheet = panel->PhotoSheet();
    // The folder holds one file, so a single entry means that index 0 below is the photo just
    // written.
    ASSERT_EQ(sheet->FilePage()->Entries().size(), 1u);

    sheet->FilePage()->Choose(0);
    auto* background = dynamic_cast<CTxBackGround*>(View().GetCurrentPage()->GetBackGround());
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->GetPaintStyle().fillKind, 4);
    EXPECT_NE(background->GetPicture(), nullptr);

    sheet->setCurrentWidget(sheet->FramePage());
    // No events are processed in between: the frame index has to be loaded by the time
    // setCurrentWidget returns.
    ASSERT_TRUE(sheet->FramePage()->IndexLoaded());
    ASSERT_FALSE(sheet->FramePage()->Frames().empty());
    sheet->FramePage()->Choose(0);
    auto* frame = dynamic_cast<CTxImageParts*>(Doc().GetFrameImageParts());
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->IsMonochromeFrame());
    sheet->FramePage()->Refresh();
    // A COLORREF holds red in its low byte, so 0x0000FF is pure red. The check below reads the
    // pointer fetched before this call, so recolouring has to change the same part and not put a
    // new one in its place.
    sheet->FramePage()->ColorChosen(0x0000FF);
    EXPECT_EQ(frame->GetFrameColor(), COLORREF(0x0000FF));
    KeepPictureToLookAt(&Frame(), QStringLiteral("photo_card.png"));

    sheet->FramePage()->RemoveFrame();
    EXPECT_EQ(Doc().GetFrameImageParts(), nullptr);
    sheet->FilePage()->DeletePhoto();
    EXPECT_EQ(View().GetCurrentPage()->GetBackGround(), nullptr);
}

namespace {

QByteArray PhotoPageBytes(CQuorvi3Doc& doc, CTxPage* page)
{
    // The stored form serves as a snapshot: two states count as equal when Serialize writes the
    // same bytes, so state that it does not write goes unnoticed.
    QByteArray out;
    CArchive ar(&out, CArchive::store);
    ar.m_pDocument = &doc;
    page->Serialize(ar);
    // Closed before out is returned, so that nothing the archive may still hold is left out of the
    // comparison.
    ar.Close();
    return out;
}

// A photo of four coloured quarters with a dark stripe across, so that fit, trimming and
// rotation show.
void WriteQuarterPhoto(const QString& path)
{
    QImage photo(160, 120, QImage::Format_RGB32);
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x) {
            QRgb c = x < 80 ? (y < 60 ? qRgb(220, 40, 40) : qRgb(40, 170, 60))
                            : (y < 60 ? qRgb(40, 80, 220) : qRgb(240, 200, 40));
            // The stripe covers rows 55 to 64 and overrides the quarters meeting at row 60: (100,
            // 30) stays blue, (100, 60) turns dark and (10, 70) stays green.
            if (y >= 55 && y < 65)
                c = qRgb(30, 30, 30);
            photo.setPixel(x, y, c);
        }
    ASSERT_TRUE(photo.save(path, "JPG", 95));
}

// Every channel within 24 of the reference and at most 1 % of the pixels beyond 8.
void ComparePhotoCard(const QImage& rendered, const QString& name)
{
    const QString path = QDir(QStringLiteral(QUORVI_TEST_DATA)).filePath(name);
    // With the variable at 1 the rendering becomes the reference and nothing is compared, so such
    // a run cannot show a difference.
    if (qEnvironmentVariableIntValue("QUORVI_WRITE_REFERENCES") == 1) {
        ASSERT_TRUE(rendered.save(path));
        return;
    }
    QImage reference(path);
    ASSERT_FALSE(reference.isNull()) << "missing " << path.toStdString();
    reference = reference.convertToFormat(QImage::Format_RGB32);
    // The loops run over the rendering's size and read the reference at the same points, so
    // unequal sizes must stop here.
    ASSERT_EQ(reference.size(), rendered.size());
    int beyond = 0, worst = 0;
    for (int y = 0; y < rendered.height(); ++y)
        for (int x = 0; x < rendered.width(); ++x) {
            const QRgb a = rendered.pixel(x, y), b = reference.pixel(x, y);
            // The worst channel decides: (100, 50, 200) against (104, 50, 190) differs by 4, 0 and
            // 10, so d is 10, which counts as beyond 8 but stays within 24.
            const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                    std::abs(qBlue(a) - qBlue(b))});
            worst = std::max(worst, d);
            beyond += d > 8;
        }
    EXPECT_LE(worst, 24) << name.toStdString();
    // Integer division rounds the allowance down: 300 x 200 pixels allow 600 beyond, an image of
    // fewer than 100 pixels none.
    EXPECT_LE(beyond, rendered.width() * rendered.height() / 100) << name.toStdString();
}

} // namespace

TEST_F(FrameFixture, PhotoStylePageMakesOneUndoStepPerControlAndTheCardMatchesItsReference)
{
    CProgramFolder::SetProgramDir(QString::fromUtf8(QUORVI_DATA_DIR));
    QTemporaryDir photos;
    WriteQuarterPhoto(QDir(photos.path()).filePath(QStringLiteral("quarters.jpg")));
    CProfile::WriteProfileString(QStringLiteral("Inport"), QStringLiteral("BackgrdFile01"),
                                 cp932::FromQString(photos.path()));
    Doc().SetPrintSettings(CPrintSettings(Doc().GetPrintSettings()).SetPhotoCard(1));
    Frame().OnCommand(ID_PANEL_DESIGN);
    ProcessEvents();
    auto* panel = dynamic_cast<CPhotoPanel*>(Frame().GetPanelView());
    ASSERT_NE(panel, nullptr);
    CPhotoSheet* sheet = panel->PhotoSheet();
    ASSERT_EQ(sheet->count(), 3);
    EXPECT_EQ(sheet->tabText(2), QStringLiteral("写真調整"));

    ASSERT_EQ(sheet->FilePage()->Entries().size(), 1u);
    sheet->FilePage()->Choose(0);
    sheet->setCurrentWidget(sheet->FramePage());
    ASSERT_FALSE(sheet->FramePage()->Frames().empty());
    sheet->FramePage()->Choose(0);
    sheet->FramePage()->ColorChosen(RGB(0, 90, 160));
    sheet->setCurrentWidget(sheet->StylePage());
    CPhotoStylePage& style = *sheet->StylePage();
    ASSERT_TRUE(style.IsInitialised());
    // A disabled Qt button ignores click(), so the fit step below needs this box enabled.
    ASSERT_TRUE(style.FitBox()->isEnabled());

    // Each control: one undo step that brings back the page exactly, and a redo.
    auto step = [&](const char* name, const std::function<void()>& action) {
        SCOPED_TRACE(name);
        // The page is asked for anew for each snapshot, as undo and redo may put other objects in
        // place.
        const QByteArray before = PhotoPageBytes(Doc(), View().GetCurrentPage());
        action();
        const QByteArray after = PhotoPageBytes(Doc(), View().GetCurrentPage());
        // Without a change here, the undo below could take back an earlier step instead.
        EXPECT_NE(after, before);
        View().OnCommand(ID_EDIT_UNDO);
        EXPECT_EQ(PhotoPageBytes(Doc(), View().GetCurrentPage()), before);
        // The redo leaves the change standing, so the steps build on each other and the final
        // checks see their sum.
        View().OnCommand(ID_EDIT_REDO);
        EXPECT_EQ(PhotoPageBytes(Doc(), View().GetCurrentPage()), after);
    };
    step("fit", [&] { style.FitGroup()->button(CTxBackGround::kCustom)->click(); });
    step("fade", [&] { style.FadeGroup()->button(1)->click(); });
    step("blur", [&] { style.LevelGroup()->button(2)->click(); });
    step("side", [&] { style.Side(1)->click(); });
    // A spin box signals only a changed value, so the number must differ from the one it holds.
    step("rotation", [&] { style.Rotation()->setValue(10); });
    // Reset has to change the page, yet the checks below still expect the custom fit, the fade and
    // the blur set before it; only the rotation is set again.
    step("reset", [&] { style.ResetButton()->click(); });
    step("rotation again", [&] { style.Rotation()->setValue(8); });

    // Typing in the rotation box switches the main frame to the accelerators without editing
    // keys, and back when the box is left.
    QFocusEvent in(QEvent::FocusIn), out(QEvent::FocusOut);
    // sendEvent delivers at once and leaves ownership with the caller, so events on the stack will
    // do and the table can be read on the next line.
    QCoreApplication::sendEvent(style.Rotation(), &in);
    EXPECT_EQ(Frame().GetAccelTable(), IDR_PANEL_EDITING);
    QCoreApplication::sendEvent(style.Rotation(), &out);
    EXPECT_EQ(Frame().GetAccelTable(), IDR_MAINFRAME);

    auto* background = dynamic_cast<CTxBackGround*>(View().GetCurrentPage()->GetBackGround());
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->GetFitMode(), int(CTxBackGround::kCustom));
    EXPECT_EQ(background->GetPictureStyle().lightTone, 1);
    EXPECT_EQ(background->GetPictureStyle().rotation, 8.0);
    EXPECT_EQ(background->GetBlockEffect().blur, 10);
    // 1 | 4 | 8 is 13: of the four low bits only the one worth 2 is off, after the single click on
    // Side(1).
    EXPECT_EQ(background->GetBlockEffect().options & 15, 1 | 4 | 8);

    // The card as printed in label mode, one pixel for 20 design units (2 mm).
    const DRect label = Doc().GetCurrentLabelRect(&View());
    const int w = int(label.right - label.left), h = int(label.bottom - label.top);
    // A label of 900 x 550 units would give 45 x 27 pixels, the half pixel being cut off.
    QImage card(w / 20, h / 20, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so whatever the drawing leaves uncovered must be white
    // beforehand.
    card.fill(Qt::white);
    {
        CTxEditSite site;
        CSheetRenderOptions options;
        options.currentPage = View().GetCurrentPage();
        options.site = &site;
        CDC dc;
        dc.AttachImage(&card);
        // The mapping mode comes first, since in GDI the extents count only in a scalable mode.
        // With 900 units on 45 pixels, a point 200 units right of label.left lands on pixel 10.
        dc.SetMapMode(MM_ANISOTROPIC);
        dc.SetWindowExt(w, h);
        dc.SetViewportExt(card.width(), card.height());
        dc.SetWindowOrg(int(label.left), int(label.top));
        CSheetRenderer(Doc(), options).Draw(&dc);
    }
    // Kept before the comparison, so the pictures are there to look at when it fails.
    KeepPictureToLookAt(card, QStringLiteral("photo_card_styled.png"));
    KeepPictureToLookAt(&style, QStringLiteral("photo_style_page.png"));
    KeepPictureToLookAt(sheet->FilePage(), QStringLiteral("photo_file_page.png"));
    ComparePhotoCard(card, QStringLiteral("photo_card_styled.png"));
}
