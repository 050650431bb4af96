// The palette editor, driven as the user drives it: clicks on the grid, its buttons, and the
// colour and file choices scripted.
#include "NamedPipeWatch.h"
#include "TestFolders.h"
#include "TestPictures.h"

#include "sheets/CPaletteEditDialog.h"
#include "sheets/Palette.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QPushButton>
#include <deque>
#include <gtest/gtest.h>

namespace {

// Plays a user of the palette editor with synthetic mouse events and button clicks, then checks
// the live palette table, the message log and the drawn pixels. The subclass answers the editor's
// colour and file questions from fields a test fills beforehand, so no modal dialog has to be
// operated. Table() points into the palette the editor works on: tests prepare cells through it
// and read results from it. The palette outlasts a test, so tests that use it begin with
// ResetPalette().
class ScriptedPaletteEditor : public CPaletteEditDialog {
public:
    std::deque<COLORREF> colours; // empty: the colour dialog is cancelled
    std::vector<COLORREF> initials;
    QString loadPath;
    QString savePath;

protected:
    // The initial colour is noted before the queue is looked at, so a cancelled call is recorded
    // too. An accepted call uses up one colour; on a cancel chosen is left untouched.
    bool ChooseColor(COLORREF initial, COLORREF& chosen) override
    {
        initials.push_back(initial);
        if (colours.empty())
            return false;
        chosen = colours.front();
        colours.pop_front();
        return true;
    }
    QString ChooseFileToLoad() override { return loadPath; }
    QString ChooseFileToSave() override { return savePath; }
};

PaletteEntry* Table()
{
    int cols = 0, rows = 0;
    return GetPalette(cols, rows);
}

// The caption has to match exactly, the accelerator in brackets included, so a caption changed in
// the editor has to be changed in these tests as well.
QPushButton* Button(QWidget& dlg, const QString& text)
{
    for (QPushButton* b : dlg.findChildren<QPushButton*>())
        if (b->text() == text)
            return b;
    return nullptr;
}

void Send(QWidget* w, QEvent::Type type, Qt::MouseButton button, QPoint at)
{
    // sendEvent runs the handler before it returns and does not take the event over, so it can
    // live on the stack and results can be checked straight after.
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), button, button, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

void Click(QWidget* w, Qt::MouseButton button, QPoint at)
{
    Send(w, QEvent::MouseButtonPress, button, at);
    Send(w, QEvent::MouseButtonRelease, button, at);
}

// Qt reports a double-click as press, release, double-click, release, so the editor sees a plain
// click on the cell first.
void DoubleClick(QWidget* w, QPoint at)
{
    Click(w, Qt::LeftButton, at);
    Send(w, QEvent::MouseButtonDblClick, Qt::LeftButton, at);
    Send(w, QEvent::MouseButtonRelease, Qt::LeftButton, at);
}

QPoint CellCentre(int entry)
{
    const QRect g = CPaletteEditDialog::GridRect();
    // Twelve cells of 16 pixels to a row, plus 8 for the middle: entry 30 is column 6 of row 2, at
    // left + 104 and top + 40.
    return QPoint(g.left() + 16 * (entry % 12) + 8, g.top() + 16 * (entry / 12) + 8);
}

} // namespace

TEST(PaletteEditor, PointsOfTheGridNameTheirEntries)
{
    const QRect g = CPaletteEditDialog::GridRect();
    struct Case {
        QPoint at;
        int entry;
    };
    // QRect's bottomRight() is the last pixel inside, so it still names entry 143 and one pixel
    // further gives -1. Offset (50, 47) lies in column 3 of row 2: 2 * 12 + 3 = 27.
    for (const Case c :
         {Case{g.topLeft(), 0}, Case{g.topLeft() + QPoint(15, 15), 0},
          Case{g.topLeft() + QPoint(16, 0), 1}, Case{g.topLeft() + QPoint(0, 16), 12},
          Case{g.topLeft() + QPoint(3 * 16 + 2, 2 * 16 + 15), 27}, Case{g.bottomRight(), 143},
          Case{g.topLeft() - QPoint(1, 0), -1}, Case{g.bottomRight() + QPoint(1, 0), -1},
          Case{g.bottomRight() + QPoint(0, 1), -1}})
        EXPECT_EQ(CPaletteEditDialog::EntryAt(c.at), c.entry) << c.at.x() << "," << c.at.y();
}

TEST(PaletteEditor, ClickSelectsAndChangeStoresTheChosenColourAsAColour)
{
    ScopedTestFolders folders;
    ResetPalette();
    Table()[30].flag = 1; // an empty cell
    ScriptedPaletteEditor dlg;
    dlg.show();
    EXPECT_EQ(dlg.GetSelected(), 0);
    Click(dlg.Swatches(), Qt::LeftButton, CellCentre(30));
    EXPECT_EQ(dlg.GetSelected(), 30);
    Click(dlg.Swatches(), Qt::RightButton, CellCentre(31));
    EXPECT_EQ(dlg.GetSelected(), 30);

    // An empty cell starts on black; the chosen colour is stored with the flag cleared.
    dlg.colours = {RGB(10, 20, 30)};
    Button(dlg, QStringLiteral("変更(&E)"))->click();
    ASSERT_EQ(dlg.initials.size(), 1u);
    EXPECT_EQ(dlg.initials[0], RGB(0, 0, 0));
    EXPECT_EQ(Table()[30].Color(), RGB(10, 20, 30));
    EXPECT_EQ(Table()[30].flag, 0);
    EXPECT_EQ(CurrentPalette()[30], RGB(10, 20, 30)); // what the colour popups read

    // A colour cell starts on its colour; a cancelled colour dialog changes nothing.
    Click(dlg.Swatches(), Qt::LeftButton, CellCentre(15));
    // The one scripted colour was used up by the change above, so this call counts as cancelled.
    Button(dlg, QStringLiteral("変更(&E)"))->click();
    EXPECT_EQ(dlg.initials.back(), RGB(255, 0, 0));
    EXPECT_EQ(Table()[15].Color(), RGB(255, 0, 0));

    // A double-click on a cell selects it and changes it.
    dlg.colours = {RGB(1, 1, 1)};
    DoubleClick(dlg.Swatches(), CellCentre(100));
    EXPECT_EQ(dlg.GetSelected(), 100);
    EXPECT_EQ(Table()[100].Color(), RGB(1, 1, 1));
    ResetPalette();
}

TEST(PaletteEditor, ChangesAreLiveSoCancelKeepsThem)
{
    ScopedTestFolders folders;
    ResetPalette();
    Table()[5] = PaletteEntry{1, 2, 3, 0};
    ScriptedPaletteEditor dlg;
    dlg.show();
    Click(dlg.Swatches(), Qt::LeftButton, CellCentre(40));
    Button(dlg, QStringLiteral("標準に戻す(&D)"))->click();
    EXPECT_EQ(dlg.GetSelected(), 0);
    Button(dlg, QStringLiteral("キャンセル"))->click();
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_EQ(Table()[5].Color(), RGB(0xA0, 0xA0, 0xA0)); // the default stays in force
    EXPECT_FALSE(IsPaletteFileProtected());
}

TEST(PaletteEditor, SaveAndLoadPaletteFiles)
{
    ScopedTestFolders folders;
    ResetPalette();
    Table()[143] = PaletteEntry{4, 5, 6, 0};
    ScriptedPaletteEditor dlg;
    dlg.savePath = folders.Path(QStringLiteral("mine.PAL"));
    Button(dlg, QStringLiteral("保存(&S)"))->click();
    // 144 entries of 4 bytes: red, green, blue, flag.
    ASSERT_EQ(QFile(dlg.savePath).size(), 576);
    EXPECT_TRUE(CMessageBoxScript::History().empty());

    // Entry 143 goes back to white, so (4, 5, 6) can only return from the file. Being the last
    // entry, it also shows that the file was read to its end.
    ResetPalette();
    dlg.loadPath = dlg.savePath;
    Button(dlg, QStringLiteral("読み込み(&L)"))->click();
    EXPECT_EQ(Table()[143].Color(), RGB(4, 5, 6));

    // A short file is refused and the palette stays as it was.
    QFile shortFile(folders.Path(QStringLiteral("short.PAL")));
    ASSERT_TRUE(shortFile.open(QIODevice::WriteOnly));
    // One byte short of 576. Had its start been taken, entry 0 would read (17, 17, 17) instead of
    // black.
    shortFile.write(QByteArray(575, '\x11'));
    shortFile.close();
    dlg.loadPath = shortFile.fileName();
    Button(dlg, QStringLiteral("読み込み(&L)"))->click();
    EXPECT_EQ(Table()[143].Color(), RGB(4, 5, 6));
    EXPECT_EQ(Table()[0].Color(), RGB(0, 0, 0));

    // A save that fails says so.
    dlg.savePath = folders.Path(QStringLiteral("no/such/folder/x.PAL"));
    Button(dlg, QStringLiteral("保存(&S)"))->click();
    // One entry in all, and it names x.PAL: the refused short file left no message.
    ASSERT_EQ(CMessageBoxScript::History().size(), 1u);
    EXPECT_TRUE(CMessageBoxScript::History()[0].text.contains(QStringLiteral("x.PAL")));

    // A named pipe chosen to load is refused with a word and never opened.
    NamedPipeWatch pipe(folders.Path(QStringLiteral("pipe.PAL")));
    ASSERT_TRUE(pipe.Made());
    CMessageBoxScript::Clear();
    dlg.loadPath = pipe.Path();
    Button(dlg, QStringLiteral("読み込み(&L)"))->click();
    ASSERT_EQ(CMessageBoxScript::History().size(), 1u);
    EXPECT_EQ(CMessageBoxScript::History()[0].text,
              QStringLiteral("パレットファイルを読み込めませんでした。\n") + pipe.Path() +
                  QStringLiteral("\n通常のファイルではないため読み込めません（名前付きパイプ、"
                                 "デバイス、フォルダなど）。"));
    EXPECT_EQ(Table()[143].Color(), RGB(4, 5, 6));
    // Opening a pipe that nobody writes to can block, so the refusal has to come before an open is
    // tried.
    EXPECT_EQ(pipe.Openings(), 0);
    ResetPalette();
}

TEST(PaletteEditor, DrawsEveryCellAndMarksTheSelectedOne)
{
    ScopedTestFolders folders;
    ResetPalette();
    ScriptedPaletteEditor dlg;
    dlg.show();
    Click(dlg.Swatches(), Qt::LeftButton, CellCentre(13));
    const QImage img = dlg.Swatches()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    KeepPictureToLookAt(&dlg, QStringLiteral("palette_editor.png"));
    const QRect g = CPaletteEditDialog::GridRect();
    // Drops the alpha byte, so the plain colour values below can be compared.
    auto at = [&](int x, int y) { return img.pixel(x, y) & 0xFFFFFF; };
    EXPECT_EQ(at(g.left() - 1, g.top() - 1), 0x000000u); // the black frame
    // Cell 15 (pure red): light grey frame, then the colour.
    const QPoint c15(g.left() + 16 * 3, g.top() + 16);
    EXPECT_EQ(at(c15.x(), c15.y()), 0xD0D0D0u);
    EXPECT_EQ(at(c15.x() + 1, c15.y() + 1), 0xFF0000u);
    EXPECT_EQ(at(c15.x() + 8, c15.y() + 8), 0xFF0000u);
    // Cell 13, selected: grey, white, black, then its colour A00000.
    const QPoint c13(g.left() + 16, g.top() + 16);
    EXPECT_EQ(at(c13.x(), c13.y()), 0xD0D0D0u);
    EXPECT_EQ(at(c13.x() + 1, c13.y() + 1), 0xFFFFFFu);
    EXPECT_EQ(at(c13.x() + 2, c13.y() + 2), 0x000000u);
    EXPECT_EQ(at(c13.x() + 3, c13.y() + 3), 0xA00000u);
    // The last row is white.
    EXPECT_EQ(at(g.left() + 8, g.bottom() - 8), 0xFFFFFFu);
}
