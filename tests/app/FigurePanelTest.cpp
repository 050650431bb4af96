// The figure panel reached the way a user does: a library figure inserted from the figure-parts
// page as one undo step, then filled from the fill page.
#include "FrameTestSupport.h"

#include "sheets/CBitmapButtonEx.h"
#include "sheets/CColorButton.h"
#include "sheets/CFigPaintPage.h"
#include "sheets/CFigPartsLibrary.h"
#include "sheets/CFigPartsPage.h"
#include "sheets/CFigPartsPopup.h"
#include "sheets/CFigureSheet.h"
#include "sheets/CViewFigure.h"

#include "model/CTxBezierParts.h"
#include "platform/ProgramFolder.h"

#include <QFile>
#include <QRadioButton>
#include <QTabWidget>

class FigurePanel : public FrameFixture { };

TEST_F(FigurePanel, ALibraryCurveIsInsertedClosedAndTakesTheFill)
{
    CFigPartsLibrary::Entry open;
    open.type = 1;
    open.points = {{0, 0}, {80, 0}, {160, 80}, {200, 200}};
    QFile f(CProgramFolder::ProgramDir() + QStringLiteral("/Quorvi3.pts"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(CFigPartsLibrary::Write({open}));
    f.close();

    Frame().resize(1024, 768);
    Frame().show();
    Frame().OnCommand(ID_PANEL_FIGURE);
    auto* panel = dynamic_cast<CViewFigure*>(Frame().GetPanelView());
    ASSERT_NE(panel, nullptr);
    CFigureSheet* sheet = panel->FigureSheet();
    sheet->TabControl()->setCurrentWidget(sheet->PartsPage());
    CFigPartsPopup* popup = sheet->PartsPage()->Popup();
    ASSERT_EQ(popup->Entries().size(), 1u);
    popup->ClickAt(QPoint(8, 8));
    sheet->PartsPage()->InsertButton()->click();

    CTxPage* page = View().GetCurrentPage();
    ASSERT_EQ(page->GetPartsCount(), 1);
    auto* curve = dynamic_cast<CTxBezierParts*>(page->GetPartsList().front());
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(curve->IsClosed(), 1);
    EXPECT_EQ(curve->GetSegmentCount(), 1);
    EXPECT_EQ(curve->GetLineStyle().kind, 1); // the first insert is drawn with a solid line
    EXPECT_TRUE(Doc().IsModified());

    // The new curve is selected: the fill page now edits it.
    Doc().UpdateAllViews(nullptr, 3);
    ASSERT_EQ(sheet->EditedPart(), curve);
    sheet->TabControl()->setCurrentWidget(sheet->PaintPage());
    sheet->PaintPage()->KindRadio(1)->click();
    sheet->PaintPage()->FrontButton()->SetColor(RGB(0, 128, 0));
    emit sheet->PaintPage()->FrontButton()->colorChosen(RGB(0, 128, 0));
    EXPECT_EQ(curve->GetPaintStyle().fillKind, 1);
    EXPECT_EQ(curve->GetPaintStyle().color, RGB(0, 128, 0));

    // Undo: the colour, the fill kind (one step each), then the insert.
    Frame().OnCommand(ID_EDIT_UNDO);
    Frame().OnCommand(ID_EDIT_UNDO);
    ASSERT_EQ(View().GetCurrentPage()->GetPartsCount(), 1);
    EXPECT_EQ(dynamic_cast<CTxBezierParts*>(View().GetCurrentPage()->GetPartsList().front())
                  ->GetPaintStyle()
                  .fillKind,
              0);
    Frame().OnCommand(ID_EDIT_UNDO);
    EXPECT_EQ(View().GetCurrentPage()->GetPartsCount(), 0);
}
