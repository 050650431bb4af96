// The QR-code panel: defaults, the size presets and the cell-size steps of the settings page,
// which page a selected frame shows and what it lets the user change, storing into phone-book
// frames and inserting a new code.
#include "PanelSiteFake.h"

#include "carddata/CTxFrameParts.h"
#include "platform/Cp932.h"
#include "sheets/CBitmapButtonEx.h"
#include "sheets/CBlockEffectPage.h"
#include "sheets/CQrCodeSheet.h"
#include "sheets/CQrDataDialog.h"
#include "sheets/CQrPropertyDialog.h"
#include "sheets/CViewQrCode.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

// The view keeps a pointer to the site, so the site is declared first: it is built before the view
// and destroyed after it. A frame passed in must likewise be declared before the Panel.
struct Panel {
    PanelRecordingSite site;
    CViewQrCode view;

    explicit Panel(CTxParts* selected = nullptr)
    {
        // Set before OnInitialUpdate, so the panel starts on this frame; tests that pass one edit
        // it without calling OnSelectionChanged first.
        site.selected = selected;
        view.SetSite(&site);
        view.OnInitialUpdate();
        view.show();
    }
    CQrCodeSheet& Sheet() { return *view.QrSheet(); }
    CQrDataDialog& Data() { return *Sheet().DataPage(); }
    CQrPropertyDialog& Settings()
    {
        // Fetching the page this way also brings it to the front. A test that must leave the tab
        // alone goes through Sheet().SettingsPage() instead.
        Sheet().TabControl()->setCurrentWidget(Sheet().SettingsPage());
        return *Sheet().SettingsPage();
    }
    // The user picks a preset from the combo.
    void ChoosePreset(int preset)
    {
        // Qt emits activated for a choice made by the user, not for setCurrentIndex, so the signal
        // is sent by hand after the index has changed.
        Settings().PresetCombo()->setCurrentIndex(preset);
        emit Settings().PresetCombo()->activated(preset);
    }
};

CTxFrameParts PhoneBookFrame(int group)
{
    CTxFrameParts frame;
    // Group 0 is a frame bound to no group, whose data can be edited; any other number used here,
    // such as 5, makes a bound one.
    frame.m_nGroup = group;
    frame.m_nField = CTxFrameParts::kPhoneBookField;
    frame.m_nKind = CTxFrameParts::kQr;
    // The head and strings 0, 2 and 8 get distinct values, so a test that edits another string can
    // tell whether the rest of the record survived.
    frame.m_phoneBook.head = 7;
    frame.m_phoneBook.strings[0] = cp932::FromUtf8("山田");
    frame.m_phoneBook.strings[2] = "03-1234";
    frame.m_phoneBook.strings[8] = "spare";
    SetQrPreset(frame.m_barcode.m_qr, 2, 1);
    return frame;
}

} // namespace

TEST(QrSheet, DefaultsAndTheSizeOfEachPreset)
{
    Panel panel;
    const QrSettings& s = panel.Sheet().Settings();
    EXPECT_EQ(s.phoneBookForm, 0);
    EXPECT_EQ(s.modelCode, 1);
    EXPECT_EQ(s.reserved, 4);
    EXPECT_EQ(s.marginCells, 4);
    EXPECT_EQ(s.autoCorrect, 1);
    EXPECT_EQ(s.whiteBackground, 0);
    // Version 6 with a cell of 0.38 is the same pair that preset 0 gives in the table below.
    EXPECT_EQ(s.version, 6);
    EXPECT_DOUBLE_EQ(s.cellSize, 0.38);
    EXPECT_EQ(s.level, 1);
    EXPECT_EQ(panel.Sheet().BlockEffect().options, 15);
    // -1 is the state when neither a QR frame nor an image frame is selected; inserting stays
    // possible in it.
    EXPECT_EQ(panel.Sheet().GetStateCode(), -1);
    EXPECT_TRUE(panel.view.InsertButton()->isEnabled());

    // A QR code of version v has 17 + 4v cells a side, and the label shows that times the cell
    // size: version 7 gives 45 × 0.46 = 20.70. The margin cells are not counted. Preset 0 stands
    // last because the check after the loop expects its version 6 to remain.
    const struct {
        int preset, version;
        double cell;
        const char* text;
    } cases[] = {{1, 7, 0.46, "20.70 × 20.70 mm"},
                 {2, 8, 0.52, "25.48 × 25.48 mm"},
                 {0, 6, 0.38, "15.58 × 15.58 mm"}};
    for (const auto& c : cases) {
        panel.ChoosePreset(c.preset);
        const QrSettings& w = panel.Settings().Working();
        EXPECT_EQ(w.version, c.version);
        EXPECT_DOUBLE_EQ(w.cellSize, c.cell);
        EXPECT_EQ(w.level, 1);
        EXPECT_EQ(panel.Settings().SizeLabel()->text(), QString::fromUtf8(c.text));
        EXPECT_EQ(panel.Settings().CellEdit()->text(), QString::asprintf("%.2f", c.cell));
        // Level, version and cell size are set only with 任意.
        EXPECT_FALSE(panel.Settings().VersionCombo()->isEnabled());
    }
    panel.ChoosePreset(3);
    EXPECT_TRUE(panel.Settings().VersionCombo()->isEnabled());
    EXPECT_TRUE(panel.Settings().CellSpin()->isEnabled());
    EXPECT_EQ(panel.Settings().Working().version, 6); // kept from the last preset
}

TEST(QrSheet, CellSizeStepsAndTypedValues)
{
    // One step is 0.01 and the result is held within 0.35 to 1.00. The return value tells whether
    // the size moved, not whether the full step fitted: 0.36 with -5 would be 0.31, stops at 0.35
    // and still counts as changed, while 1.00 with +1 stays put and returns false.
    const struct {
        double value;
        int delta;
        bool changed;
        double result;
    } steps[] = {{0.99, 1, true, 1.00},
                 {1.00, 1, false, 1.00},
                 {0.35, -1, false, 0.35},
                 {0.36, -5, true, 0.35},
                 {0.50, 3, true, 0.53}};
    for (const auto& c : steps) {
        // StepCellSize writes the new size into its first argument, so it gets a copy of the
        // table's value.
        double v = c.value;
        EXPECT_EQ(CQrPropertyDialog::StepCellSize(v, c.delta), c.changed) << c.value;
        EXPECT_DOUBLE_EQ(v, c.result) << c.value;
    }

    CTxFrameParts frame = PhoneBookFrame(0);
    Panel panel(&frame);
    panel.ChoosePreset(3);
    CQrPropertyDialog& page = panel.Settings();
    // The spin steps the edit, whose change applies.
    page.CellSpin()->setValue(51);
    EXPECT_EQ(page.CellEdit()->text(), "0.53");
    EXPECT_DOUBLE_EQ(frame.m_barcode.m_qr.cellSize, 0.53);
    // The spin falls back to its middle value 50 after each step. Its distance from 50 is the step
    // to take; the size itself lives in the edit and the frame.
    EXPECT_EQ(page.CellSpin()->value(), 50);
    // Out of range or not a number: not taken; the next store rewrites the text.
    for (const char* typed : {"0.30", "abc", "1.5"}) {
        // 0.30 is under the lower limit 0.35 and 1.5 is over the upper limit 1.00, so the frame
        // keeps its last good size.
        page.CellEdit()->setText(typed);
        EXPECT_DOUBLE_EQ(frame.m_barcode.m_qr.cellSize, 0.53) << typed;
    }
    // This click is a store that comes from another control. The edit still shows "1.5" at this
    // point and must return to 0.53 without that text reaching the frame.
    page.AutoGrowCheck()->click();
    EXPECT_EQ(frame.m_barcode.m_qr.autoCorrect, 0);
    EXPECT_DOUBLE_EQ(frame.m_barcode.m_qr.cellSize, 0.53);
    EXPECT_EQ(page.CellEdit()->text(), "0.53");
}

TEST(QrSheet, TheSelectedFrameChoosesThePageAndWhatCanBeChanged)
{
    CTxFrameParts unbound = PhoneBookFrame(0);
    CTxFrameParts bound = PhoneBookFrame(5);
    CTxFrameParts image;
    image.m_nKind = CTxFrameParts::kImage;
    CTxFrameParts text;
    // A page of -1 means that the row does not check which tab is shown. The text frame has the
    // default kind and is treated as if nothing were selected.
    const struct {
        CTxFrameParts* frame;
        int state, page;
        bool dataEnabled, settingsEnabled, insertEnabled;
    } cases[] = {
        {&unbound, 1, CQrCodeSheet::kDataPage, true, true, true},
        {&bound, 1, CQrCodeSheet::kSettingsPage, false, true, false},
        {&image, 2, CQrCodeSheet::kEffectPage, false, false, false},
        {&text, -1, -1, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        // A new panel for each row keeps one selection from affecting the next. It starts without
        // a frame, so the row tests the change of selection rather than the initial load.
        Panel panel;
        panel.Sheet().TabControl()->setCurrentIndex(1); // both pages shown once
        panel.Sheet().TabControl()->setCurrentIndex(0);
        panel.view.OnSelectionChanged(c.frame);
        EXPECT_EQ(panel.Sheet().GetStateCode(), c.state);
        if (c.page >= 0) {
            EXPECT_EQ(panel.Sheet().TabControl()->currentIndex(), c.page);
        }
        EXPECT_EQ(panel.Data().Edit(0)->isEnabled(), c.dataEnabled);
        EXPECT_EQ(panel.Sheet().SettingsPage()->PresetCombo()->isEnabled(), c.settingsEnabled);
        EXPECT_EQ(panel.view.InsertButton()->isEnabled(), c.insertEnabled);
        // Both QR frames hold the same name, and the bound one must show it too although its edit
        // is disabled.
        if (c.state == 1) {
            EXPECT_EQ(panel.Data().Edit(0)->text(), "山田");
        }
    }
}

TEST(QrSheet, EditsReachThePhoneBookFrameOneUndoStepEach)
{
    CTxFrameParts frame = PhoneBookFrame(0);
    Panel panel(&frame);
    QLineEdit* tel2 = panel.Data().Edit(3);
    // Edit(i) belongs to strings[i]. Each setText changes the text and so stores at once, which
    // makes two undo steps and two updates for the two calls.
    tel2->setText("0");
    tel2->setText("09");
    EXPECT_EQ(frame.m_phoneBook.strings[3], "09");
    EXPECT_EQ(panel.site.Count("SaveUndo"), 2);
    EXPECT_EQ(panel.site.Count("UpdateParts"), 2);
    // The rest of the record is kept.
    EXPECT_EQ(frame.m_phoneBook.head, 7);
    EXPECT_EQ(frame.m_phoneBook.strings[0], cp932::FromUtf8("山田"));
    EXPECT_EQ(frame.m_phoneBook.strings[8], "spare");

    panel.Settings().FormRadio(1)->click();
    EXPECT_EQ(frame.m_barcode.m_qr.phoneBookForm, QrSettings::kMemory);
    panel.ChoosePreset(1);
    EXPECT_EQ(frame.m_barcode.m_qr.version, 7);
    EXPECT_EQ(frame.m_barcode.m_qr.preset, 1);

    // Another part ends the editing; nothing selected brings the defaults back.
    CTxFrameParts other;
    panel.view.OnSelectionChanged(&other);
    // Counted after the selection has changed, so a further update could come only from the typing
    // below, which must no longer reach the first frame.
    const int updates = panel.site.Count("UpdateParts");
    panel.Data().Edit(0)->setText("x");
    EXPECT_EQ(panel.site.Count("UpdateParts"), updates);
    // The typed "x" has to go, and the version is the default 6, not the 7 that preset 1 stored in
    // the frame.
    panel.view.OnSelectionChanged(nullptr);
    EXPECT_EQ(panel.Data().Edit(0)->text(), "");
    EXPECT_EQ(panel.Sheet().Settings().version, 6);
}

TEST(QrSheet, InsertMakesAnUnboundPhoneBookCodeOfWhatWasTyped)
{
    Panel panel;
    panel.Data().Edit(0)->setText("Taro");
    panel.Data().Edit(2)->setText("03-1");
    panel.Settings().FormRadio(1)->click();
    panel.ChoosePreset(2);
    // Typed on both pages, inserted while the settings page is shown: nothing is lost.
    panel.view.InsertButton()->click();
    auto* frame = panel.site.Last<CTxFrameParts>();
    // An assertion that ends the test, because the lines below dereference the pointer.
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->m_nField, CTxFrameParts::kPhoneBookField);
    EXPECT_EQ(frame->m_nGroup, 0);
    EXPECT_EQ(frame->m_phoneBook.strings[0], "Taro");
    EXPECT_EQ(frame->m_phoneBook.strings[2], "03-1");
    EXPECT_EQ(frame->m_barcode.m_qr.phoneBookForm, QrSettings::kMemory);
    EXPECT_EQ(frame->m_barcode.m_qr.version, 8);
    // Inserting asks for no undo step through SaveUndo, unlike an edit of a selected frame.
    EXPECT_EQ(panel.site.Count("SaveUndo"), 0);
    // When the site turns the part down, OnInsert returns 0 and the list still holds just the code
    // inserted above.
    panel.site.refuse = true;
    EXPECT_EQ(panel.view.OnInsert(), 0);
    EXPECT_EQ(panel.site.inserted.size(), 1u);
}

TEST(QrSheet, AnImageFramesBlockEffectAndCircleCutReachTheFrame)
{
    CTxFrameParts image;
    image.m_nKind = CTxFrameParts::kImage;
    Panel panel(&image);
    panel.view.OnSelectionChanged(&image);
    CBlockEffectPage* effect = panel.Sheet().EffectPage();
    ASSERT_EQ(panel.Sheet().TabControl()->currentWidget(), effect);
    EXPECT_TRUE(effect->CircleCheck()->isEnabled());
    effect->TransparencySlider()->setValue(25);
    EXPECT_EQ(image.GetBlockEffect().transparency, 25);
    effect->CircleCheck()->click();
    EXPECT_EQ(image.m_bDieCut, 1);
    EXPECT_EQ(image.GetBlockEffect().transparency, 25); // kept by the circle change
    // One step for the slider and one for the circle box. Loading the frame's values into the
    // controls must not add another.
    EXPECT_EQ(panel.site.Count("SaveUndo"), 2);
}
