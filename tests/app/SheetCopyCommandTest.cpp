// Sheet mode's panel on a real document: the current card copied to every label, its row, its
// column and chosen labels; deleting asks first; the layout patterns that allow no copies; the
// labels chosen for printing.
#include "FrameTestSupport.h"
#include "SheetTestSupport.h"
#include "TestPictures.h"
#include "UserClick.h"

#include "platform/MessageBox.h"
#include "print/CPrintSettings.h"
#include "sheets/CBitmapButtonEx.h"
#include "sheets/CCopyTargetDialog.h"
#include "sheets/CSheetCopyPanel.h"
#include "sheets/CViewSheet.h"

#include "app/CPdfFileTarget.h"
#include "app/CPrintInfo.h"
#include "app/CSheetRenderer.h"
#include "graphics/StorableClasses.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

using namespace sheettest;

namespace {

// Drives the panel of sheet mode with key presses and clicks on a document of 3 x 2 labels, then
// reads the outcome from the document's pages. Start builds the state for one case, the test
// presses a button it gets through Panel, and Filled tells which labels hold a part afterwards. A
// dialog runner and a queue of message box answers reply in the user's place; both are set through
// static calls, so they go in before the click that needs them. The last test follows a choice of
// labels through drawing, saving, reopening and printing to a PDF.
class SheetCopy : public FrameFixture {
protected:
    // A fresh document on a grid of 3 rows x 2 columns, in sheet mode, with a part on the
    // label reached by `downs` presses of the down key; answers that label.
    int Start(int downs, int pagePerBlock = 0, int personPerLabel = 0)
    {
        ResetFrame();
        m_doc = std::make_unique<CQuorvi3Doc>();
        SetFixedPaper(Doc(), 2100, 2970, {Block(3, 2, 910, 550, 100, 100, 10)}, pagePerBlock);
        if (personPerLabel) {
            // The settings are changed in a copy, so the document sees the change only through
            // SetPrintSettings.
            CPrintSettings print = Doc().GetPrintSettings();
            print.SetPersonPerLabel(1);
            Doc().SetPrintSettings(print);
        }
        Frame().resize(1024, 768);
        Frame().OnCommand(ID_SHEET_MODE);
        // The key events go straight to the view and are handled before sendEvent returns, so the
        // current label is settled when the part is added. Tests take the label from the return
        // value and do not work it out from the number of presses.
        for (int i = 0; i < downs; ++i) {
            QKeyEvent e(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
            QCoreApplication::sendEvent(&View(), &e);
        }
        AddPartToCurrentPage();
        return View().GetCurrentLabel();
    }
    CSheetCopyPanel* Panel()
    {
        // The cast gives null when the frame's panel view is of another kind, which is why tests
        // check Panel() with ASSERT_NE before using it.
        auto* view = dynamic_cast<CViewSheet*>(Frame().GetPanelView());
        return view ? view->CopyPanel() : nullptr;
    }
    // The labels whose pages hold a part.
    std::vector<int> Filled()
    {
        // Pages are visited in ascending order, so the result can be compared with a sorted list
        // of label numbers.
        std::vector<int> out;
        for (int i = 0; i < Doc().GetPageCount(); ++i)
            if (Doc().GetFrontPages()[std::size_t(i)]->GetPartsCount() > 0)
                out.push_back(i);
        return out;
    }
};

TEST_F(SheetCopy, CopiesToAllARowAColumnAndChosenLabels)
{
    // `receives` states the expected result for a label given the current one. With two columns, l
    // / 2 is the row and l % 2 the column: if the current label is 2, the row case expects 2 and
    // 3, the column case 0, 2 and 4. The chosen case expects the current label, which keeps its
    // own part, and label 5, which the dialog runner clicks.
    const struct {
        const char* name;
        int downs;
        std::function<CBitmapButtonEx*(CSheetCopyPanel*)> button;
        std::function<bool(int label, int current)> receives;
    } cases[] = {
        {"all", 0, [](CSheetCopyPanel* p) { return p->CopyAllButton(); },
         [](int, int) { return true; }},
        {"row", 1, [](CSheetCopyPanel* p) { return p->CopyRowButton(); },
         [](int l, int c) { return l / 2 == c / 2; }},
        {"column", 2, [](CSheetCopyPanel* p) { return p->CopyColumnButton(); },
         [](int l, int c) { return l % 2 == c % 2; }},
        {"chosen", 1, [](CSheetCopyPanel* p) { return p->CopyChosenButton(); },
         [](int l, int c) { return l == c || l == 5; }},
    };
    CQuorvi3View::SetDialogRunner([](QDialog& d) {
        // The user clicks the last label and OK.
        auto& dlg = static_cast<CCopyTargetDialog&>(d);
        // The rectangle is in the picture's own coordinates; the event needs the same point in
        // global coordinates too.
        const QPointF at = dlg.LabelRect(5).center();
        QMouseEvent press(QEvent::MouseButtonPress, at, dlg.Picture()->mapToGlobal(at),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(dlg.Picture(), &press);
        // Stands for the OK button: the caller gets this value as the dialog's result.
        return int(QDialog::Accepted);
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts again from a fresh document, so parts copied by the case before cannot
        // count here.
        const int current = Start(c.downs);
        ASSERT_NE(Panel(), nullptr);
        ASSERT_TRUE(c.button(Panel())->isEnabled());
        c.button(Panel())->click();
        std::vector<int> expected;
        for (int l = 0; l < 6; ++l)
            if (c.receives(l, current))
                expected.push_back(l);
        EXPECT_EQ(Filled(), expected) << "current " << current;
        EXPECT_TRUE(Doc().IsModified());
    }
    // The runner is set through a static call and would outlive this test, so it is taken out
    // again.
    CQuorvi3View::SetDialogRunner({});
}

TEST_F(SheetCopy, DeletingAsksFirst)
{
    const int current = Start(1);
    CMessageBoxScript::Clear();
    // The answer is queued before the click, because the question is asked while click() runs.
    CMessageBoxScript::Push(IDNO);
    Panel()->DeleteCardButton()->click();
    EXPECT_EQ(Filled(), std::vector<int>{current});
    // An ASSERT, since the next line reads entry 0 and needs it to exist.
    ASSERT_EQ(CMessageBoxScript::History().size(), 1u);
    EXPECT_EQ(CMessageBoxScript::History()[0].id, 42166u);

    CMessageBoxScript::Push(IDYES);
    Panel()->DeleteCardButton()->click();
    EXPECT_TRUE(Filled().empty());

    Panel()->CopyAllButton()->click(); // nothing left to copy
    // The card was emptied by the deletion above, so it gets a part again before the copy that is
    // counted.
    AddPartToCurrentPage();
    Panel()->CopyAllButton()->click();
    EXPECT_EQ(Filled().size(), 6u);
    // Drops the earlier questions and answers, so the last entry of the history belongs to the
    // deletion of all cards.
    CMessageBoxScript::Clear();
    CMessageBoxScript::Push(IDYES);
    Panel()->DeleteAllButton()->click();
    EXPECT_EQ(CMessageBoxScript::History().back().id, 42198u);
    EXPECT_TRUE(Filled().empty());
}

TEST_F(SheetCopy, LayoutPatternsWithoutCopies)
{
    const struct {
        const char* name;
        int pagePerBlock, personPerLabel;
    } cases[] = {{"page per block", 1, 0}, {"person per label", 0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Start(0, c.pagePerBlock, c.personPerLabel);
        ASSERT_NE(Panel(), nullptr);
        EXPECT_FALSE(Panel()->CopyAllButton()->isEnabled());
        EXPECT_FALSE(Panel()->CopyChosenButton()->isEnabled());
        EXPECT_TRUE(Panel()->DeleteCardButton()->isEnabled());
        // isVisibleTo asks whether the button would show if the panel did, so the result does not
        // depend on the frame being on screen. The button is hidden for a page per block and stays
        // for a person per label.
        EXPECT_EQ(Panel()->DeleteAllButton()->isVisibleTo(Panel()), c.pagePerBlock == 0);
    }
}

} // namespace

namespace {

// Labels of the 3 x 2 sheet (210 x 297 mm): the centre of label i in design units from the
// sheet's centre.
DPoint LabelCentre(int i)
{
    // Label 3 is row 1, column 1: x = -1050 + 100 + 920 + 455 = 425 and y = -1485 + 100 + 560 +
    // 275 = -550.
    const int row = i / 2, column = i % 2;
    return DPoint{-1050 + 100 + column * (910 + 10) + 455.0,
                  -1485 + 100 + row * (550 + 10) + 275.0};
}

} // namespace

TEST_F(SheetCopy, LabelsLeftOutOfThePrintAreMarkedKeptAndNotPrinted)
{
    Start(0);
    // The test later asks isVisible() of a button, which is true only when its window is shown
    // too.
    Frame().show();
    // A red card on every label.
    CTxPage* page = View().GetCurrentPage();
    // The card is smaller than the label, whose half size is 455 x 275, so a strip of 25 units
    // stays free above and below it. The hatching is looked for in that strip.
    Figure(page, CTxFigParts::kRect, DRect{-400, -250, 400, 250}, RGB(220, 20, 20), kBlack);
    Panel()->CopyAllButton()->click();
    ASSERT_EQ(Filled().size(), 6u);
    EXPECT_EQ(Panel()->PrintLabelsCount()->text(), QStringLiteral("印刷するラベル: 6 / 6"));

    // The user leaves out labels 1 and 4 in the picker and confirms.
    QString title;
    CQuorvi3View::SetDialogRunner([&](QDialog& d) {
        // A cast to a reference throws for any other dialog, so a wrong dialog cannot pass
        // unnoticed.
        auto& dlg = dynamic_cast<CCopyTargetDialog&>(d);
        title = dlg.windowTitle();
        // All six labels start as chosen, so a click on a label takes it out: 6 of 6 becomes 4 of
        // 6.
        for (int label : {1, 4}) {
            const QPointF at = dlg.LabelRect(label).center();
            QMouseEvent press(QEvent::MouseButtonPress, at, dlg.Picture()->mapToGlobal(at),
                              Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(dlg.Picture(), &press);
        }
        return int(QDialog::Accepted);
    });
    QPushButton* pick = Panel()->PrintLabelsButton();
    ASSERT_TRUE(pick->isVisible());
    UserClick(pick, pick->rect().center());
    // The runner holds a reference to the local `title`, so it must be gone before this test
    // returns.
    CQuorvi3View::SetDialogRunner({});
    EXPECT_EQ(title, QStringLiteral("印刷するラベルの選択"));
    const std::vector<int> chosen{1, 0, 1, 1, 0, 1};
    EXPECT_EQ(Doc().GetPrintLabels(), chosen);
    EXPECT_EQ(Panel()->PrintLabelsCount()->text(), QStringLiteral("印刷するラベル: 4 / 6"));
    EXPECT_TRUE(Doc().IsModified());

    // Sheet mode hatches the labels left out; the others show their cards as before.
    {
        SheetImage sheet(2100, 2970, 0.2);
        CSheetRenderOptions options = View().GetSheetRenderOptions(&sheet.dc);
        options.currentPage = nullptr;
        CSheetRenderer(Doc(), options).DrawSheet(&sheet.dc);
        KeepPictureToLookAt(sheet.image, QStringLiteral("selection_sheet.png"));
        auto greyIn = [&](int label) {
            int grey = 0;
            const DPoint c = LabelCentre(label);
            for (int dx = -440; dx <= 440; dx += 5) {
                // The row lies 265 units above the centre, between the card's edge at 250 and the
                // label's edge at 275. At 0.2 pixels per unit a step of 5 units is one pixel.
                const COLORREF p = sheet.Pixel(c.x + dx, c.y - 265);
                // Dark pixels with equal red and green count as hatching; white is too light and
                // the card's red has unequal parts.
                grey += GetRValue(p) < 160 && GetRValue(p) == GetGValue(p);
            }
            return grey;
        };
        EXPECT_GT(greyIn(1), 5);
        EXPECT_EQ(greyIn(0), 0);
        // The card of a label left out is still drawn under the hatching.
        EXPECT_EQ(sheet.Pixel(LabelCentre(1).x, LabelCentre(1).y), RGB(220, 20, 20));
    }

    // Saved and opened again: the choice stays.
    RegisterStorableClasses();
    // The directory is deleted with this object, so it has to live until the PDF and its picture
    // have been read.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("selection.3zk"));
    ASSERT_TRUE(Doc().OnSaveDocument(path));
    // A second document that has never seen the choice: what it reports can come only from the
    // file.
    CQuorvi3Doc reopened;
    CMessageBoxScript::Clear();
    ASSERT_TRUE(reopened.OnOpenDocument(path))
        << (CMessageBoxScript::History().empty()
                ? std::string()
                : CMessageBoxScript::History().back().text.toStdString());
    EXPECT_EQ(reopened.GetPrintLabels(), chosen);

    // Printed into a PDF: the labels left out stay blank, and no hatching is printed.
    CQuorvi3View view(&reopened);
    view.OnInitialUpdate();
    view.SetPaperCheck(0);
    QPrinter printer(QPrinter::HighResolution);
    CPdfFileTarget target;
    const QString pdf = dir.filePath(QStringLiteral("selection.pdf"));
    ASSERT_TRUE(target.Begin(printer, pdf, reopened));
    CPrintInfo info;
    info.m_pPrinter = &printer;
    ASSERT_EQ(view.DoPrint(info), 1) << info.m_strError.toStdString();
    // The PDF has to be finished before another program reads it.
    ASSERT_TRUE(target.Finish()) << target.ErrorText().toStdString();
    QProcess raster;
    const QString stem = dir.filePath(QStringLiteral("page"));
    // pdftoppm must be installed. With -singlefile it writes stem.png without a page number.
    raster.start(QStringLiteral("pdftoppm"),
                 {QStringLiteral("-r"), QStringLiteral("20"), QStringLiteral("-singlefile"),
                  QStringLiteral("-png"), pdf, stem});
    // False also when the program could not be started, so a missing tool fails here.
    ASSERT_TRUE(raster.waitForFinished(30000));
    const QImage printed =
        QImage(stem + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
    // A file that is missing or unreadable gives a null image, and converting that gives a null
    // image again.
    ASSERT_FALSE(printed.isNull());
    KeepPictureToLookAt(printed, QStringLiteral("selection_printed.png"));
    const double perUnit = printed.width() / 2100.0;
    for (int label = 0; label < 6; ++label) {
        const DPoint c = LabelCentre(label);
        // Moves the origin from the sheet's centre to its top left corner, then scales. Label 0
        // lies at (-495, -1110), which becomes (555, 375) in units and about (43, 29) in pixels at
        // 20 dpi.
        const QRgb p = printed.pixel(int((c.x + 1050) * perUnit), int((c.y + 1485) * perUnit));
        if (chosen[std::size_t(label)])
            EXPECT_TRUE(qRed(p) > 150 && qGreen(p) < 90) << "label " << label;
        else
            EXPECT_EQ(p, qRgb(255, 255, 255)) << "label " << label;
    }
}
