// The sheet protocol with a fake page and a recording site: loading, the "no value" of a mixed
// selection, applying with one undo snapshot, and what the base answers.
#include "sheets/CTxPropertyPage.h"
#include "sheets/CTxPropertySheet.h"

#include "SnapshotSite.h"
#include "graphics/CArchive.h"
#include "model/CTxFigParts.h"
#include "model/CTxLineParts.h"

#include <QSpinBox>
#include <gtest/gtest.h>

namespace {

// Edits the line width and colour of line parts; -1 in a spin box is "no value".
class FakePage : public CTxPropertyPage {
public:
    // The page is the parent of both boxes, so Qt deletes them with it. They are created before
    // the constructor body, which fills the fields and connections that use them.
    QSpinBox* width = new QSpinBox(this);
    QSpinBox* color = new QSpinBox(this);

    FakePage() : CTxPropertyPage(QStringLiteral("fake"))
    {
        width->setGeometry(0, 0, 80, 20);
        color->setGeometry(0, 30, 80, 20);
        for (QSpinBox* s : {width, color}) {
            // -1 is the minimum, and Qt shows the special value text exactly at the minimum. The
            // box can therefore show "-" for "no value" and still hold 0 as a real value.
            s->setRange(-1, 1000);
            s->setSpecialValueText(QStringLiteral("-"));
        }
        // The order of the AddField calls gives the field index: the width is field 0, which the
        // tests read with Working(0), and the colour is field 1.
        Bind(
            width, [](LineStyle& s) -> double& { return s.width; }, 2);
        // Written out because Bind takes an accessor returning double&, and the colour is a
        // COLORREF.
        AddField({[](CTxParts* p) -> QVariant {
                      auto* l = dynamic_cast<CTxLineParts*>(p);
                      return l ? QVariant(int(l->GetLineStyle().color)) : QVariant();
                  },
                  [](CTxParts* p, const QVariant& v) {
                      if (auto* l = dynamic_cast<CTxLineParts*>(p))
                          l->GetLineStyle().color = COLORREF(v.toInt());
                  },
                  [this](const QVariant& v) { color->setValue(v.isValid() ? v.toInt() : -1); },
                  [this]() -> QVariant {
                      return color->value() >= 0 ? QVariant(color->value()) : QVariant();
                  },
                  QVariant(0)});
        // setValue in the load functions emits this signal too, so ControlChanged also runs while
        // a part is being loaded. The first test expects exactly one undo and one update after an
        // edit, so loading must not apply anything.
        connect(width, &QSpinBox::valueChanged, this, [this] { ControlChanged(); });
        connect(color, &QSpinBox::valueChanged, this, [this] { ControlChanged(); });
    }

private:
    void Bind(QSpinBox* box, double& (*member)(LineStyle&), int def)
    {
        AddField({[member](CTxParts* p) -> QVariant {
                      // A part of another class gives an invalid QVariant, which the protocol
                      // reads as "no value".
                      auto* l = dynamic_cast<CTxLineParts*>(p);
                      return l ? QVariant(int(member(l->GetLineStyle()))) : QVariant();
                  },
                  [member](CTxParts* p, const QVariant& v) {
                      if (auto* l = dynamic_cast<CTxLineParts*>(p))
                          member(l->GetLineStyle()) = v.toInt();
                  },
                  [box](const QVariant& v) { box->setValue(v.isValid() ? v.toInt() : -1); },
                  [box]() -> QVariant {
                      // The reverse of the load function above: -1 goes back to an invalid
                      // QVariant, so a box showing "-" never offers -1 as a width.
                      return box->value() >= 0 ? QVariant(box->value()) : QVariant();
                  },
                  QVariant(def)});
    }
};

class FakeSheet : public CTxPropertySheet {
public:
    FakePage* page = new FakePage;
    FakeSheet() { AddPage(page); }

protected:
    // The pointer converts to true only for line parts. This decides which selections the sheet
    // edits.
    bool Accepts(CTxParts* p) const override { return dynamic_cast<CTxLineParts*>(p); }
};

class SheetProtocolTest : public ::testing::Test {
protected:
    // Declared before the sheet, which is given its address in SetUp, so it is destroyed after the
    // sheet.
    SnapshotSite site;
    FakeSheet sheet;
    CTxLineParts a, b;

    void SetUp() override
    {
        // The widths differ from each other, to make a mixed selection, and from the default of 2,
        // so a 3 or 7 in the box must come from the part.
        a.GetLineStyle().width = 3;
        b.GetLineStyle().width = 7;
        sheet.SetSite(&site);
        sheet.show();
    }
};

TEST_F(SheetProtocolTest, LoadsTheSelectedPartAndAppliesWithOneUndoStep)
{
    site.selection = {&a};
    sheet.OnInitDialog();
    EXPECT_EQ(sheet.page->width->value(), 3);
    const QByteArray before = StoredBytes(&a);

    sheet.page->width->setValue(9);
    // Comparing the whole list checks the order and also that loading recorded nothing.
    EXPECT_EQ(site.calls, (std::vector<std::string>{"undo", "update0"}));
    EXPECT_EQ(a.GetLineStyle().width, 9.0);
    // The snapshot was taken before the store: restoring it gives the old bytes back.
    ASSERT_EQ(site.snapshot.size(), 1u);
    EXPECT_EQ(site.snapshot[0], before);
    // Without this the snapshot check would also pass if the edit had not changed the stored form.
    EXPECT_NE(StoredBytes(&a), before);
}

TEST_F(SheetProtocolTest, MixedSelectionShowsNoValueAndKeepsEachPartsOwnValue)
{
    a.GetLineStyle().color = 5;
    b.GetLineStyle().color = 5;
    site.selection = {&a, &b};
    sheet.OnSelectionChanged(&a);
    EXPECT_EQ(sheet.EditedParts().size(), 2u);
    EXPECT_FALSE(sheet.page->Working(0).isValid()); // widths differ
    EXPECT_EQ(sheet.page->width->value(), -1);
    EXPECT_EQ(sheet.page->color->value(), 5);

    // Changing the colour writes the colour to both and leaves each width as it was.
    sheet.page->color->setValue(8);
    EXPECT_EQ(a.GetLineStyle().color, 8u);
    EXPECT_EQ(b.GetLineStyle().color, 8u);
    EXPECT_EQ(a.GetLineStyle().width, 3.0);
    EXPECT_EQ(b.GetLineStyle().width, 7.0);
    // One snapshot covers the whole selection, then each part gets its own update.
    EXPECT_EQ(site.calls, (std::vector<std::string>{"undo", "update0", "update0"}));

    // Setting the width gives both the same.
    sheet.page->width->setValue(4);
    EXPECT_EQ(a.GetLineStyle().width, 4.0);
    EXPECT_EQ(b.GetLineStyle().width, 4.0);
}

TEST_F(SheetProtocolTest, OtherClassesStopEditingAndNullShowsDefaults)
{
    site.selection = {&a};
    sheet.OnSelectionChanged(&a);
    CTxFigParts figure;
    site.selection = {&figure};
    sheet.OnSelectionChanged(&figure);
    EXPECT_TRUE(sheet.EditedParts().empty());
    EXPECT_EQ(sheet.page->width->value(), 3); // the pages keep their values
    site.calls.clear();
    // The box goes from 3 to 6 and ControlChanged runs, but no part is being edited. Neither that
    // nor the explicit apply may reach the site or the earlier part.
    sheet.page->width->setValue(6);
    sheet.ApplyToSelection(0);
    EXPECT_TRUE(site.calls.empty());
    EXPECT_EQ(a.GetLineStyle().width, 3.0);

    // Null replaces even the 6 just typed with the defaults given to AddField, 2 and 0.
    sheet.OnSelectionChanged(nullptr);
    EXPECT_EQ(sheet.page->width->value(), 2);
    EXPECT_EQ(sheet.page->color->value(), 0);
    EXPECT_TRUE(site.calls.empty());
}

TEST_F(SheetProtocolTest, StoreToANewPartWritesTheShownValues)
{
    sheet.OnSelectionChanged(nullptr);
    sheet.page->width->setValue(12);
    CTxLineParts fresh;
    // StoreToParts writes to the part it is handed, whatever the selection, and takes no snapshot.
    sheet.StoreToParts(&fresh);
    EXPECT_EQ(fresh.GetLineStyle().width, 12.0);
    EXPECT_TRUE(site.calls.empty()); // nothing edited: the change was not applied
}

TEST(SheetProtocolBase, BaseAnswersNothing)
{
    // The plain base has no pages, no site and no Accepts of its own, so even a line part is not
    // taken for editing.
    CTxPropertySheet sheet;
    CTxLineParts part;
    sheet.OnSelectionChanged(&part);
    EXPECT_TRUE(sheet.EditedParts().empty());
    EXPECT_EQ(sheet.GetEditedParts(), nullptr);
    EXPECT_EQ(sheet.CollectSettings(), nullptr);
    EXPECT_EQ(sheet.GetStateCode(), 0);
    EXPECT_EQ(sheet.IsEditFocused(), 0);
    EXPECT_GE(sheet.width(), CTxPropertySheet::kTabWidth);
    EXPECT_GE(sheet.height(), CTxPropertySheet::kTabHeight);
}

} // namespace
