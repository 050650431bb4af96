// Design files: registering the edited label as a design and loading it into a label; a failed
// write keeps the old design and the document is always put back; a design file that is a
// named pipe.
#include "CanvasTestSupport.h"
#include "FrameTestSupport.h"
#include "NamedPipeWatch.h"

#include "app/CPreviewFileDialog.h"
#include "carddata/CTxFrameParts.h"
#include "graphics/StorableClasses.h"
#include "platform/CAtomicFile.h"
#include "platform/Cp932.h"

#include <QFile>
#include <stdexcept>

using namespace canvastest;

namespace {

// Registers labels as design files and loads them back, checking the document, the files and the
// message boxes after success and failure. Use lays out the paper and picks the page, so it comes
// first in a test. Register then swaps the registration dialog for a callback that writes the file
// while RegisterDesign has the document in its one-label state; LoadDesignIntoLabel or the design
// command brings the file back into the current label. The dialog, write failure and file dialog
// hooks are static and outlive a test unless cleared.
class DesignFiles : public CanvasView {
protected:
    void SetUp() override
    {
        RegisterStorableClasses();
        CanvasView::SetUp();
    }
    // Makes four labels (2 x 2) of w x h in tenths of a millimetre, so page indexes 0 to 3 exist.
    // May be called again in one test: page is fetched anew each time. A failed ASSERT here leaves
    // only this helper, not the test that called it.
    void Use(double w, double h)
    {
        SetFixedPaper(doc, 2100, 2970, {Block(2, 2, w, h, 100, 100, 20)});
        view->OnInitialUpdate();
        page = view->GetCurrentPage();
        ASSERT_NE(page, nullptr);
    }
    // Runs even when an ASSERT ends the test early, so a failing write hook cannot leak into the
    // next test.
    void TearDown() override
    {
        CQuorvi3Doc::SetDesignRegistrationDialog({});
        CAtomicFile::SetFailureHook({});
        CanvasView::TearDown();
    }
    // Registers the current label under the name through the registration dialog; the state
    // of the document seen by the dialog is handed out.
    int Register(const QString& name, int* labelsSeen = nullptr, int* landscapeSeen = nullptr)
    {
        CQuorvi3Doc::SetDesignRegistrationDialog(
            [&](CQuorvi3Doc& d, int landscape, const QStringList&) {
                if (labelsSeen)
                    *labelsSeen = d.GetPaper().GetLabelCount();
                if (landscapeSeen)
                    *landscapeSeen = landscape;
                // The result of the write travels back through RegisterDesign to the test: 1 when
                // the file was written, 0 when the write failed.
                return CQuorvi3Doc::WriteDesignFile(name, &d);
            });
        return doc.RegisterDesign();
    }
    // A file that cannot be opened gives the same empty array as an empty one, so a caller
    // comparing contents has to check first that it read something.
    static QByteArray Read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(DesignFiles, DesignsGoToTheFolderOfTheirOrientation)
{
    // The square 600 x 600 label pins the boundary: equal sides count as landscape. It registers
    // over the file of the 910 x 550 case, the same name in the same folder.
    struct Case {
        double w, h;
        const char* folder;
    } cases[] = {{910, 550, "横長"}, {550, 910, "縦長"}, {600, 600, "横長"}};
    for (const Case& c : cases) {
        Use(c.w, c.h);
        Figure(page, CTxFigParts::kEllipse, DRect{-100, -50, 100, 50}, kBlack, kBlack);
        // Starting values the callback has to replace: had it not run, labels would still be 0 and
        // fail the check for 1.
        int labels = 0, landscape = -1;
        ASSERT_EQ(Register(QStringLiteral("card"), &labels, &landscape), 1);
        EXPECT_EQ(labels, 1) << "the design is written on a paper of its one label";
        const QString path = CQuorvi3Doc::GetDesignFilePath(QStringLiteral("card"), landscape);
        EXPECT_TRUE(path.endsWith(QStringLiteral("TempUser/") + QString::fromUtf8(c.folder) +
                                  QStringLiteral("/card.DSF")))
            << path.toStdString();
        EXPECT_TRUE(QFile::exists(path));
        QStringList listed;
        CQuorvi3Doc::ListDesignFiles(listed, landscape);
        EXPECT_TRUE(listed.contains(path));
    }
}

TEST_F(DesignFiles, RegisteringPutsTheDocumentBackAndTheDesignLoadsIntoAnotherLabel)
{
    Use(910, 550);
    // Off centre on purpose: a load that centred or mirrored the figure would not give left -200
    // and bottom 60.
    CTxFigParts* fig =
        Figure(page, CTxFigParts::kEllipse, DRect{-200, -100, 150, 60}, kBlack, kBlack);
    fig->SetAngle(20);
    // Copies of the lists, taken before registering; comparing them later asks for the same pages
    // in the same order.
    const CTxPageList front = doc.GetFrontPages(), back = doc.GetBackPages();
    const int labels = doc.GetPaper().GetLabelCount();
    ASSERT_EQ(Register(QStringLiteral("mine")), 1);
    EXPECT_EQ(doc.GetFrontPages(), front);
    EXPECT_EQ(doc.GetBackPages(), back);
    EXPECT_EQ(doc.GetPaper().GetLabelCount(), labels);
    EXPECT_EQ(&doc.GetCurrentPages(), &doc.GetFrontPages());
    EXPECT_EQ(view->GetCurrentPage(), page);

    // Into another label: the parts come with their sizes and angle.
    CTxPage* other = doc.GetFrontPages().at(3);
    view->SetCurrentPage(other);
    view->SetCurrentLabel(3);
    ASSERT_EQ(doc.LoadDesignIntoLabel(CQuorvi3Doc::GetDesignFilePath(QStringLiteral("mine"), 1)),
              1);
    ASSERT_EQ(other->GetPartsCount(), 1);
    // The box is expected as drawn, without the 20 degree turn, which is checked separately
    // through the angle.
    const DRect r = other->GetPartsList().front()->GetPointsBox();
    EXPECT_NEAR(r.left, -200, 1e-6);
    EXPECT_NEAR(r.bottom, 60, 1e-6);
    EXPECT_DOUBLE_EQ(other->GetPartsList().front()->GetAngle(), 20);
    EXPECT_TRUE(doc.IsModified());
    // One undo step brings the empty label back.
    view->OnEditUndo();
    // Asks the view for the page again, so the check does not depend on undo keeping the page
    // object that other points to.
    EXPECT_EQ(view->GetCurrentPage()->GetPartsCount(), 0);
}

TEST_F(DesignFiles, AFailedWriteKeepsTheOldDesignAndAFailingDialogTheDocument)
{
    Use(910, 550);
    Figure(page, CTxFigParts::kEllipse, DRect{-10, -10, 10, 10}, kBlack, kBlack);
    ASSERT_EQ(Register(QStringLiteral("keep")), 1);
    const QString path = CQuorvi3Doc::GetDesignFilePath(QStringLiteral("keep"), 1);
    const QByteArray before = Read(path);
    ASSERT_FALSE(before.isEmpty());

    // Makes the label differ from the registered design; otherwise an overwritten file could not
    // be told from a kept one.
    Figure(page, CTxFigParts::kEllipse, DRect{-300, -10, 300, 10}, kBlack, kBlack);
    CAtomicFile::SetFailureHook([](const QString&) { return true; }); // a full disk
    EXPECT_EQ(Register(QStringLiteral("keep")), 0);
    EXPECT_EQ(Read(path), before);
    // Cleared before the bad names are tried, so that their 0 comes from the name and not from the
    // failing write.
    CAtomicFile::SetFailureHook({});

    // Names that would leave the folder are refused.
    for (const char* bad : {"../x", "a/b", "..", ""})
        EXPECT_EQ(CQuorvi3Doc::WriteDesignFile(QString::fromLatin1(bad), &doc), 0) << bad;

    // The dialog fails half-way: the document is put back all the same.
    const CTxPageList front = doc.GetFrontPages();
    const int labels = doc.GetPaper().GetLabelCount();
    CQuorvi3Doc::SetDesignRegistrationDialog(
        [](CQuorvi3Doc&, int, const QStringList&) -> int { throw std::runtime_error("boom"); });
    // The exception has to reach the caller as well: swallowing it inside RegisterDesign would
    // fail here.
    EXPECT_THROW(doc.RegisterDesign(), std::runtime_error);
    EXPECT_EQ(doc.GetFrontPages(), front);
    EXPECT_EQ(doc.GetPaper().GetLabelCount(), labels);
    EXPECT_EQ(view->GetCurrentPage(), page);
}

TEST_F(DesignFiles, LoadingWithoutCardDataKeepsTheTextBoundFramesShowed)
{
    Use(910, 550);
    ASSERT_EQ(Register(QStringLiteral("empty")), 1);
    // A copy of the settings: the change counts only once it is set back on the document.
    auto print = doc.GetPrintSettings();
    print.SetUseCardData(0);
    doc.SetPrintSettings(print);
    // A bound frame on the other side of the label.
    CTxPage* back = doc.GetOtherSidePage(TRUE, page);
    ASSERT_NE(back, nullptr);
    auto* frame = new CTxFrameParts(DRect{0, 0, 300, 80});
    frame->m_nGroup = 2;
    frame->m_strMerged = cp932::FromUtf8("山田太郎");
    back->AddParts(frame);

    ASSERT_EQ(doc.LoadDesignIntoLabel(CQuorvi3Doc::GetDesignFilePath(QStringLiteral("empty"), 1)),
              1);
    // The load unbinds the frame (group 2 becomes 0) and moves its merged text to its own text,
    // though it lies on the side not loaded into. It is read through the old pointer, so the part
    // must be changed in place.
    EXPECT_EQ(frame->m_nGroup, 0);
    EXPECT_EQ(frame->m_strOwnText, cp932::FromUtf8("山田太郎"));
}

TEST_F(DesignFiles, AnUnreadableDesignLeavesTheLabelAsItWas)
{
    Use(910, 550);
    Figure(page, CTxFigParts::kEllipse, DRect{-10, -10, 10, 10}, kBlack, kBlack);
    const QString bad = folders.Path(QStringLiteral("bad.DSF"));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a design");
    f.close();
    CMessageBoxScript::Push(IDOK);
    EXPECT_EQ(doc.LoadDesignIntoLabel(bad), 0);
    EXPECT_EQ(page->GetPartsCount(), 1);
    EXPECT_EQ(CMessageBoxScript::History().size(), 1u) << "the open error is reported";
}

TEST_F(DesignFiles, TheDesignCommandsReachTheFilesThroughTheDialog)
{
    Use(910, 550);
    Figure(page, CTxFigParts::kEllipse, DRect{-10, -10, 10, 10}, kBlack, kBlack);
    ASSERT_EQ(Register(QStringLiteral("pick")), 1);
    // Moves to an empty label, so the part counted at the end can only come from the file.
    view->SetCurrentPage(doc.GetFrontPages().at(1));
    view->SetCurrentLabel(1);
    CPreviewFileDialog::SetRunner([](CPreviewFileDialog& dialog) {
        dialog.selectFile(CQuorvi3Doc::GetDesignFilePath(QStringLiteral("pick"), 1));
        return int(QDialog::Accepted);
    });
    ASSERT_TRUE(view->OnCommand(ID_LOAD_DESIGN));
    // TearDown does not reset this runner, so the test does.
    CPreviewFileDialog::SetRunner({});
    EXPECT_EQ(doc.GetFrontPages().at(1)->GetPartsCount(), 1);
}

// A design file that is a named pipe, chosen in the design dialog or dropped on the label, would
// hold the window: it is refused with a word, never opened, and the label keeps its parts.
TEST_F(DesignFiles, ADesignThatIsANamedPipeIsRefused)
{
    Use(910, 550);
    Figure(page, CTxFigParts::kEllipse, DRect{-10, -10, 10, 10}, kBlack, kBlack);
    NamedPipeWatch pipe(folders.Path(QStringLiteral("pipe.DSF")));
    ASSERT_TRUE(pipe.Made());
    const QString refusal = QStringLiteral("ドキュメントを開けませんでした。\n") + pipe.Path() +
        QStringLiteral("\n通常のファイルではないため読み込めません（名前付きパイプ、デバイス、"
                       "フォルダなど）。");
    CPreviewFileDialog::SetRunner([&](CPreviewFileDialog& dialog) {
        dialog.selectFile(pipe.Path());
        return int(QDialog::Accepted);
    });
    // True means the command was handled, not that a design was loaded.
    ASSERT_TRUE(view->OnCommand(ID_LOAD_DESIGN));
    CPreviewFileDialog::SetRunner({});
    ASSERT_EQ(CMessageBoxScript::History().size(), 1u);
    EXPECT_EQ(CMessageBoxScript::History()[0].text, refusal);
    EXPECT_EQ(view->OpenDroppedFile(pipe.Path()), 0);
    // The history accumulates, so the refusal of the dropped file is the second entry.
    ASSERT_EQ(CMessageBoxScript::History().size(), 2u);
    EXPECT_EQ(CMessageBoxScript::History()[1].text, refusal);
    EXPECT_EQ(page->GetPartsCount(), 1);
    EXPECT_EQ(pipe.Openings(), 0);
}

class DesignCommand : public FrameFixture {
protected:
    void TearDown() override { CQuorvi3Doc::SetDesignRegistrationDialog({}); }
};

TEST_F(DesignCommand, TheRegisterCommandRunsTheRegistrationWhenTheLabelHasParts)
{
    int runs = 0;
    CQuorvi3Doc::SetDesignRegistrationDialog([&](CQuorvi3Doc& d, int, const QStringList&) {
        ++runs;
        EXPECT_EQ(d.GetPaper().GetLabelCount(), 1);
        // Ends the registration without writing a file; only the number of runs matters here.
        return 0;
    });
    Frame().OnCommand(ID_DESIGN_REGISTER);
    EXPECT_EQ(runs, 0) << "off on an empty label";
    AddPartToCurrentPage();
    Frame().OnCommand(ID_DESIGN_REGISTER);
    EXPECT_EQ(runs, 1);
}

} // namespace
