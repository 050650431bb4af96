// The PDF printer: listed beside the queues in the print setup dialog and taken when the machine
// has no queue; the print button asks for the file (the document's title as its name, the folder
// used last, asking before replacing a file) and says where the file went.
#include "AppTestSupport.h"
#include "SheetTestSupport.h"
#include "UserClick.h"

#include "CMainFrame.h"
#include "CQuorvi3Doc.h"
#include "CQuorvi3View.h"
#include "platform/MessageBox.h"
#include "print/CPrintSetupDlg.h"
#include "res/CommandIds.h"
#include "sheets/CViewPrint.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace sheettest;

namespace {

QImage RasterisePdf(const QString& pdf, const QString& stem)
{
    QProcess p;
    p.start(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QStringLiteral("50"), QStringLiteral("-singlefile"),
             QStringLiteral("-png"), pdf, stem});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QImage();
    return QImage(stem + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

class PdfPrinterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CMessageBoxScript::Clear();
        app = std::make_unique<ScriptedApp>();
        app->EnsureMainFrame();
        doc = app->GetDocument();
        SetFixedPaper(*doc, 1000, 600, {Block(1, 2, 400, 400, 80, 100, 40)});
        Figure(doc->GetFrontPages()[0], CTxFigParts::kRect, DRect{-150, -150, 150, 150},
               RGB(200, 30, 30), kBlack);
        doc->SetPrintSettings(CPrintSettings(doc->GetPrintSettings()).SetUseCardData(0));
        doc->SetTitle(QStringLiteral("見本.3zk"));
        frame = app->GetMainFrame();
        frame->resize(1024, 700);
        frame->show();
        frame->GetCanvasView()->OnInitialUpdate();
    }
    void TearDown() override { CMessageBoxScript::Clear(); }

    // The print setup dialog with the PDF printer chosen, as the user does it.
    void ChoosePdfPrinter()
    {
        app->modalAnswers.push_back([](QDialog& d) {
            auto& dlg = dynamic_cast<CPrintSetupDlg&>(d);
            const int at = dlg.m_printerBox->findText(CPrintSetupDlg::PdfPrinterName());
            EXPECT_GE(at, 0);
            dlg.m_printerBox->setCurrentIndex(at);
            EXPECT_FALSE(dlg.m_properties->isEnabled());
            return int(QDialog::Accepted);
        });
        ASSERT_EQ(app->DoPrinterSetup(), 1);
        ASSERT_TRUE(app->PrintsIntoPdfFile());
    }

    // A click on the print panel's print button.
    void ClickPrint()
    {
        frame->OnCommand(ID_PANEL_PRINT);
        auto* panel = dynamic_cast<CViewPrint*>(frame->GetPanelView());
        ASSERT_NE(panel, nullptr);
        auto* print = panel->findChild<QPushButton*>(QStringLiteral("printButton"));
        ASSERT_NE(print, nullptr);
        ASSERT_TRUE(print->isVisible());
        UserClick(print, print->rect().center());
    }

    ScopedTestFolders folders;
    QTemporaryDir dir;
    std::unique_ptr<ScriptedApp> app;
    CQuorvi3Doc* doc = nullptr;
    CMainFrame* frame = nullptr;
};

TEST_F(PdfPrinterTest, MachineWithoutQueuePrintsIntoAFileTheUserChooses)
{
    if (QPrinterInfo::defaultPrinterName().isEmpty()) {
        EXPECT_TRUE(app->PrintsIntoPdfFile()); // no queue: the PDF printer from the start
    }
    ChoosePdfPrinter();
    const QString target = dir.filePath(QStringLiteral("名刺の印刷.pdf"));
    QString offeredName, title;
    app->modalAnswers.push_back([&](QDialog& d) {
        auto& dialog = dynamic_cast<QFileDialog&>(d);
        title = dialog.windowTitle();
        EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
        offeredName = QFileInfo(dialog.selectedFiles().value(0)).fileName();
        dialog.selectFile(target);
        return int(QDialog::Accepted);
    });
    ClickPrint();
    EXPECT_EQ(title, QStringLiteral("PDF ファイルに印刷"));
    EXPECT_EQ(offeredName, QStringLiteral("見本.pdf"));
    ASSERT_TRUE(QFile::exists(target));
    // Where it went is said, and nothing else was left in the folder.
    ASSERT_FALSE(CMessageBoxScript::History().empty());
    EXPECT_TRUE(CMessageBoxScript::History().back().text.contains(target))
        << CMessageBoxScript::History().back().text.toStdString();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    // The file shows the sheet: the red figure on the left label.
    const QImage page = RasterisePdf(target, dir.filePath(QStringLiteral("page")));
    ASSERT_FALSE(page.isNull());
    EXPECT_NEAR(page.width(), 100 / 25.4 * 50, 2);
    const QRgb red = page.pixel(int(24 / 25.4 * 50), int(30 / 25.4 * 50));
    EXPECT_GT(qRed(red), 150);
    EXPECT_LT(qGreen(red), 80);

    // Printing again: the dialog starts in that folder; the same name asks before replacing,
    // and "いいえ" then cancel leaves the file as it was.
    const QByteArray before = [&] {
        QFile f(target);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    QString startFolder;
    app->modalAnswers.push_back([&](QDialog& d) {
        auto& dialog = dynamic_cast<QFileDialog&>(d);
        startFolder = dialog.directory().absolutePath();
        dialog.selectFile(target);
        return int(QDialog::Accepted);
    });
    int asked = 0;
    app->modalAnswers.push_back([&](QDialog&) {
        ++asked;
        return int(QDialog::Rejected);
    });
    CMessageBoxScript::Clear();
    CMessageBoxScript::Push(IDNO);
    ClickPrint();
    EXPECT_EQ(startFolder, QDir(dir.path()).absolutePath());
    ASSERT_EQ(CMessageBoxScript::History().size(), 1u);
    EXPECT_TRUE(CMessageBoxScript::History()[0].text.contains(QStringLiteral("上書き")));
    EXPECT_EQ(asked, 1);
    QFile after(target);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), before);
}

TEST_F(PdfPrinterTest, CancelledFileChoiceWritesNothing)
{
    ChoosePdfPrinter();
    app->modalAnswers.push_back([](QDialog&) { return int(QDialog::Rejected); });
    ClickPrint();
    EXPECT_TRUE(CMessageBoxScript::History().empty());
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_FALSE(QFile::exists(QDir::home().filePath(QStringLiteral("Documents/Quorvi3.pdf"))));
}

} // namespace
