// The design selection page: designs listed with their thumbnails from the folder of the
// chosen category and orientation, damaged files left out, the grid's scrolling, and applying
// only on a press on a design.
#include "sheets/CDesignSelectDialog.h"
#include "sheets/CViewDesign.h"

#include "graphics/CArchive.h"
#include "model/CTxBackGround.h"
#include "platform/Cp932.h"
#include "platform/MessageBox.h"
#include "platform/ProgramFolder.h"
#include "res/CommandIds.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Each test gets its own empty program and user folders, both deleted when the fixture goes. The
// tests fill them with small made-up design files and then let the page list them.
class DesignSelectPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed assertion in SetUp makes GoogleTest skip the test body, so no test runs without
        // its folders.
        ASSERT_TRUE(program.isValid() && user.isValid());
        CProgramFolder::SetProgramDir(program.path());
        CProgramFolder::SetUserDir(user.path());
    }
    void TearDown() override
    {
        // These settings are static and would outlast the fixture, still naming folders that have
        // been deleted.
        CProgramFolder::SetProgramDir(QString());
        CProgramFolder::SetUserDir(QString());
    }
    QString Folder(const char* category, const char* orientation)
    {
        const QString f = program.path() + QStringLiteral("/Template/名刺/") +
            QString::fromUtf8(category) + QLatin1Char('/') + QString::fromUtf8(orientation);
        // mkpath also creates the missing parents and succeeds when the folder exists, so the same
        // folder may be asked for repeatedly.
        QDir().mkpath(f);
        return f;
    }
    // A design file head: banner, version and a thumbnail of one colour (kind 1 raw, 2
    // compressed, 0 none).
    static QByteArray Design(QRgb colour, int kind = 1,
                             const char* banner = "カルセトニア for Windows", int w = 40,
                             int h = 24)
    {
        // The head is 72 bytes: 64 for the banner, filled up with zeros, then the version and the
        // thumbnail kind as little-endian 32-bit numbers. The thumbnail follows directly.
        QByteArray bytes(64, '\0');
        // The banner is stored in code page 932, not UTF-8; the copy stops at 64 bytes, so a
        // longer banner would be cut and not run over the field.
        const std::string b = cp932::FromUtf8(banner);
        std::memcpy(bytes.data(), b.data(), std::min<std::size_t>(b.size(), 64));
        char word[4];
        qToLittleEndian<qint32>(0x500, word);
        bytes.append(word, 4);
        qToLittleEndian<qint32>(kind, word);
        bytes.append(word, 4);
        if (kind == 1 || kind == 2) {
            // The one-colour picture goes through a temporary BMP file, because the CDIB is filled
            // with LoadBMP here.
            QTemporaryDir tmp;
            QImage image(w, h, QImage::Format_RGB888);
            image.fill(colour);
            const QString bmp = tmp.filePath(QStringLiteral("t.bmp"));
            image.save(bmp, "BMP");
            CDIB dib;
            EXPECT_EQ(dib.LoadBMP(bmp), 0);
            QByteArray body;
            {
                // The archive is closed and destroyed before body is used, so nothing written to
                // it can still be outstanding.
                CArchive ar(&body, CArchive::store);
                if (kind == 1)
                    dib.Serialize(ar);
                else
                    dib.SerializeCompressed(ar);
                ar.Close();
            }
            bytes += body;
        }
        bytes += QByteArray(200, 'x'); // the document itself, not read by the listing
        return bytes;
    }
    static void Write(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        // ASSERT_TRUE works only in functions returning void, and a failure leaves just this
        // function; the calling test carries on.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QTemporaryDir program, user;
};

TEST_F(DesignSelectPage, ListsDesignsWithThumbnailsInNameOrderAndLeavesOutDamagedFiles)
{
    const QString folder = Folder("会社", "縦長");
    Write(folder + QStringLiteral("/b.DSF"), Design(qRgb(255, 0, 0)));
    // The lower-case extension is accepted like the upper-case one, and kind 2 covers the
    // compressed thumbnail.
    Write(folder + QStringLiteral("/A.dsf"), Design(qRgb(0, 255, 0), 2));
    // This second banner is accepted as well as the default one.
    Write(folder + QStringLiteral("/c.DSF"), Design(qRgb(0, 0, 255), 1, "ミルダーナ for Windows"));
    // Left out: no thumbnail, a foreign banner, cut inside the thumbnail, too short for a
    // head, another extension.
    Write(folder + QStringLiteral("/d.DSF"), Design(0, 0));
    Write(folder + QStringLiteral("/e.DSF"), Design(qRgb(1, 2, 3), 1, "Other for Windows"));
    // After the 72-byte head this leaves 112 bytes, far too few for the 40 x 24 = 960 pixels of
    // the thumbnail.
    Write(folder + QStringLiteral("/f.DSF"), Design(qRgb(9, 9, 9)).left(64 + 8 + 12 + 100));
    // 20 bytes cannot hold the 72-byte head.
    Write(folder + QStringLiteral("/g.DSF"), QByteArray(20, 'z'));
    // The content is a complete design, so the extension alone keeps it out.
    Write(folder + QStringLiteral("/h.ZKR"), Design(qRgb(9, 9, 9)));

    CViewDesign panel;
    CDesignSelectDialog* page = panel.Page();
    page->SetCategory(CDesignSelectDialog::kCompany);
    page->SetOrientation(CDesignSelectDialog::kPortrait);
    // Canonical paths are compared, because the temporary folder may be reached through a link or
    // be spelt differently.
    EXPECT_EQ(QDir(page->GetFolder()).canonicalPath(), QDir(folder).canonicalPath());
    // This check is fatal because the entries are indexed further down.
    ASSERT_EQ(page->GetEntries().size(), 3u);
    QStringList names;
    for (const auto& e : page->GetEntries())
        names << QFileInfo(e->path).fileName();
    EXPECT_EQ(names, (QStringList{"A.dsf", "b.DSF", "c.DSF"}));
    EXPECT_EQ(page->GetEntries()[0]->thumbnail.GetWidth(), 40);
    EXPECT_EQ(page->GetEntries()[0]->thumbnail.GetHeight(), 24);

    // The grid shows the thumbnails in reading order on the grey ground.
    const QImage grid = page->RenderGrid();
    // The small view has four columns and five rows inside a margin of 2 pixels on each side.
    const int cw = (page->GridArea()->width() - 4) / 4, ch = (page->GridArea()->height() - 4) / 5;
    // Gives the colour in the middle of cell i of the top row, so i must be below 4; the mask
    // drops the alpha byte.
    auto centre = [&](int i) { return grid.pixel(2 + i * cw + cw / 2, 2 + ch / 2) & 0xFFFFFF; };
    EXPECT_EQ(centre(0), 0x00FF00u);
    EXPECT_EQ(centre(1), 0xFF0000u);
    EXPECT_EQ(centre(2), 0x0000FFu);
    // Three designs leave the fourth cell empty, so the ground shows.
    EXPECT_EQ(centre(3), 0xE0E0E0u);
    if (const char* out = std::getenv("QUORVI_SHOTS")) // to look at
        grid.save(QString::fromLocal8Bit(out) + QStringLiteral("/design-grid.png"));
}

TEST_F(DesignSelectPage, ScrollRangeFollowsTheCountAndTheLargeViewKeepsTheSelectionInSight)
{
    struct Case {
        int count, large;
        bool scroll;
        int max;
    } cases[] = {{21, 0, true, 1}, {20, 0, false, 0}, {7, 1, true, 1}, {6, 1, false, 0}};
    // The small view shows 4 x 5 = 20 designs and the large one 2 x 3 = 6. 21 designs fill six
    // rows of which five are visible, and 7 fill four rows of which three are visible, so both
    // scroll by at most one row.
    for (const Case& c : cases) {
        const QString folder = Folder("個人", "横長");
        // Files left from the case before would add to the count.
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        for (int i = 0; i < c.count; ++i)
            Write(folder + QStringLiteral("/d%1.DSF").arg(i, 2, 10, QLatin1Char('0')),
                  Design(qRgb(i * 10, 0, 0)));
        CDesignSelectDialog page;
        page.SetLargeView(c.large);
        page.Refresh();
        // The page is never shown, so isVisible() would be false in every case; isVisibleTo()
        // tells whether the bar would appear along with the page.
        EXPECT_EQ(page.ScrollBar()->isVisibleTo(&page), c.scroll) << c.count;
        EXPECT_EQ(page.ScrollBar()->maximum(), c.max) << c.count;
    }

    // 21 designs, the tenth selected: the large view starts at its row (designs 8 and 9).
    const QString folder = Folder("個人", "横長");
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    // The numbers are padded to two digits, so name order equals number order and design i becomes
    // entry i.
    for (int i = 0; i < 21; ++i)
        Write(folder + QStringLiteral("/d%1.DSF").arg(i, 2, 10, QLatin1Char('0')),
              Design(qRgb(i * 10, 0, 0)));
    CDesignSelectDialog page;
    page.resize(280, 440);
    page.Refresh();
    std::vector<QString> applied;
    page.SetApplyHandler([&](const QString& p) {
        applied.push_back(p);
        return 1;
    });
    const QRect area = page.GridArea()->rect().adjusted(2, 2, -2, -2);
    const int cw = area.width() / 4, ch = area.height() / 5;
    // Row 2, column 1 of the four-column view is design 2 * 4 + 1 = 9.
    page.PressAt(QPoint(2 + 1 * cw + cw / 2, 2 + 2 * ch + ch / 2)); // row 2, column 1
    EXPECT_EQ(page.GetSelection(), 9);
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_TRUE(applied[0].endsWith(QStringLiteral("d09.DSF")));
    page.SetLargeView(1);
    // With two columns, design 9 is in row 9 / 2 = 4, which starts with design 8. The scroll bar
    // counts rows, hence 4 and not 8 below.
    EXPECT_EQ(page.GetFirstVisible(), 8);
    EXPECT_EQ(page.ScrollBar()->value(), 4);
    page.ScrollToRow(99);
    // Row 99 is pulled back to the last useful one: 21 designs take 11 rows, three are visible, so
    // the top row is 8 and the first design 16.
    EXPECT_EQ(page.GetFirstVisible(), 2 * ((21 + 1) / 2 - 3));
    page.SetLargeView(0);

    // A press outside every design applies nothing; the fill message lists again and applies
    // the selection again; a new category clears it without applying.
    const std::size_t before = applied.size();
    page.ScrollToRow(1);
    page.PressAt(QPoint(area.right() + 1, area.bottom() + 1));
    EXPECT_EQ(applied.size(), before);
    page.Refresh();
    // The press outside did not clear the selection, so listing again applies design 9 once more.
    EXPECT_EQ(applied.size(), before + 1);
    page.SetCategory(CDesignSelectDialog::kUser);
    EXPECT_EQ(page.GetSelection(), -1);
    // No folder for user designs was created in this test; a missing folder gives an empty list
    // and no error.
    EXPECT_TRUE(page.GetEntries().empty());
    EXPECT_EQ(applied.size(), before + 1);
}

TEST_F(DesignSelectPage, UserDesignsComeFromTheUserFolderByOrientationOnly)
{
    // User designs have no category level in their path, unlike the program's own.
    const QString mine = user.path() + QStringLiteral("/TempUser/縦長");
    QDir().mkpath(mine);
    Write(mine + QStringLiteral("/mine.DSF"), Design(qRgb(0, 0, 0)));
    CViewDesign panel;
    panel.Page()->SetOrientation(CDesignSelectDialog::kPortrait);
    panel.Page()->SetCategory(CDesignSelectDialog::kUser);
    // The message goes to the panel, which passes the filling on to its page.
    panel.OnPanelMessage(WM_PANEL_FILL_DESIGNS);
    ASSERT_EQ(panel.Page()->GetEntries().size(), 1u);
    EXPECT_EQ(panel.Page()->GetFolder(),
              CDesignSelectDialog::GetDesignFolder(1, CDesignSelectDialog::kUser, 1));
    // For the user category the first argument makes no difference: 0 and 1 give the same folder.
    EXPECT_EQ(CDesignSelectDialog::GetDesignFolder(0, CDesignSelectDialog::kUser, 1),
              panel.Page()->GetFolder());
}

} // namespace

TEST_F(DesignSelectPage, DesignsAreLookedForOnAMountedDiscAndTheUserIsAskedForIt)
{
    QTemporaryDir disc;
    QStringList roots{disc.path() + QLatin1Char('/')};
    CTxBackGround::SetCdRomRootsForTest(&roots);
    CMessageBoxScript::Clear();
    // No disc holds the designs: the user is asked; No leaves the program's own folder.
    CMessageBoxScript::Push(IDNO);
    // This test has not created the folder yet; the path comes back all the same, so a caller
    // cannot take it as proof that the folder exists.
    EXPECT_EQ(CDesignSelectDialog::GetDesignFolder(1, 0, 0),
              program.path() + QStringLiteral("/Template/名刺/個人/横長"));
    ASSERT_EQ(CMessageBoxScript::History().size(), 1u);
    EXPECT_EQ(
        CMessageBoxScript::History()[0].text,
        QStringLiteral(
            "デザインデータが見つかりません。\nカルセトニア３のＣＤを正しくセットしてください。"));
    // The low four bits of a message box type hold the button set; icon and other flags are in
    // higher bits.
    EXPECT_EQ(CMessageBoxScript::History()[0].type & 0xF, MB_YESNO);
    // The disc is set: its designs are found without a question.
    CMessageBoxScript::Clear();
    QDir().mkpath(disc.path() + QStringLiteral("/Template/名刺/会社/縦長"));
    EXPECT_EQ(CDesignSelectDialog::GetDesignFolder(1, 1, 1),
              disc.path() + QStringLiteral("/Template/名刺/会社/縦長"));
    EXPECT_TRUE(CMessageBoxScript::History().empty());
    // The program's own designs come first.
    Folder("個人", "横長");
    EXPECT_EQ(CDesignSelectDialog::GetDesignFolder(1, 0, 0),
              program.path() + QStringLiteral("/Template/名刺/個人/横長"));
    // The override is static and was given the address of a local list, so it must be taken back
    // before the test ends.
    CTxBackGround::SetCdRomRootsForTest(nullptr);
}
