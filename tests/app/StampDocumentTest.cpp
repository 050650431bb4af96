// Seal stamps in the program: the stamp panel inserts a seal of the typed text fitted to its
// box; a document holding it is saved, opened again and drawn on the screen and in print.
#include "DocTestSupport.h"
#include "FrameTestSupport.h"

#include "app/CViewCanvasSite.h"
#include "carddata/CTxFrameParts.h"
#include "platform/CDC.h"
#include "platform/MessageBox.h"
#include "print/CPositionPage.h"
#include "print/CPositionSheet.h"
#include "res/CommandIds.h"
#include "res/StringTable.h"
#include "sheets/CBitmapButtonEx.h"
#include "sheets/CStampDialog.h"
#include "sheets/CStampSheet.h"
#include "sheets/CViewStamp.h"
#include "text/CTxStampParts.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace {

// Collects the stamps in the order of the page's list, looking only at that list's own entries. A
// null page gives an empty result. The pointers are the page's own objects, so call this again
// after a step that may replace parts, as the undo check does.
std::vector<CTxStampParts*> Stamps(CTxPage* page)
{
    std::vector<CTxStampParts*> out;
    if (page)
        for (CTxParts* p : page->GetPartsList())
            if (auto* s = dynamic_cast<CTxStampParts*>(p))
                out.push_back(s);
    return out;
}

// Red pixels (the seal's colour) of a page drawn with the label centred in a w x h picture.
int RedInk(CQuorvi3Doc& doc, CTxPage* page, BOOL printing, int w = 400, int h = 300)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    CDC dc;
    dc.AttachImage(&image);
    // The same drawing code serves both cases: this flag alone tells a screen drawing from a
    // printed one here.
    dc.m_bPrinting = printing;
    // Puts the logical origin in the middle of the picture: at 400 x 300 the origin is (-200,
    // -150), so logical x = -82 lands on pixel 118.
    dc.SetWindowOrg(-w / 2, -h / 2);
    doc.DrawPage(&dc, page, 2, nullptr, nullptr, nullptr, 0, 0, 0, nullptr);
    int red = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            // Adds 1 for each pixel that is clearly red. Pale pixels, such as smoothed edges mixed
            // with the white ground, fail the green and blue limits and are not counted.
            red += qRed(c) > 200 && qGreen(c) < 80 && qBlue(c) < 80;
        }
    return red;
}

} // namespace

// Drives the stamp panel as a user would: ShowStampPanel triggers the command and hands back the
// view now in the frame's panel, and PressInsert then clicks in it. Tests call them in that order
// and process events before looking at the page.
class StampCommand : public FrameFixture {
protected:
    // The stamp panel the command shows.
    CViewStamp* ShowStampPanel()
    {
        Frame().show();
        Frame().FindAction(ID_PANEL_STAMP)->trigger();
        ProcessEvents();
        // Null when the panel holds another kind of view, so callers assert on the result before
        // using it.
        return dynamic_cast<CViewStamp*>(Frame().GetPanelView());
    }
    static void PressInsert(CViewStamp* panel)
    {
        // Clicks every button of the panel in turn. The tests count on one such pass adding a
        // single seal.
        for (CBitmapButtonEx* b : panel->Buttons())
            b->click();
    }
};

TEST_F(StampCommand, TheStampPanelInsertsASealWithTheTypedName)
{
    ASSERT_TRUE(Frame().FindAction(ID_PANEL_STAMP)->isEnabled());
    CViewStamp* panel = ShowStampPanel();
    ASSERT_NE(panel, nullptr);
    QPlainTextEdit* text = panel->StampSheet()->StampPage()->TextEdit();
    EXPECT_EQ(text->toPlainText(), QStringLiteral("印鑑"));
    text->setPlainText(QStringLiteral("山田\n太郎"));
    PressInsert(panel);
    ProcessEvents();
    const auto stamps = Stamps(View().GetCurrentPage());
    ASSERT_EQ(stamps.size(), 1u);
    const CTxStampParts& s = *stamps[0];
    // The editor's line feed is stored in the record as a carriage return and line feed pair.
    EXPECT_EQ(s.GetRecord().Text(), doctest::Sj("山田\r\n太郎"));
    EXPECT_EQ(s.GetRecord().Face(), doctest::Sj("ＭＳ 明朝"));
    // A COLORREF keeps red in its lowest byte, so 255 is pure red.
    EXPECT_EQ(s.GetRecord().color, 255u);
    // The seal is 16.5 mm square, centred on the label, with its font fitted to the box.
    const DRect r = s.GetRect();
    EXPECT_DOUBLE_EQ(r.Width(), 165);
    EXPECT_DOUBLE_EQ(r.Height(), 165);
    // The sum of the edges is twice the centre's offset: edges at -82 and 83 give 1, half a unit
    // off centre, which still passes.
    EXPECT_NEAR(r.left + r.right, 0, 1);
    // The expected size is computed for the same 165 x 165 box instead of being written as a
    // number, since it depends on how the font measures on the screen device.
    EXPECT_EQ(s.GetRecord().size, s.GetAutoSize(GetScreenDC(), 165, 165));
    EXPECT_TRUE(Doc().IsModified());

    // The command again keeps the panel; 挿入 adds a second seal.
    panel = ShowStampPanel();
    ASSERT_NE(panel, nullptr);
    // Clears the selection, so the second press is tested with no seal selected.
    View().GetCurrentPage()->Deselect(nullptr);
    PressInsert(panel);
    ProcessEvents();
    EXPECT_EQ(Stamps(View().GetCurrentPage()).size(), 2u);
}

TEST_F(StampCommand, AnEmptyTextInsertsNothing)
{
    CViewStamp* panel = ShowStampPanel();
    ASSERT_NE(panel, nullptr);
    panel->StampSheet()->StampPage()->TextEdit()->setPlainText(QString());
    PressInsert(panel);
    ProcessEvents();
    // Must hold before the next line, as back() on an empty container is undefined.
    ASSERT_FALSE(CMessageBoxScript::History().empty());
    EXPECT_EQ(CMessageBoxScript::History().back().text, ResString(42164));
    EXPECT_TRUE(Stamps(View().GetCurrentPage()).empty());
}

TEST_F(StampCommand, PropertiesOfASealResizeItInOneUndoStep)
{
    CViewStamp* panel = ShowStampPanel();
    ASSERT_NE(panel, nullptr);
    PressInsert(panel);
    ProcessEvents();
    const auto stamps = Stamps(View().GetCurrentPage());
    ASSERT_EQ(stamps.size(), 1u);
    CTxStampParts* s = stamps[0];
    // A click on the seal selects it.
    POINT centre{0, 0};
    // The seal was inserted centred on the label, so logical (0, 0) converted to viewport pixels
    // is a point inside it.
    View().LPtoDP(&centre, 1);
    QTest::mouseClick(View().viewport(), Qt::LeftButton, {}, QPoint(centre.x, centre.y));
    ASSERT_TRUE(View().GetCurrentPage()->IsSelected(s));
    ASSERT_TRUE(Frame().QueryCommand(ID_PROPERTIES).m_bEnabled);
    // Taken after the insertion and the click, so the later difference of one belongs to the
    // properties dialog alone.
    const int undo = View().GetViewSite()->GetUndoCount();

    QString title, width;
    CQuorvi3View::SetDialogRunner([&](QDialog& dlg) {
        auto& sheet = dynamic_cast<CPositionSheet&>(dlg);
        title = sheet.windowTitle();
        // The width is read before it is overwritten, so it shows what the dialog was opened with.
        // The fields are in millimetres and the part in tenths: 25.0 typed becomes 250, and 1.0 in
        // field 0 puts the left edge 10 units from the label's.
        width = sheet.GetPage()->GetEdit(2)->text();
        sheet.GetPage()->GetEdit(2)->setText(QStringLiteral("25.0"));
        sheet.GetPage()->GetEdit(3)->setText(QStringLiteral("25.0"));
        sheet.GetPage()->GetEdit(0)->setText(QStringLiteral("1.0"));
        dlg.accept();
        return int(IDOK);
    });
    Frame().OnCommand(ID_PROPERTIES);
    // The runner holds references to this test's local variables, so it has to be removed before
    // they go out of scope.
    CQuorvi3View::SetDialogRunner({});
    EXPECT_EQ(title, QStringLiteral("印鑑"));
    EXPECT_EQ(width, QStringLiteral("16.5"));
    // Laid out again at the typed size, moved to the typed place.
    EXPECT_DOUBLE_EQ(s->GetRect().Width(), 250);
    EXPECT_DOUBLE_EQ(s->GetRect().Height(), 250);
    EXPECT_DOUBLE_EQ(s->GetTextBoxSize().x, 250);
    EXPECT_NEAR(s->GetRect().left - std::trunc(Doc().GetCurrentLabelRect(&View()).left), 10, 0.5);
    EXPECT_EQ(View().GetViewSite()->GetUndoCount(), undo + 1);
    Frame().OnCommand(ID_EDIT_UNDO);
    // Fetches the seal from the page again, so the check does not rely on the old pointer
    // outliving the undo.
    EXPECT_DOUBLE_EQ(Stamps(View().GetCurrentPage())[0]->GetRect().Width(), 165);
}

// A right click on a selected seal, inside its ring or on the ring, keeps the selection and
// opens the menu of one selected part, its properties included.
TEST_F(StampCommand, ARightClickInsideTheRingOffersTheSealsMenu)
{
    Frame().resize(1024, 700);
    CViewStamp* panel = ShowStampPanel();
    ASSERT_NE(panel, nullptr);
    PressInsert(panel);
    ProcessEvents();
    const auto stamps = Stamps(View().GetCurrentPage());
    ASSERT_EQ(stamps.size(), 1u);
    CTxStampParts* s = stamps[0];
    const DRect box = s->GetRect();
    const double r = box.Width() / 2;
    QApplication::setActiveWindow(&Frame());
    View().setFocus();
    ProcessEvents();
    std::map<QString, bool> items;
    CQuorvi3View::SetContextMenuRunner([&](QMenu& menu, const QPoint&) {
        items.clear();
        for (QAction* a : menu.actions())
            if (!a->isSeparator())
                items[a->text()] = a->isEnabled();
    });
    // Turns an offset from the seal's centre, in label units, into a viewport pixel. With a width
    // of 165, r is 82.5, so the second point lies about 81 units left of the centre, less than 2
    // units inside the edge.
    auto at = [&](double dx, double dy) {
        POINT p{LONG(box.Center().x + dx), LONG(box.Center().y + dy)};
        View().LPtoDP(&p, 1);
        return QPoint(p.x, p.y);
    };
    // Inside the ring beside the characters, and on the ring.
    for (QPoint p : {at(-r * 0.6, r * 0.3), at(-r * 0.98, 0)}) {
        SCOPED_TRACE(p.x());
        QTest::mouseClick(View().viewport(), Qt::LeftButton, {}, p);
        ASSERT_TRUE(View().GetCurrentPage()->IsSelected(s));
        // Empties the map for each point, so a menu opened at the first cannot satisfy the checks
        // for the second.
        items.clear();
        // The button's press, the menu request the window system sends with it, the release.
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        QTest::mousePress(View().viewport(), Qt::RightButton, {}, p);
        // QTest's mouse press does not produce a context menu request by itself, so one is sent by
        // hand between press and release.
        QContextMenuEvent menu(QContextMenuEvent::Mouse, p, View().viewport()->mapToGlobal(p));
        QApplication::sendEvent(View().viewport(), &menu);
        QTest::mouseRelease(View().viewport(), Qt::RightButton, {}, p);
        ProcessEvents();
        EXPECT_TRUE(View().GetCurrentPage()->IsSelected(s));
        ASSERT_FALSE(items.empty()) << "no menu";
        // Looking up a missing text in the map yields false, so an absent item fails here just as
        // a disabled one does.
        EXPECT_TRUE(items[QStringLiteral("ﾌﾟﾛﾊﾟﾃｨ...")]);
        EXPECT_TRUE(items[QStringLiteral("削除")]);
        EXPECT_TRUE(items[QStringLiteral("位置合わせ...")]);
    }
    CQuorvi3View::SetContextMenuRunner({});
}

TEST_F(StampCommand, FramesWithoutCardDataAreTitledAsText)
{
    Frame();
    auto* frame = new CTxFrameParts(DRect{0, 0, 200, 100});
    ASSERT_EQ(Doc().InsertParts(frame), 1);
    QString title;
    CQuorvi3View::SetDialogRunner([&](QDialog& dlg) {
        title = dlg.windowTitle();
        // Cancelling leaves the frame as it was; only the title matters here.
        return int(IDCANCEL);
    });
    Frame().OnCommand(ID_PROPERTIES);
    CQuorvi3View::SetDialogRunner({});
    EXPECT_EQ(title, QStringLiteral("文字"));
}

TEST_F(StampCommand, TheViewLaysOutTheSealsItInsertsAndUpdates)
{
    // A seal whose record was filled but not laid out, as a catalogue or a sheet hands it over.
    auto* stamp = new CTxStampParts;
    stamp->Record().SetText("AB");
    stamp->Record().SetFace(doctest::Sj("ＭＳ 明朝"));
    stamp->Record().size = 140;
    stamp->Record().shape = StampRecord::kSquareSeal;
    // Only the text box gets a size. The part's own rectangle is not set, so the width of 165
    // checked below has to come from the layout done on insertion.
    stamp->SetTextBoxSize({165, 165});
    Frame();
    ASSERT_EQ(Doc().InsertStampParts(stamp), 1);
    EXPECT_EQ(stamp->GetRecord().Text(), doctest::Sj("ＡＢ")); // made full-width
    EXPECT_DOUBLE_EQ(stamp->GetRect().Width(), 165);
    EXPECT_NEAR(stamp->GetRect().left + stamp->GetRect().right, 0, 1);

    // Writing to the record does not lay the seal out; the full-width text expected below appears
    // through UpdateParts.
    stamp->Record().SetText("CD");
    ASSERT_EQ(Doc().UpdateParts(stamp, 0), 1);
    EXPECT_EQ(stamp->GetRecord().Text(), doctest::Sj("ＣＤ"));
}

TEST(StampDocument, SavedStampOpensAndDrawsOnScreenAndInPrint)
{
    using namespace doctest;
    ScopedTestFolders folders;
    RegisterStorableClasses();
    CQuorvi3Doc doc;
    UsePaper(doc, FixedPaper({100}, {200}, 900, 500));
    auto* stamp = new CTxStampParts;
    StampRecord& r = stamp->Record();
    r.SetText(Sj("山田"));
    r.SetFace(Sj("ＭＳ 明朝"));
    r.size = 140;
    r.color = 255;
    r.shape = StampRecord::kSquareSeal;
    const DPoint size{165, 165};
    stamp->Relayout(GetScreenDC(), &size, 1);
    // Moves the seal by about half its 165 units, so that it lies around the origin, which RedInk
    // puts at the picture's centre.
    stamp->Offset(-82, -82);
    doc.m_frontPages[0]->AddParts(stamp);

    const QString path = folders.Path(QStringLiteral("stamp.3zk"));
    ASSERT_TRUE(doc.OnSaveDocument(path));
    CQuorvi3Doc opened;
    ASSERT_TRUE(opened.OnOpenDocument(path));
    const auto read = Stamps(opened.m_frontPages[0]);
    ASSERT_EQ(read.size(), 1u);
    // Compares the records byte for byte, so fields not checked by name, and bytes after the end
    // of the text, must survive saving too.
    EXPECT_EQ(std::memcmp(&read[0]->GetRecord(), &stamp->GetRecord(), sizeof(StampRecord)), 0);
    // The seal's box covers 165 x 165 = 27225 units, so at one pixel per unit 1500 is roughly 5 %
    // of it: enough to show that the seal is drawn in both modes, without fixing its exact shape.
    for (BOOL printing : {FALSE, TRUE})
        EXPECT_GT(RedInk(opened, opened.m_frontPages[0], printing), 1500) << printing;
}
