// The block-effect page in a sheet: slider and typed values reach the edited part (one undo
// step each) and its drawing, the blur steps and side bits, enabling by the owner's state
// code, the circle option and a page never shown.
#include "sheets/CBlockEffectPage.h"
#include "sheets/CTxPropertySheet.h"

#include "graphics/DrawStyles.h"
#include "model/CTxFigParts.h"
#include "model/PartAttributes.h"
#include "platform/CDC.h"
#include "platform/MessageBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QSlider>
#include <QTabWidget>
#include <QToolButton>
#include <gtest/gtest.h>
#include <map>

namespace {

// A sheet holding just the page under test. Its state code is a plain field, so a test can switch
// the state the page sees without building a selection that produces it.
class EffectSheet : public CTxPropertySheet {
public:
    CBlockEffectPage* page = new CBlockEffectPage;
    int state = 0;
    EffectSheet() { AddPage(page); }
    int GetStateCode() override { return state; }

protected:
    // The cast gives null for parts of another type, which converts to false, so the sheet takes
    // figure parts only.
    bool Accepts(CTxParts* p) const override { return dynamic_cast<CTxFigParts*>(p); }
};

// Stands in for the sheet's owner: it answers selection queries from a plain vector and counts or
// records the calls that tests check.
class Site : public ISheetSite {
public:
    std::vector<CTxParts*> selection;
    int undos = 0, updates = 0;
    std::vector<int> accel;
    void SaveUndo() override { ++undos; }
    // Returns the running count, so the result is non-zero from the first call on.
    int UpdateParts(CTxParts*, int) override { return ++updates; }
    CTxParts* GetSelectedParts() override
    {
        // Null for an empty selection as well as for several parts.
        return selection.size() == 1 ? selection.front() : nullptr;
    }
    std::vector<CTxParts*> GetSelection() override { return selection; }
    void SelectAccelTable(int typing) override { accel.push_back(typing); }
};

// A red rectangle without outline over (0,0)-(40,40).
CTxFigParts* RedSquare()
{
    // The caller takes ownership; the fixture wraps the pointer in a unique_ptr.
    auto* fig = new CTxFigParts;
    // The middle of 5 and 35 is 20, the pixel that CentreOf reads.
    fig->SetRect(DRect{5, 5, 35, 35});
    fig->SetKind(CTxFigParts::kRect);
    LineStyle none;
    none.kind = 0;
    PaintStyle red;
    red.fillKind = 1;
    red.color = RGB(255, 0, 0);
    fig->SetAttribute(kAttrLineStyle, &none, 0);
    fig->SetAttribute(kAttrPaintStyle, &red, 0);
    return fig;
}

QRgb CentreOf(CTxParts& part)
{
    QImage image(40, 40, QImage::Format_RGB32);
    // The white ground makes transparency measurable: the more of it shows through the red, the
    // higher the green value.
    image.fill(Qt::white);
    CDC dc;
    dc.AttachImage(&image);
    part.Draw(&dc, nullptr);
    dc.DeleteDC();
    return image.pixel(20, 20);
}

class BlockEffectPageTest : public ::testing::Test {
protected:
    // Declared before the sheet and so destroyed after it, because the sheet is given a pointer to
    // this site.
    Site site;
    EffectSheet sheet;
    std::unique_ptr<CTxFigParts> fig{RedSquare()};

    void SetUp() override
    {
        // The message history is shared by all tests, so entries left by an earlier one must go
        // first.
        CMessageBoxScript::Clear();
        sheet.SetSite(&site);
        sheet.show();
        Select(fig.get());
    }
    void Select(CTxParts* part)
    {
        // The site's selection changes before the sheet is told, so a query made during the
        // notification already finds the new part.
        site.selection = {part};
        sheet.OnSelectionChanged(part);
    }
    CBlockEffectPage& Page() { return *sheet.page; }
    const BlockEffectStyle& Effect() { return fig->GetBlockEffect(); }
};

TEST_F(BlockEffectPageTest, SlidersReachThePartAndItsDrawing)
{
    EXPECT_EQ(CentreOf(*fig), qRgb(255, 0, 0));
    BlockEffectStyle loaded;
    // A marker the page has no control for; it must survive the page's writes.
    loaded.reserved = 0x1234;
    fig->SetBlockEffect(loaded);
    Select(fig.get());

    Page().TransparencySlider()->setValue(50);
    EXPECT_EQ(Effect().transparency, 50);
    EXPECT_EQ(Page().TransparencyEdit()->text(), QStringLiteral("50"));
    EXPECT_EQ(site.undos, 1);
    EXPECT_EQ(site.updates, 1);
    const QRgb half = CentreOf(*fig);
    EXPECT_EQ(qRed(half), 255);
    // Half red over white leaves green at about 255 / 2 = 127.5; the tolerance of 3 absorbs
    // rounding.
    EXPECT_NEAR(qGreen(half), 128, 3);

    // Blur in steps of 4; a blur works on every side, the upper option bits stay.
    Page().BlurSlider()->setValue(3);
    EXPECT_EQ(Effect().blur, 12);
    EXPECT_EQ(Effect().options, BlockEffectStyle::kAllSides);
    EXPECT_EQ(Effect().reserved, 0x1234);
    EXPECT_EQ(site.undos, 2);

    // A slider released where it was applies nothing.
    emit Page().BlurSlider()->sliderReleased();
    EXPECT_EQ(site.undos, 2);
}

TEST_F(BlockEffectPageTest, BlurBetweenStepsAndOptionsAsLoaded)
{
    // A stored 14 shows step 3; the next slider event stores 12.
    BlockEffectStyle e;
    e.blur = 14;
    e.options = 5;
    fig->SetBlockEffect(e);
    Select(fig.get());
    // 14 / 4 is cut to 3. Releasing the slider there still writes, since 3 * 4 = 12 differs from
    // the stored 14, and the blur replaces side bits 5 with all sides.
    EXPECT_EQ(Page().BlurSlider()->value(), 3);
    emit Page().BlurSlider()->sliderReleased();
    EXPECT_EQ(Effect().blur, 12);
    EXPECT_EQ(Effect().options, BlockEffectStyle::kAllSides);

    // Without blur the option word stays as loaded.
    e.blur = 0;
    e.options = 5;
    fig->SetBlockEffect(e);
    Select(fig.get());
    Page().TransparencySlider()->setValue(20);
    EXPECT_EQ(Effect().transparency, 20);
    EXPECT_EQ(Effect().options, 5);
}

TEST_F(BlockEffectPageTest, TypedTransparency)
{
    struct Case {
        const char* text;
        int transparency; // of the part afterwards
        UINT message;     // 0: none
    };
    // The rows build on each other: "abc" and the empty text keep the 30 of the first row, and 150
    // is cut to 99 with a message.
    const Case cases[] = {
        {"30", 30, 0}, {"abc", 30, 61712}, {"", 30, 0}, {"150", 99, 61714}, {"0", 0, 0},
    };
    int undos = site.undos;
    int previous = Effect().transparency;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CMessageBoxScript::Clear();
        Page().TransparencyEdit()->setText(QString::fromLatin1(c.text));
        EXPECT_EQ(Effect().transparency, c.transparency);
        EXPECT_EQ(Page().TransparencySlider()->value(), c.transparency);
        const auto& shown = CMessageBoxScript::History();
        ASSERT_EQ(shown.size(), c.message ? 1u : 0u);
        if (c.message) {
            EXPECT_EQ(shown[0].id, c.message);
        }
        if (c.message == 61714) {
            EXPECT_TRUE(shown[0].text.contains(QStringLiteral("0 から 99")));
        }
        // An undo step is expected only when the value changes: 30 to 99 adds one, while "abc" and
        // the empty text add none.
        undos += c.transparency != previous ? 1 : 0;
        EXPECT_EQ(site.undos, undos);
        previous = c.transparency;
    }
    // The spin buttons step the typed value.
    Page().SpinUp()->click();
    EXPECT_EQ(Effect().transparency, 1);
    Page().SpinDown()->click();
    Page().SpinDown()->click();
    // From 0, one step up gives 1 and two steps down stop at 0 instead of going negative.
    EXPECT_EQ(Effect().transparency, 0);
}

TEST_F(BlockEffectPageTest, EnablingByStateCodeAndTheCircleOption)
{
    // The circle value lives outside the part, keyed by its pointer. The reader checks count
    // first, so asking about an unknown part gives 0 without adding an entry.
    std::map<CTxParts*, int> circle;
    Page().SetCircleAccess([&](CTxParts* p) { return circle.count(p) ? circle[p] : 0; },
                           [&](CTxParts* p, int v) { circle[p] = v; });
    // Rows that offer the circle come last, because the loop never withdraws an offer. The circle
    // check needs both the offer and state 2; the other controls follow the state alone.
    const struct {
        int state;
        bool offer, enabled, circle;
    } cases[] = {
        {0, false, true, false},   {2, false, true, false}, {1, false, false, false},
        {-1, false, false, false}, {2, true, true, true},   {1, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        sheet.state = c.state;
        if (c.offer)
            Page().OfferCircle();
        // Assigning the state field notifies nobody, so the page has to be told to look again.
        Page().EnableControls();
        for (QWidget* w : std::initializer_list<QWidget*>{
                 Page().TransparencySlider(), Page().BlurSlider(), Page().TransparencyEdit()})
            EXPECT_EQ(w->isEnabled(), c.enabled);
        EXPECT_EQ(Page().CircleCheck()->isEnabled(), c.circle);
    }
    // Offered: the check reaches the owner's value.
    sheet.state = 2;
    // Reloads the part, whose circle value is still 0, so the click below turns the check on and
    // stores 1.
    Select(fig.get());
    Page().EnableControls();
    Page().CircleCheck()->click();
    EXPECT_EQ(circle[fig.get()], 1);

    // A page without owner keeps everything disabled.
    CBlockEffectPage alone;
    EXPECT_FALSE(alone.TransparencySlider()->isEnabled());
}

TEST_F(BlockEffectPageTest, TypingAcceleratorsWhileTheEditHasTheFocus)
{
    // Sending the events directly keeps the test independent of whether the window system gives
    // the window focus.
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(Page().TransparencyEdit(), &in);
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(Page().TransparencyEdit(), &out);
    // Only a lower bound, with the first and last entries checked: 1 on gaining focus, 0 on losing
    // it.
    ASSERT_GE(site.accel.size(), 2u);
    EXPECT_EQ(site.accel.front(), 1);
    EXPECT_EQ(site.accel.back(), 0);
}

TEST(BlockEffectPage, APageNeverShownWritesNothing)
{
    EffectSheet sheet; // never shown
    CTxFigParts part;
    BlockEffectStyle e;
    e.transparency = 30;
    e.blur = 8;
    part.SetBlockEffect(e);
    // The page was never shown to take up the part's values, so storing must not overwrite
    // transparency 30 and blur 8 with those of its controls.
    sheet.StoreToParts(&part);
    EXPECT_EQ(part.GetBlockEffect(), e);
}

} // namespace
