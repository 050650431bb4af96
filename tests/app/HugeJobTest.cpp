// Print jobs sized by the counts of a card file: a count no user could have made is refused as
// damage when the card is read, and a job of more pages than any real one is refused with a
// message before anything is printed. `/pt` ends at once either way, in both print modes, and
// the print button of the window refuses such a job as well.
#include "AppTestSupport.h"
#include "BoxSite.h"
#include "ProgramRun.h"
#include "SheetTestSupport.h"
#include "TestTime.h"
#include "WindowPrintSupport.h"

#include "CMainFrame.h"
#include "CQuorvi3App.h"
#include "CQuorvi3Doc.h"
#include "CQuorvi3View.h"
#include "carddata/CTxFrameParts.h"
#include "model/CPersonDataList.h"
#include "model/CPersonRecord.h"
#include "platform/Cp932.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace sheettest;

namespace {

constexpr int kPersons = 1000;

// A card that merges card records, a figure and the person's name on each of `labels` labels of
// one block (a page per block), every person filling labelsPerRecord labels.
void SaveCard(const QString& path, int labels, int labelsPerRecord)
{
    CQuorvi3Doc doc;
    SetFixedPaper(doc, 2100, 600, {Block(1, labels, 200, 300, 20, 100, 10)}, 1);
    CTxPage* page = doc.GetFrontPages()[0];
    Figure(page, CTxFigParts::kRect, DRect{-90, -140, 90, 140}, RGB(200, 220, 255), kBlack);
    auto* name = new CTxFrameParts(DRect{-80, -40, 80, 40});
    name->m_nGroup = 1;
    name->m_nField = 0;
    page->AddParts(name);
    doc.SetPrintSettings(CPrintSettings(doc.GetPrintSettings())
                             .SetUseCardData(1)
                             .SetPersonPerLabel(1)
                             .SetLabelsPerPerson(WORD(labelsPerRecord)));
    ASSERT_TRUE(doc.OnSaveDocument(path)) << path.toStdString();
}

// A thousand persons, every one marked for printing, saved into the file.
void SavePersons(const QString& file)
{
    CPersonDataList store;
    for (int i = 0; i < kPersons; ++i) {
        auto* record = new CPersonRecord;
        record->names[0][0] = cp932::FromUtf8("山田 ") + std::to_string(i);
        store.Add(record);
    }
    store.SetSelected(-1, TRUE);
    QDir().mkpath(QFileInfo(file).path());
    ASSERT_TRUE(store.Save(Boxes(), file));
}

// `/pt card pdf` as the user runs it, the card records in the test's own data folder.
ProgramRun PrintTo(const ProgramTestFolders& folders, const QString& card, const QString& pdf)
{
    QProcess p;
    QProcessEnvironment env = folders.Environment();
    env.remove(QStringLiteral("QUORVI_USER_DIR"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), folders.Path(QStringLiteral("data")));
    p.setProcessEnvironment(env);
    p.setProgram(QStringLiteral(QUORVI3_PROGRAM));
    p.setArguments({QStringLiteral("/pt"), card, pdf});
    p.start();
    p.waitForStarted(testtime::Ms(10000));
    return WaitForProgram(p);
}

} // namespace

TEST(HugeJob, PrintToEndsAtOnceOnDamagedOrHugeCounts)
{
    ProgramTestFolders folders;
    SavePersons(folders.Path(QStringLiteral("data/quorvi3/QUORVI.PFD")));
    // 65535 labels a person on a sheet of ten: no user made that; printed, the thousand marked
    // persons would take 6,553,500 sheets. 999 labels a person (the most the persons page
    // offers) on a sheet of one label: 999,000 sheets, refused before the first.
    const QString damaged = folders.Path(QStringLiteral("damaged.3zk"));
    const QString huge = folders.Path(QStringLiteral("huge.3zk"));
    SaveCard(damaged, 10, 0xFFFF);
    SaveCard(huge, 1, 999);
    const QString out = folders.Path(QStringLiteral("out"));
    QDir().mkpath(out);
    const QString pdf = QDir(out).filePath(QStringLiteral("cards.pdf"));
    struct Case {
        QString card;
        int exitCode;
        QString says;
    } cases[] = {
        {damaged, CQuorvi3App::kExitPrintDocument, QStringLiteral("印刷する文書を読み込めません")},
        {huge, CQuorvi3App::kExitPrintFailed, CQuorvi3View::TooManyPagesText(999000)},
    };
    for (const int direct : {0, 1}) {
        CProfile::WriteProfileInt("Config", "PrintDirect", direct);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.card.toStdString() + (direct ? " direct" : " through bitmaps"));
            // Refused, the run takes seconds; printed, those sheets would take hours.
            const ProgramRun run = PrintTo(folders, c.card, pdf);
            ASSERT_TRUE(run.finished) << "still printing after " << run.ms << " ms";
            EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
            EXPECT_NE(QString::fromStdString(run.err).indexOf(c.says), -1) << run.err;
            // Nothing was written, not even a part of the file.
            EXPECT_TRUE(
                QDir(out).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
        }
    }
}

TEST(HugeJob, PrintButtonRefusesAJobOfMillionsOfPages)
{
    // The same job of 999,000 sheets in the window: the print panel's button says so at once,
    // and asks for no file to print into.
    ScopedTestFolders folders;
    SavePersons(folders.Path(QStringLiteral("user/QUORVI.PFD")));
    const QString card = folders.Path(QStringLiteral("huge.3zk"));
    SaveCard(card, 1, 999);
    ScriptedApp app;
    ASSERT_EQ(app.InitInstance({card}), 1);
    CMainFrame* frame = app.GetMainFrame();
    ASSERT_NE(frame, nullptr);
    frame->resize(1024, 700);
    frame->show();
    QCoreApplication::processEvents();
    ASSERT_EQ(app.m_persons.GetCount(), kPersons);
    ASSERT_TRUE(windowprint::ChoosePdfPrinter(app));
    CMessageBoxScript::Clear();

    QElapsedTimer clock;
    clock.start();
    frame->OnCommand(ID_PANEL_PRINT);
    auto* panel = dynamic_cast<CViewPrint*>(frame->GetPanelView());
    ASSERT_NE(panel, nullptr);
    auto* print = panel->findChild<QPushButton*>(QStringLiteral("printButton"));
    ASSERT_NE(print, nullptr);
    UserClick(print, print->rect().center());
    // Printed or counted sheet by sheet, the 999,000 sheets would take hours.
    EXPECT_LT(clock.elapsed(), 30000);
    const auto& shown = CMessageBoxScript::History();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, CQuorvi3View::TooManyPagesText(999000));
    app.ExitInstance();
}
