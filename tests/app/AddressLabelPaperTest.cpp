// Address labels on ordinary A4 label stock: a sheet found by the paper search of the paper
// command, chosen, and printed from the print panel, each label in its place.
#include "AppTestSupport.h"
#include "SheetTestSupport.h"
#include "TestPictures.h"
#include "UserClick.h"
#include "WindowInput.h"
#include "WindowPrintSupport.h"

#include "CMainFrame.h"
#include "CQuorvi3Doc.h"
#include "CQuorvi3View.h"
#include "PdfPrintSupport.h"
#include "platform/Cp932.h"
#include "platform/MessageBox.h"
#include "print/CPaperSearchDialog.h"
#include "print/CPaperSelectDialog.h"
#include "res/CommandIds.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

using namespace sheettest;

namespace {

QStringList Entries(QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text().trimmed();
    return out;
}

} // namespace

TEST(AddressLabelPaper, SheetFoundByTheSearchPrintsEveryLabelInItsPlace)
{
    ScopedTestFolders folders; // the program's own paper definitions
    CMessageBoxScript::Clear();
    ScriptedApp app;
    app.EnsureMainFrame();
    CMainFrame* frame = app.GetMainFrame();
    CQuorvi3Doc& doc = *app.GetDocument();
    doc.SetPrintSettings(CPrintSettings(doc.GetPrintSettings()).SetUseCardData(0));
    frame->resize(1024, 700);
    frame->show();
    frame->GetCanvasView()->OnInitialUpdate();

    // The paper command; in its dialog a search for sheets of 12 labels in all, then the
    // address-label sheet with margins, one design per label.
    const QString product = QStringLiteral("宛名ラベル A4 12面 86.4×42.3mm (余白付き)");
    QStringList found;
    CQuorvi3View::SetDialogRunner([&](QDialog& dialog) {
        auto* select = dynamic_cast<CPaperSelectDialog*>(&dialog);
        if (!select)
            return int(QDialog::Rejected);
        select->resize(1024, 700);
        select->show();
        QCoreApplication::processEvents();
        std::function<void()> search = [&, select] {
            auto* dlg = select->findChild<CPaperSearchDialog*>();
            if (!dlg || !dlg->isVisible()) {
                QTimer::singleShot(10, select, search);
                return;
            }
            windowinput::Click(dlg->CountModes()->button(2)); // 合計枚数で検索
            QSpinBox* total = dlg->IntField(CPaperSearchDialog::IDC_TOTAL);
            EXPECT_TRUE(total->isEnabled());
            windowinput::Click(total);
            QTest::keyClick(total, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(total, QStringLiteral("12"));
            windowinput::Click(dlg->SearchButton());
        };
        QTimer::singleShot(10, select, search);
        windowinput::Click(select->Button(CPaperSelectDialog::IDC_SEARCH));
        EXPECT_TRUE(windowprint::ClickEntry(select->MakerList(), QStringLiteral("汎用")));
        found = Entries(select->ProductList());
        EXPECT_TRUE(windowprint::ClickEntry(select->ProductList(), product));
        QRadioButton* perCard = select->Radio(CPaperSelectDialog::IDC_DESIGN_PER_CARD);
        UserClick(perCard, QPoint(8, perCard->height() / 2)); // on its circle
        EXPECT_TRUE(perCard->isChecked());
        KeepPictureToLookAt(select, QStringLiteral("search12.png"));
        UserClick(select->Button(IDOK));
        return select->result();
    });
    CMessageBoxScript::Push(IDYES); // the sheet is laid out again
    frame->UpdateCommandUI();
    frame->FindAction(ID_PAPER_SETUP)->trigger();
    CQuorvi3View::SetDialogRunner(nullptr);

    // Every sheet of 12 labels of the business-card tab's makers, the new ones among them.
    EXPECT_TRUE(found.contains(product)) << found.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(found.contains(QStringLiteral("宛名ラベル A4 12面 105×49.5mm (余白なし)")));
    EXPECT_TRUE(found.contains(QStringLiteral("名刺 A4 8面 + ラベル 4面")));
    const CPaperInfo& paper = doc.GetPaper();
    ASSERT_EQ(QString::fromStdString(cp932::ToUtf8(paper.m_strProductName)), product);
    ASSERT_EQ(paper.GetLabelCount(), 12);
    ASSERT_EQ(doc.GetFrontPages().size(), 12u);

    // Each label a colour of its own, over the whole label.
    std::vector<COLORREF> colours;
    for (int i = 0; i < 12; ++i) {
        DRect r;
        ASSERT_TRUE(paper.GetLabelRect(i, r));
        const double w = r.right - r.left, h = r.bottom - r.top;
        colours.push_back(RGB(30 + 18 * i, 220 - 15 * i, 60 + 10 * (i % 3)));
        SolidBackground(doc.GetFrontPages()[std::size_t(i)], DRect{-w / 2, -h / 2, w / 2, h / 2},
                        colours.back());
    }

    // Printed into a PDF file from the print panel.
    ASSERT_TRUE(windowprint::ChoosePdfPrinter(app));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("labels.pdf"));
    ASSERT_TRUE(windowprint::ClickPrintInto(app, *frame, pdf));

    const int dpi = 127; // 2 sheet units (1/10 mm) a pixel
    const QImage printed = pdfprint::Rasterise(pdf, dpi, dir.filePath(QStringLiteral("page")));
    ASSERT_FALSE(printed.isNull());
    EXPECT_NEAR(printed.width(), 1050, 1);
    EXPECT_NEAR(printed.height(), 1485, 1);
    KeepPictureToLookAt(printed, QStringLiteral("address12.png"));
    auto is = [&](double x, double y, COLORREF c) {
        const QRgb got = printed.pixel(int(x / 2), int(y / 2));
        return std::abs(qRed(got) - int(GetRValue(c))) <= 12 &&
            std::abs(qGreen(got) - int(GetGValue(c))) <= 12 &&
            std::abs(qBlue(got) - int(GetBValue(c))) <= 12;
    };
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        DRect r;
        paper.GetLabelRect(i, r);
        // The label's colour 1 mm inside each corner and in its middle ...
        const COLORREF c = colours[std::size_t(i)];
        EXPECT_TRUE(is((r.left + r.right) / 2, (r.top + r.bottom) / 2, c));
        EXPECT_TRUE(is(r.left + 10, r.top + 10, c));
        EXPECT_TRUE(is(r.right - 10, r.top + 10, c));
        EXPECT_TRUE(is(r.left + 10, r.bottom - 10, c));
        EXPECT_TRUE(is(r.right - 10, r.bottom - 10, c));
    }
    // ... and the margins of the sheet stay white.
    for (const QPointF& p :
         {QPointF(90, 1485), QPointF(2010, 1485), QPointF(1050, 100), QPointF(1050, 2870)})
        EXPECT_TRUE(is(p.x(), p.y(), kWhite)) << p.x() << "," << p.y();
}
