// Pictures from folders and files whose names Shift-JIS cannot hold (emoji, 𠮷, Hangul): the
// image panel's file page (挿入) and the picture command put them on the card, the background
// panel lays one behind it, nothing is refused for its name, and the card, saved and printed by
// a fresh start of the program, shows them all.
#include "FrameTestSupport.h"
#include "PdfPrintSupport.h"
#include "ProgramRun.h"
#include "SheetTestSupport.h"
#include "TestPictures.h"
#include "UserClick.h"
#include "quorvi_paths.h"

#include "app/CPreviewFileDialog.h"
#include "app/FileDialogFolder.h"
#include "catalog/CBackGroundCataloguePanel.h"
#include "catalog/CCatalogueBrowser.h"
#include "catalog/CImageCataloguePanel.h"
#include "catalog/CViewerFilePage.h"
#include "graphics/CDIB.h"
#include "model/CTxBackGround.h"
#include "model/CTxImageParts.h"
#include "model/CTxWmfParts.h"
#include "platform/Cp932.h"
#include "print/CPrintSettings.h"
#include "res/CommandIds.h"

#include <QAction>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

namespace {

using namespace sheettest;

class PictureNames : public FrameFixture {
protected:
    void SetUp() override
    {
        FrameFixture::SetUp();
        CProgramFolder::SetProgramDir(QString::fromUtf8(QUORVI_DATA_DIR));
        // One label of 600 x 400 on a sheet of 1000 x 600, its centre at (320, 300).
        SetFixedPaper(Doc(), 1000, 600, {Block(1, 1, 600, 400, 20, 100)});
        Doc().SetPrintSettings(CPrintSettings(Doc().GetPrintSettings()).SetUseCardData(0));
    }
    void TearDown() override { CPreviewFileDialog::SetRunner({}); }

    // A picture of one colour written in the test's folder under name (its folders made).
    QString Picture(const QString& name, QColor colour, int w = 120, int h = 80)
    {
        const QString path = m_folders.Path(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(colour);
        EXPECT_TRUE(image.save(path)) << path.toStdString();
        return path;
    }

    // On a catalogue panel: a click on the file tab, the file's folder chosen in the tree and
    // its thumbnail clicked.
    static void ChooseOnFilePage(CCatalogueBrowser* browser, const QString& file)
    {
        QTabBar* tabs = browser->Tabs()->tabBar();
        UserClick(tabs, tabs->tabRect(1).center());
        ASSERT_EQ(browser->Tabs()->currentIndex(), 1);
        CViewerFilePage* page = browser->FilePage();
        ASSERT_EQ(page->ExpandToPath(QFileInfo(file).absolutePath(), true), 1);
        int index = -1;
        for (std::size_t i = 0; i < page->Items().size(); ++i)
            if (page->Items()[i]->m_strName == file)
                index = int(i);
        ASSERT_GE(index, 0) << "listed: " << file.toStdString();
        page->ClickThumbnail(index);
        EXPECT_EQ(browser->GetChosenFile(), file);
    }
};

TEST_F(PictureNames, PicturesFromFoldersNamedBeyondShiftJisGoOnTheCardAndArePrinted)
{
    ASSERT_TRUE(ShowFrame(1024, 700));
    CTxPage* card = View().GetCurrentPage();
    ASSERT_NE(card, nullptr);

    // The background from a folder named with an emoji, through the background panel.
    Frame().OnCommand(ID_PANEL_BACKGROUND);
    ProcessEvents();
    auto* backgrounds = dynamic_cast<CBackGroundCataloguePanel*>(Frame().GetPanelView());
    ASSERT_NE(backgrounds, nullptr);
    const QColor pale(200, 225, 240);
    ChooseOnFilePage(backgrounds->Browser(),
                     Picture(QStringLiteral("背景 😀/bg.png"), pale, 300, 200));
    auto* background = dynamic_cast<CTxBackGround*>(card->GetBackGround());
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->GetPaintStyle().fillKind, 4);

    // A metafile from the emoji folder, through the picture command, behind the pictures.
    const QString star = m_folders.Path(QStringLiteral("emoji😀/star.wmf"));
    QDir().mkpath(QFileInfo(star).absolutePath());
    ASSERT_TRUE(QFile::copy(QStringLiteral(QUORVI_DATA_DIR "/ILLUST/shapes/star.wmf"), star));
    QString chosen;
    CPreviewFileDialog::SetRunner([&](CPreviewFileDialog& dialog) {
        dialog.selectFile(chosen);
        return int(QDialog::Accepted);
    });
    chosen = star;
    Frame().FindAction(ID_INSERT_PICTURE)->trigger();
    ASSERT_EQ(card->GetPartsCount(), 1);
    ASSERT_NE(dynamic_cast<CTxWmfParts*>(card->GetPartsList().front()), nullptr);

    // Pictures through the image panel's 挿入 and through the picture command, each moved to a
    // corner of its own.
    struct Case {
        const char* file;
        QColor colour;
        bool panel;
        DPoint at;
    };
    const Case cases[] = {
        {"emoji😀/a.png", QColor(220, 30, 30), true, {-180, -100}},
        {"plain/😀.png", QColor(30, 160, 30), true, {180, -100}},
        {"𠮷野家 pics/𠮷.png", QColor(30, 30, 220), false, {-180, 100}},
        {"한글 dir/a.png", QColor(200, 40, 200), false, {180, 100}},
    };
    Frame().OnCommand(ID_PANEL_IMAGE);
    ProcessEvents();
    auto* images = dynamic_cast<CImageCataloguePanel*>(Frame().GetPanelView());
    ASSERT_NE(images, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = Picture(QString::fromUtf8(c.file), c.colour);
        const int before = card->GetPartsCount();
        if (c.panel) {
            ChooseOnFilePage(images->Browser(), path);
            QPushButton* insert = images->Browser()->InsertButton();
            UserClick(insert, insert->rect().center());
        } else {
            chosen = path;
            Frame().FindAction(ID_INSERT_PICTURE)->trigger();
        }
        ASSERT_EQ(card->GetPartsCount(), before + 1);
        auto* picture = dynamic_cast<CTxImageParts*>(card->GetPartsList().front());
        ASSERT_NE(picture, nullptr);
        ASSERT_NE(picture->GetDIB(), nullptr);
        EXPECT_EQ(picture->GetDIB()->GetWidth(), 120);
        // The stored path keeps what Shift-JIS holds of the name: a reference only.
        EXPECT_EQ(picture->GetPath(), cp932::FromQString(path));
        picture->Offset(c.at.x, c.at.y);
        // Back in the image panel for the next one.
        Frame().OnCommand(ID_PANEL_IMAGE);
        ProcessEvents();
        images = dynamic_cast<CImageCataloguePanel*>(Frame().GetPanelView());
        ASSERT_NE(images, nullptr);
    }
    EXPECT_TRUE(CMessageBoxScript::History().empty()) << "nothing refused, nothing said";
    // The picture dialog starts in the last folder chosen, as it is named.
    EXPECT_EQ(PictureDialogStartFolder(), m_folders.Path(QStringLiteral("한글 dir")));
    KeepPictureToLookAt(&Frame(), QStringLiteral("picture_names_frame.png"));

    const QString saved = m_folders.Path(QStringLiteral("カード 😀/pictures.3zk"));
    QDir().mkpath(QFileInfo(saved).absolutePath());
    ASSERT_TRUE(Doc().OnSaveDocument(saved));
    ResetFrame();

    // A fresh start of the program opens the card and prints it.
    ProgramTestFolders folders;
    const QString pdf = folders.Path(QStringLiteral("printed.pdf"));
    const ProgramRun run = RunProgram(folders, {QStringLiteral("/pt"), saved, pdf});
    ASSERT_TRUE(run.finished);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const QImage printed = pdfprint::Rasterise(pdf, 254, folders.Path(QStringLiteral("page")));
    ASSERT_FALSE(printed.isNull());
    KeepPictureToLookAt(printed, QStringLiteral("picture_names_printed.png"));
    const auto near = [&](DPoint p, QColor want) {
        const QColor got = printed.pixelColor(int(320 + p.x), int(300 + p.y));
        return std::abs(got.red() - want.red()) <= 12 &&
            std::abs(got.green() - want.green()) <= 12 && std::abs(got.blue() - want.blue()) <= 12;
    };
    for (const Case& c : cases)
        EXPECT_TRUE(near(c.at, c.colour)) << c.file;
    EXPECT_TRUE(near({-280, -180}, pale)) << "the background in the label's corner";
    EXPECT_FALSE(near({0, 0}, pale) || near({0, 0}, Qt::white)) << "the metafile's star";
}

} // namespace
