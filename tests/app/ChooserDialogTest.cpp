// The start-up chooser: its hot spots, the pattern each one sets, the mouse and the keys.
#include "CStartChooserDialog.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <gtest/gtest.h>

namespace {

// The midpoint in the dialog's own coordinates, taken with integer division: left 32 and right 172
// give x 102. It relies on no spot being empty, since the right and bottom edges lie outside a
// spot.
QPoint Centre(int spot)
{
    const RECT& r = CStartChooserDialog::kSpots[spot].rect;
    return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// Sends the event straight to the widget, so its handler has finished when this returns and the
// dialog needs neither to be shown nor to have the focus.
void Key(QWidget& w, QEvent::Type type, int key)
{
    QKeyEvent e(type, key, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &e);
}

void Release(QWidget& w, int key)
{
    Key(w, QEvent::KeyRelease, key);
}

// Takes a point in widget coordinates. As in real Qt events, a move names no button, and the held
// buttons include the left one only for a press: by the release it is already up.
void Mouse(QWidget& w, QEvent::Type type, const QPoint& pt)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(pt), QPointF(w.mapToGlobal(pt)), button,
                  type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &e);
}

} // namespace

TEST(ChooserDialog, HotSpotsAndTheirEdges)
{
    CStartChooserDialog open(1);
    CStartChooserDialog noOpen(0);
    EXPECT_EQ(open.size(), QSize(600, 410));
    for (int spot = 0; spot < CStartChooserDialog::kSpotCount; ++spot) {
        EXPECT_EQ(open.HitTest(Centre(spot)), spot);
        // With opening off the open spot answers -1 like empty ground, while the other spots keep
        // their numbers and do not shift down.
        EXPECT_EQ(noOpen.HitTest(Centre(spot)), spot == CStartChooserDialog::kSpotOpen ? -1 : spot);
    }
    // Right and bottom edges belong to the neighbour; outside every spot is -1.
    const struct {
        QPoint pt;
        int spot;
    } edges[] = {
        {{32, 113}, 0},   {{171, 247}, 0},  {{172, 113}, 2}, {{32, 248}, 1},   {{31, 113}, -1},
        {{100, 383}, -1}, {{460, 200}, -1}, {{568, 382}, 8}, {{569, 300}, -1}, {{479, 203}, 7},
    };
    for (const auto& e : edges)
        EXPECT_EQ(open.HitTest(e.pt), e.spot) << e.pt.x() << "," << e.pt.y();
}

TEST(ChooserDialog, EachSpotSetsItsPattern)
{
    // Spots 0 to 3 combine two flags: personPerLabel is set from spot 2 on, and pagePerBlock is
    // set for the even ones, so spot 3 gives 1 and 0. Spots 4 to 6 set modes 1, 3 and 2, not in
    // the order of the spots. Spots 7 and 8 leave the same values as spot 0, so only the result
    // and the help id tell them apart.
    const struct {
        int spot;
        int result; // QDialog result, -1: still open
        int mode, personPerLabel, pagePerBlock, noCardData;
    } cases[] = {
        {0, QDialog::Accepted, 0, 0, 1, 0},
        {1, QDialog::Accepted, 0, 0, 0, 0},
        {2, QDialog::Accepted, 0, 1, 1, 0},
        {3, QDialog::Accepted, 0, 1, 0, 0},
        {4, QDialog::Accepted, 1, 0, 1, 1},
        {5, QDialog::Accepted, 3, 0, 1, 1},
        {6, QDialog::Accepted, 2, 0, 1, 0},
        {7, QDialog::Rejected, 0, 0, 1, 0},
        {8, -1, 0, 0, 1, 0},
    };
    for (const auto& c : cases) {
        // A new dialog for each row, so that no flag set by an earlier spot carries over.
        CStartChooserDialog dlg(1);
        UINT help = 0;
        dlg.SetHelpHook([&](UINT id) { help = id; });
        // A QDialog's result starts at 0, which is also Rejected. Without the -1, spot 7 rejecting
        // could not be told from a dialog that is still open.
        dlg.setResult(-1);
        dlg.RunSpot(c.spot);
        SCOPED_TRACE(c.spot);
        EXPECT_EQ(dlg.result(), c.result);
        EXPECT_EQ(dlg.m_nMode, c.mode);
        EXPECT_EQ(dlg.m_bPersonPerLabel, c.personPerLabel);
        EXPECT_EQ(dlg.m_bPagePerBlock, c.pagePerBlock);
        EXPECT_EQ(dlg.m_bNoCardData, c.noCardData);
        // 0x20000 + 525 is 0x2020D, the id F1 gives too; 0 means the hook was not called.
        EXPECT_EQ(help, c.spot == 8 ? 0x20000u + 525u : 0u);
    }
}

TEST(ChooserDialog, ArrowKeysMoveOnReleaseAndSkipTheClosedOpenSpot)
{
    // The ends do not wrap: Left on 0 and Right on 8 stay put. With opening off, a step from 5
    // lands on 7 and a step from 7 on 5, passing over 6.
    const struct {
        int openAllowed;
        int from;
        int key;
        int to;
    } moves[] = {
        {1, 0, Qt::Key_Left, 0},  {1, 0, Qt::Key_Up, 0},    {1, 8, Qt::Key_Right, 8},
        {1, 8, Qt::Key_Down, 8},  {1, 5, Qt::Key_Right, 6}, {1, 7, Qt::Key_Left, 6},
        {0, 5, Qt::Key_Right, 7}, {0, 5, Qt::Key_Down, 7},  {0, 7, Qt::Key_Left, 5},
        {0, 7, Qt::Key_Up, 5},    {0, 3, Qt::Key_Right, 4}, {0, 8, Qt::Key_Left, 7},
    };
    for (const auto& m : moves) {
        CStartChooserDialog dlg(m.openAllowed);
        // The walk starts from spot 0 and stops at or past the wanted spot; the assertion catches
        // a start that was stepped over.
        while (dlg.CurrentSpot() < m.from)
            dlg.MoveCurrent(+1);
        ASSERT_EQ(dlg.CurrentSpot(), m.from);
        Key(dlg, QEvent::KeyPress, m.key); // nothing happens on press
        EXPECT_EQ(dlg.CurrentSpot(), m.from);
        Release(dlg, m.key);
        EXPECT_EQ(dlg.CurrentSpot(), m.to) << m.openAllowed << " " << m.from << " " << m.key;
    }
}

TEST(ChooserDialog, SpaceAndEnterRunTheCurrentSpotAndF1OpensHelp)
{
    {
        CStartChooserDialog dlg(1);
        UINT help = 0;
        dlg.SetHelpHook([&](UINT id) { help = id; });
        // F1 and Return act on the press, Space and the arrows on the release.
        Key(dlg, QEvent::KeyPress, Qt::Key_F1);
        EXPECT_EQ(help, 0x2020Du);
        Release(dlg, Qt::Key_Right);
        Release(dlg, Qt::Key_Right);
        Release(dlg, Qt::Key_Right); // spot 3: a record per label, page per label
        Key(dlg, QEvent::KeyPress, Qt::Key_Space);
        EXPECT_EQ(dlg.result(), 0) << "space acts on release";
        Release(dlg, Qt::Key_Space);
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(dlg.m_bPersonPerLabel, 1);
        EXPECT_EQ(dlg.m_bPagePerBlock, 0);
    }
    {
        CStartChooserDialog dlg(1);
        // Five steps down from spot 0 reach spot 5, whose mode is the photo card one.
        for (int i = 0; i < 5; ++i)
            Release(dlg, Qt::Key_Down);
        Key(dlg, QEvent::KeyPress, Qt::Key_Return);
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(dlg.m_nMode, CStartChooserDialog::kModePhotoCard);
    }
}

TEST(ChooserDialog, MouseHighlightsAndClicksButNotTheClosedOpenSpot)
{
    CStartChooserDialog dlg(0);
    Mouse(dlg, QEvent::MouseMove, Centre(3));
    EXPECT_EQ(dlg.CurrentSpot(), 3);
    // Moving onto the closed spot leaves the highlight where it was instead of clearing it.
    Mouse(dlg, QEvent::MouseMove, Centre(6));
    EXPECT_EQ(dlg.CurrentSpot(), 3) << "the open spot is inactive";
    Mouse(dlg, QEvent::MouseButtonPress, Centre(6));
    Mouse(dlg, QEvent::MouseButtonRelease, Centre(6));
    EXPECT_EQ(dlg.result(), 0);
    Mouse(dlg, QEvent::MouseButtonPress, Centre(4));
    EXPECT_EQ(dlg.result(), 0) << "acts on release";
    Mouse(dlg, QEvent::MouseButtonRelease, Centre(4));
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.m_nMode, CStartChooserDialog::kModeNoCardData);
    // Spot 5 sets this flag as well, so the mode is checked beside it to show that spot 4 ran.
    EXPECT_EQ(dlg.m_bNoCardData, 1);
}

TEST(ChooserDialog, PaintsTheHighlightedAndTheInactivePictures)
{
    auto render = [](int openAllowed, int current) {
        CStartChooserDialog dlg(openAllowed);
        while (dlg.CurrentSpot() < current)
            dlg.MoveCurrent(+1);
        // The image's pixels start uninitialised, so a comparison means something only where the
        // dialog paints.
        QImage img(dlg.size(), QImage::Format_RGB32);
        dlg.render(&img);
        return img;
    };
    const QImage first = render(1, 0);
    const QImage second = render(1, 1);
    const QImage closed = render(0, 0);
    // The frame of spot 0 changes with the highlight; spot 1 the other way round.
    const QPoint edge0(32 + 3, 113 + 40), edge1(32 + 3, 248 + 40);
    EXPECT_NE(first.pixel(edge0), second.pixel(edge0));
    EXPECT_NE(first.pixel(edge1), second.pixel(edge1));
    // The open button is drawn in its inactive picture when opening is not allowed.
    const QPoint open = Centre(6) + QPoint(0, 20);
    EXPECT_NE(first.pixel(open), closed.pixel(open));
    // Both images highlight spot 0, so only the permission to open differs; spot 7 must look the
    // same in both.
    EXPECT_EQ(first.pixel(Centre(7)), closed.pixel(Centre(7)));
}
