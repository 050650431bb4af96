// The stamp panel: the values of a new stamp, the size box, the inverted-colour rule, editing a
// selected stamp, the preview and inserting.
#include "PanelSiteFake.h"

#include "platform/CDC.h"
#include "platform/Cp932.h"
#include "platform/MessageBox.h"
#include "res/StringTable.h"
#include "sheets/CBitmapButtonEx.h"
#include "sheets/CBlockEffectPage.h"
#include "sheets/CColorButton.h"
#include "sheets/CStampDialog.h"
#include "sheets/CStampPreview.h"
#include "sheets/CStampSheet.h"
#include "sheets/CViewStamp.h"
#include "text/CTxStampParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

// The records hold CP932 bytes, so expected texts are converted first. A kanji takes two bytes
// there, which is why a text of two kanji has a length of 4.
std::string Sj(const char* utf8)
{
    return cp932::FromUtf8(utf8);
}

// Builds the view on a recording site, as the tests need it. The site is declared first so that it
// is still there while the view is destroyed.
struct Panel {
    PanelRecordingSite site;
    CViewStamp view;

    explicit Panel(CTxParts* selected = nullptr)
    {
        // Set before OnInitialUpdate, so that the first load already finds the selected part.
        site.selected = selected;
        view.SetSite(&site);
        view.OnInitialUpdate();
        view.show();
    }
    CStampSheet& Sheet() { return *view.StampSheet(); }
    CStampDialog& Page() { return *Sheet().StampPage(); }
};

// A stamp whose colour, style, direction, shape and frame differ from those of a new one, so a
// page that failed to load it would show. The size is in tenths of a point: 105 is shown as 10.5.
std::unique_ptr<CTxStampParts> Stamp(const char* text, WORD size)
{
    auto stamp = std::make_unique<CTxStampParts>();
    StampRecord& r = stamp->Record();
    r.SetText(Sj(text));
    r.SetFace(LoadResString(42047));
    r.size = size;
    r.color = RGB(0, 0, 200);
    r.style = StampRecord::kItalic | StampRecord::kTransparent;
    r.direction = 1;
    r.shape = StampRecord::kSquareSeal;
    r.thickFrame = 1;
    stamp->SetRect({0, 0, 200, 100});
    stamp->SetTextBoxSize({200, 100});
    return stamp;
}

int RedPixels(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            // The comparison adds 1 or 0. The limits let slightly blended reds count but leave out
            // white, where green and blue are high.
            n += qRed(c) > 180 && qGreen(c) < 100 && qBlue(c) < 100;
        }
    return n;
}

} // namespace

TEST(StampPanel, ANewStampStartsFromTheDefaults)
{
    Panel panel;
    const StampRecord& r = panel.Sheet().Record();
    EXPECT_EQ(r.Text(), Sj("印鑑"));
    EXPECT_EQ(r.length, 4);
    EXPECT_EQ(r.Face(), LoadResString(42047));
    EXPECT_EQ(r.size, 140);
    // COLORREF keeps red in its lowest byte, so 255 is pure red.
    EXPECT_EQ(r.color, 255u);
    EXPECT_EQ(r.direction, 0);
    EXPECT_EQ(r.shape, 0);
    EXPECT_EQ(panel.Sheet().BlockEffect().options, 15);
    EXPECT_EQ(panel.Page().TextEdit()->toPlainText(), "印鑑");
    // The entry's data holds the face name in the record's own bytes, so it is compared instead of
    // the displayed name.
    EXPECT_EQ(panel.Page().FaceCombo()->currentData().toByteArray().toStdString(), r.Face());
    EXPECT_TRUE(panel.Page().DirectionRadio(0)->isChecked());
    EXPECT_TRUE(panel.Page().ShapeRadio(0)->isChecked());
    EXPECT_EQ(panel.Page().ColorButton()->Color(), 255u);
    // With no stamp selected the size box is empty and disabled, although the record already holds
    // 140.
    EXPECT_EQ(panel.Page().SizeCombo()->currentText(), "");
    EXPECT_FALSE(panel.Page().SizeCombo()->isEnabled());
    EXPECT_EQ(panel.Sheet().BoxSize().x, 165.0);
    EXPECT_EQ(panel.Sheet().BoxSize().y, 165.0);
}

TEST(StampPanel, SizeTextsShownAndTaken)
{
    EXPECT_EQ(CStampDialog::SizeText(140), "14");
    EXPECT_EQ(CStampDialog::SizeText(105), "10.5");
    const struct {
        const char* typed;
        // In tenths of a point, with 0 for a text that is refused. The limits are 1 and 999
        // points: "999" gives 9990, while "0.9" and "1000" give 0.
        int size;
    } cases[] = {{"1000", 0}, {"0.9", 0}, {"1", 10},   {"999", 9990},
                 {"abc", 0},  {"", 0},    {"2.3", 23}, {"10.5", 105}};
    for (const auto& c : cases)
        EXPECT_EQ(CStampDialog::ParseSize(QString::fromUtf8(c.typed)), c.size) << c.typed;
    // The text box keeps 128 bytes, whole characters only.
    EXPECT_EQ(CStampDialog::TypedText(QString(70, QChar(0x5C71))).size(), 128u);
    // The edit control separates lines with LF, the record with CR LF.
    EXPECT_EQ(CStampDialog::TypedText(QStringLiteral("山\n田")), Sj("山\r\n田"));
}

TEST(StampPanel, InvertedColoursExcludeATransparentBackground)
{
    // This stamp starts with kTransparent set, so the click below has something to clear.
    auto stamp = Stamp("山田", 140);
    Panel panel(stamp.get());
    CStampDialog& page = panel.Page();
    EXPECT_TRUE(page.TransparentCheck()->isChecked());
    page.InvertedCheck()->click();
    EXPECT_EQ(stamp->GetRecord().inverted, 1);
    EXPECT_EQ(stamp->GetRecord().style & StampRecord::kTransparent, 0);
    EXPECT_FALSE(page.TransparentCheck()->isChecked());
    EXPECT_FALSE(page.TransparentCheck()->isEnabled());
    page.InvertedCheck()->click();
    EXPECT_TRUE(page.TransparentCheck()->isEnabled());
    // Turning the inversion off only enables the box again. The transparency it cleared does not
    // come back.
    EXPECT_FALSE(page.TransparentCheck()->isChecked());
    EXPECT_EQ(stamp->GetRecord().inverted, 0);
}

TEST(StampPanel, ASelectedStampIsShownAndEdited)
{
    // Declared before the panel, which keeps editing it, so it outlives the panel.
    auto stamp = Stamp("山田", 105);
    Panel panel(stamp.get());
    CStampDialog& page = panel.Page();
    EXPECT_EQ(page.TextEdit()->toPlainText(), "山田");
    EXPECT_EQ(page.SizeCombo()->currentText(), "10.5");
    EXPECT_TRUE(page.SizeCombo()->isEnabled());
    EXPECT_TRUE(page.DirectionRadio(1)->isChecked());
    EXPECT_TRUE(page.ShapeRadio(1)->isChecked());
    EXPECT_TRUE(page.ItalicCheck()->isChecked());
    EXPECT_FALSE(page.BoldCheck()->isChecked());
    EXPECT_TRUE(page.ThickFrameCheck()->isChecked());
    EXPECT_EQ(page.ColorButton()->Color(), RGB(0, 0, 200));

    // Each row operates one control and then reads the result from the stamp's record, not from
    // the page. The rows run in order on the same stamp, so later checks still find the new text
    // and the size of 200.
    const struct {
        const char* what;
        std::function<void()> act;
        std::function<bool(const StampRecord&)> check;
    } edits[] = {
        {"text", [&] { page.TextEdit()->setPlainText("佐藤"); },
         [](const StampRecord& r) { return r.Text() == Sj("佐藤") && r.length == 4; }},
        {"size", [&] { page.SizeCombo()->setEditText("20"); },
         [](const StampRecord& r) { return r.size == 200; }},
        {"bold", [&] { page.BoldCheck()->click(); },
         [](const StampRecord& r) { return (r.style & StampRecord::kBold) != 0; }},
        {"direction", [&] { page.DirectionRadio(0)->click(); },
         [](const StampRecord& r) { return r.direction == 0; }},
        {"shape", [&] { page.ShapeRadio(0)->click(); },
         [](const StampRecord& r) { return r.shape == 0; }},
        {"frame", [&] { page.ThickFrameCheck()->click(); },
         [](const StampRecord& r) { return r.thickFrame == 0; }},
        {"colour", [&] { emit page.ColorButton()->colorChosen(RGB(10, 20, 30)); },
         [](const StampRecord& r) { return r.color == RGB(10, 20, 30); }},
    };
    // The site is not cleared between rows, so the number of snapshots must equal the number of
    // edits so far. A control that applied twice, or not at all, would break the count at its row.
    int steps = 0;
    for (const auto& e : edits) {
        e.act();
        ++steps;
        EXPECT_TRUE(e.check(stamp->GetRecord())) << e.what;
        EXPECT_EQ(panel.site.Count("SaveUndo"), steps) << e.what;
        EXPECT_EQ(panel.site.updated.back(), stamp.get()) << e.what;
    }
    // A size out of range is not taken.
    page.SizeCombo()->setEditText("1000");
    // The 200 set by "20" stays, and a refused size takes no snapshot either.
    EXPECT_EQ(stamp->GetRecord().size, 200);
    EXPECT_EQ(panel.site.Count("SaveUndo"), steps);

    // Another part: the page keeps its values but edits nothing.
    CTxStampParts* edited = panel.Sheet().EditedStamp();
    EXPECT_EQ(edited, stamp.get());
    CTxRectParts other(DRect{0, 0, 10, 10});
    panel.view.OnSelectionChanged(&other);
    EXPECT_EQ(page.TextEdit()->toPlainText(), "佐藤");
    // The page accepts the typing, but with a rectangle selected there is no stamp to write to:
    // the old one keeps its text and the undo count stands still.
    page.TextEdit()->setPlainText("鈴木");
    EXPECT_EQ(stamp->GetRecord().Text(), Sj("佐藤"));
    EXPECT_EQ(panel.site.Count("SaveUndo"), steps);
}

TEST(StampPanel, InsertRefusesAnEmptyTextAndOtherwiseInsertsTheWorkingStamp)
{
    // The history is shared by the whole program, so messages from earlier tests are dropped
    // first.
    CMessageBoxScript::Clear();
    Panel panel;
    panel.Page().TextEdit()->setPlainText("");
    EXPECT_EQ(panel.view.OnInsert(), 0);
    ASSERT_FALSE(CMessageBoxScript::History().empty());
    EXPECT_EQ(CMessageBoxScript::History().back().text, ResString(42164));
    EXPECT_TRUE(panel.site.inserted.empty());

    // These changes go only into the working stamp, as nothing is selected. OnInsert then makes
    // the part from it, and the colour not touched here stays at the default red.
    panel.Page().TextEdit()->setPlainText("山田\n太郎");
    panel.Page().ShapeRadio(1)->click();
    EXPECT_EQ(panel.view.OnInsert(), 1);
    auto* stamp = panel.site.Last<CTxStampParts>();
    ASSERT_NE(stamp, nullptr);
    EXPECT_EQ(stamp->GetRecord().Text(), Sj("山田\r\n太郎"));
    EXPECT_EQ(stamp->GetRecord().shape, 1);
    EXPECT_EQ(stamp->GetRecord().color, 255u);
    EXPECT_EQ(stamp->GetTextBoxSize().x, 165.0);
    // Neither the changes nor the insert ask the site for a snapshot here, since no existing part
    // is edited.
    EXPECT_EQ(panel.site.Count("SaveUndo"), 0);
}

TEST(StampPanel, PreviewDrawsTheSealOrNothingForAnEmptyText)
{
    Panel panel;
    CStampPreview* preview = panel.Page().Preview();
    const QImage seal = preview->Render(110, 110);
    EXPECT_GT(RedPixels(seal), 200);
    // Inside the margin of 5 only.
    for (int x = 0; x < seal.width(); ++x)
        EXPECT_EQ(seal.pixel(x, 2), qRgb(255, 255, 255));
    panel.Page().TextEdit()->setPlainText("");
    // The count above 200 for the same image size shows that this zero comes from the empty text.
    EXPECT_EQ(RedPixels(preview->Render(110, 110)), 0);
}

TEST(StampPanel, TheBlockEffectPageMakesTheSelectedSealTranslucent)
{
    auto stamp = Stamp("山田", 140);
    Panel panel(stamp.get());
    QTabWidget* tabs = panel.Sheet().TabControl();
    CBlockEffectPage* effect = nullptr;
    // The page is found by its class, so the test does not depend on the order of the tabs. The
    // loop ends at the first match.
    for (int i = 0; i < tabs->count() && !effect; ++i)
        effect = dynamic_cast<CBlockEffectPage*>(tabs->widget(i));
    ASSERT_NE(effect, nullptr);
    tabs->setCurrentWidget(effect);
    effect->TransparencySlider()->setValue(30);
    EXPECT_EQ(stamp->GetBlockEffect().transparency, 30);
    EXPECT_EQ(stamp->GetRecord().Text(), Sj("山田")); // the seal itself is kept
    EXPECT_EQ(panel.site.Count("SaveUndo"), 1);
}
