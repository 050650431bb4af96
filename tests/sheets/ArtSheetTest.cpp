// The art-text panel: the sheet loads an art text into its pages and stores them back whole;
// every control's change reaches the edited art text as one undo step (the snapshot holds the
// values before it); the shape grid shows the engine's drawing of every shape; 挿入 inserts a
// new art text from the working values.
#include "PanelSiteFake.h"

#include "sheets/CArt3DPage.h"
#include "sheets/CArtDecoPage.h"
#include "sheets/CArtOtlPage.h"
#include "sheets/CArtShapePage.h"
#include "sheets/CArtSheet.h"
#include "sheets/CArtTextPage.h"
#include "sheets/CColorButton.h"
#include "sheets/CViewArtText.h"

#include "platform/CDC.h"
#include "platform/Cp932.h"
#include "text/CTxArtTextParts.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Takes the edited art text's settings as the undo snapshot, and inserts art texts.
class ArtSheetSite : public PanelRecordingSite {
public:
    void SaveUndo() override
    {
        PanelRecordingSite::SaveUndo();
        if (auto* art = dynamic_cast<CTxArtTextParts*>(selected))
            snapshot = art->GetSettings();
    }
    int InsertArtTextParts(CTxParts* part) override
    {
        calls.push_back("InsertArtText");
        inserted.emplace_back(part);
        return 1;
    }
    void DeleteSelection() override { calls.push_back("DeleteSelection"); }
    ArtTextSettings snapshot;
};

std::unique_ptr<CTxArtTextParts> MakeArt(const ArtTextSettings& s)
{
    auto art = std::make_unique<CTxArtTextParts>();
    art->SetRect({0, 0, 10, 10});
    art->SetSettings(*GetScreenDC(), s, CArtSheet::kLayoutScale);
    return art;
}

bool Same(const ArtTextSettings& a, const ArtTextSettings& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

TEST(ArtSheet, LoadsAPartIntoThePagesAndStoresItBackWhole)
{
    ArtTextSettings s = DefaultArtTextSettings();
    s.SetText(cp932::FromUtf8("名刺Art"));
    s.engineMode = 1;
    s.shapeIndex = 8;
    s.styleBits = 3;
    s.size10pt = 360;
    s.outlineKind = 1;
    s.outlineWidthPt = 9;
    s.outlineColor = 0x0000FF;
    s.fillKind = 3;
    s.extrude = 1;
    s.rotateX = 20.0;
    s.depthMm = 80.0;
    auto art = MakeArt(s);

    CViewArtText panel;
    CArtSheet* sheet = panel.ArtSheet();
    sheet->OnSelectionChanged(art.get());
    EXPECT_EQ(sheet->TextPage()->TextEdit()->text(), QStringLiteral("名刺Art"));
    EXPECT_TRUE(sheet->TextPage()->BoldCheck()->isChecked());
    EXPECT_TRUE(sheet->TextPage()->ItalicCheck()->isChecked());
    EXPECT_EQ(sheet->TextPage()->SizeCombo()->currentText(), QStringLiteral("36.0"));
    // Deformation: the size is the envelope's, the direction belongs to curves.
    EXPECT_FALSE(sheet->TextPage()->SizeCombo()->isEnabled());
    EXPECT_TRUE(sheet->TextPage()->DirectionGroup()->isHidden());
    EXPECT_EQ(sheet->ShapePage()->ShapeIndex(), 18);
    EXPECT_TRUE(sheet->OutlinePage()->OnRadio()->isChecked());
    EXPECT_EQ(sheet->OutlinePage()->WidthCombo()->currentIndex(), 6); // 任意指定
    EXPECT_EQ(sheet->OutlinePage()->WidthBox()->value(), 9);
    EXPECT_TRUE(sheet->DecoPage()->GradientRadio()->isChecked());
    EXPECT_TRUE(sheet->ExtrudePage()->OnRadio()->isChecked());
    EXPECT_DOUBLE_EQ(sheet->ExtrudePage()->RotateXBox()->value(), 20.0);
    EXPECT_DOUBLE_EQ(sheet->ExtrudePage()->DepthBox()->value(), 80.0);

    CTxArtTextParts copy;
    copy.SetRect({0, 0, 10, 10});
    sheet->StoreToParts(&copy);
    EXPECT_TRUE(Same(copy.GetSettings(), art->GetSettings()));
    EXPECT_EQ(copy.GetEngineMode(), 1);

    // Another kind leaves the values; nothing selected brings the defaults.
    CTxArtTextParts* edited = sheet->EditedArtText();
    EXPECT_EQ(edited, art.get());
    sheet->OnSelectionChanged(nullptr);
    EXPECT_EQ(sheet->EditedArtText(), nullptr);
    EXPECT_TRUE(Same(sheet->Settings(), DefaultArtTextSettings()));
    EXPECT_TRUE(sheet->TextPage()->StandardRadio()->isChecked());
}

TEST(ArtSheet, EachControlReachesThePartAsOneUndoStep)
{
    ArtTextSettings base = DefaultArtTextSettings();
    base.SetText("ABC");
    struct Case {
        const char* name;
        std::function<void(CArtSheet*)> act;
        std::function<bool(const ArtTextSettings&)> check;
        int mode;
    };
    const std::vector<Case> cases = {
        {"bold", [](CArtSheet* s) { s->TextPage()->BoldCheck()->click(); },
         [](const ArtTextSettings& r) { return r.styleBits == 1; }, 0},
        {"italic", [](CArtSheet* s) { s->TextPage()->ItalicCheck()->click(); },
         [](const ArtTextSettings& r) { return r.styleBits == 2; }, 0},
        {"text", [](CArtSheet* s) { s->TextPage()->TextEdit()->setText(QStringLiteral("XYZ")); },
         [](const ArtTextSettings& r) { return r.Text() == "XYZ" && r.extentCx > 0; }, 0},
        {"size", [](CArtSheet* s) { s->TextPage()->SizeCombo()->textActivated("48"); },
         [](const ArtTextSettings& r) { return r.size10pt == 480; }, 0},
        {"envelope 3", [](CArtSheet* s) { s->ShapePage()->Choose(13); },
         [](const ArtTextSettings& r) {
             return r.engineMode == 1 && r.shapeIndex == 3 && r.uprightChars == 1;
         },
         1},
        {"curve 4", [](CArtSheet* s) { s->ShapePage()->Choose(4); },
         [](const ArtTextSettings& r) { return r.engineMode == 0 && r.shapeIndex == 4; }, 0},
        {"outline on", [](CArtSheet* s) { s->OutlinePage()->OnRadio()->click(); },
         [](const ArtTextSettings& r) { return r.outlineKind == 1 && r.outlineWidthPt == 0; }, 0},
        {"gradient", [](CArtSheet* s) { s->DecoPage()->GradientRadio()->click(); },
         [](const ArtTextSettings& r) { return r.fillKind == 3; }, 0},
        {"3D on", [](CArtSheet* s) { s->ExtrudePage()->OnRadio()->click(); },
         [](const ArtTextSettings& r) { return r.extrude == 1; }, 0},
        {"depth", [](CArtSheet* s) { s->ExtrudePage()->DepthBox()->setValue(120.0); },
         [](const ArtTextSettings& r) { return r.depthMm == 120.0; }, 0},
        {"rotate y", [](CArtSheet* s) { s->ExtrudePage()->RotateYBox()->setValue(-30.0); },
         [](const ArtTextSettings& r) { return r.rotateY == -30.0; }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto art = MakeArt(base);
        const ArtTextSettings before = art->GetSettings();
        ArtSheetSite site;
        site.selected = art.get();
        CViewArtText panel;
        panel.SetSite(&site);
        panel.ArtSheet()->OnSelectionChanged(art.get());
        c.act(panel.ArtSheet());
        ASSERT_EQ(site.Count("SaveUndo"), 1);
        EXPECT_EQ(site.calls.back(), "UpdateParts");
        EXPECT_EQ(site.modes.back(), c.mode);
        EXPECT_TRUE(Same(site.snapshot, before)); // undo gives back exactly the old record
        EXPECT_TRUE(c.check(art->GetSettings()));
    }
}

TEST(ArtSheet, ErasingTheTextDeletesTheEditedArtTextOnly)
{
    ArtTextSettings s = DefaultArtTextSettings();
    s.SetText("AB");
    auto art = MakeArt(s);
    ArtSheetSite site;
    site.selected = art.get();
    CViewArtText panel;
    panel.SetSite(&site);
    panel.ArtSheet()->OnSelectionChanged(art.get());
    panel.ArtSheet()->TextPage()->TextEdit()->clear();
    EXPECT_EQ(site.Count("DeleteSelection"), 1);
    EXPECT_EQ(panel.ArtSheet()->EditedArtText(), nullptr);
    EXPECT_EQ(site.Count("SaveUndo"), 0);

    // With nothing edited only the working text empties, and 挿入 inserts nothing.
    panel.ArtSheet()->TextPage()->TextEdit()->setText(QStringLiteral("Q"));
    panel.ArtSheet()->TextPage()->TextEdit()->clear();
    EXPECT_EQ(site.Count("DeleteSelection"), 1);
    EXPECT_EQ(panel.OnInsert(), 0);
}

TEST(ArtSheet, TheTextBoxHoldsAtMost64Bytes)
{
    CViewArtText panel;
    panel.ArtSheet()->TextPage()->TextEdit()->setText(QString(40, QChar(0x3042))); // 80 bytes
    EXPECT_EQ(panel.ArtSheet()->Settings().textBytes, 64);
    EXPECT_EQ(panel.ArtSheet()->TextPage()->TextEdit()->text().size(), 32);
}

TEST(ArtSheet, InsertGivesANewArtTextOfTheWorkingValues)
{
    ArtSheetSite site;
    CViewArtText panel;
    panel.SetSite(&site);
    panel.ArtSheet()->TextPage()->TextEdit()->setText(QStringLiteral("Card"));
    panel.ArtSheet()->TextPage()->BoldCheck()->click();
    ASSERT_EQ(panel.OnInsert(), 1);
    auto* art = site.Last<CTxArtTextParts>();
    ASSERT_NE(art, nullptr);
    EXPECT_EQ(art->GetSettings().Text(), "Card");
    EXPECT_EQ(art->GetSettings().styleBits, 1);
    EXPECT_GT(art->GetSettings().extentCx, 0);
    EXPECT_EQ(panel.ArtSheet()->EditedArtText(), art);
}

TEST(ArtSheet, EveryShapeButtonShowsTheEnginesPreview)
{
    for (int i = 0; i < CArtShapePage::kButtons; ++i) {
        SCOPED_TRACE(i);
        const QImage icon = i < CArtShapePage::kCurves
            ? CArtShapePage::RenderPreview(0, i, 40, 28)
            : CArtShapePage::RenderPreview(1, i - CArtShapePage::kCurves, 40, 28);
        ASSERT_FALSE(icon.isNull());
        EXPECT_EQ(icon.size(), QSize(40, 28));
    }
    CViewArtText panel;
    for (int i = 0; i < CArtShapePage::kButtons; ++i)
        EXPECT_FALSE(panel.ArtSheet()->ShapePage()->Button(i)->icon().isNull()) << i;
}
