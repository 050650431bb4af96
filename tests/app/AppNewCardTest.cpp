// The new-card flow: the pattern from the chooser, the paper from the profile or the paper
// dialog, the offer to make card records (and a record file that cannot be read or written in
// its place), and the cancel paths of the start-up and of the new command; a free-layout paper
// of the paper dialog printed label by label.
#include "AppTestSupport.h"
#include "BoxSite.h"
#include "CardRecordSupport.h"
#include "PdfPrintSupport.h"
#include "SheetTestSupport.h"
#include "TestPictures.h"
#include "UserClick.h"
#include "WindowPrintSupport.h"

#include "CMainFrame.h"
#include "CQuorvi3Doc.h"
#include "CStartChooserDialog.h"
#include "carddata/CCardPersonDialog.h"
#include "carddata/CPersonDataDialog.h"
#include "platform/CAtomicFile.h"
#include "platform/Cp932.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "platform/ProgramFolder.h"
#include "platform/RegularFile.h"
#include "print/CPaperSelectDialog.h"
#include "res/CommandIds.h"
#include "res/StringTable.h"
#include "tests/FileModesObeyed.h"
#include "tests/FileNodes.h"

#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>
#include <optional>
#include <quorvi_paths.h>

#include <gtest/gtest.h>

namespace {

std::function<int(QDialog&)> ChooseSpot(int spot)
{
    return [spot](QDialog& d) {
        auto* chooser = dynamic_cast<CStartChooserDialog*>(&d);
        EXPECT_NE(chooser, nullptr) << "expected the chooser";
        if (!chooser)
            return int(QDialog::Rejected);
        chooser->RunSpot(spot);
        return chooser->result();
    };
}

// The user clicks the centre of a spot of the chooser, shown.
std::function<int(QDialog&)> ClickSpot(int spot)
{
    return [spot](QDialog& d) {
        auto* chooser = ShownDialog<CStartChooserDialog>(d, "the chooser");
        if (!chooser)
            return int(QDialog::Rejected);
        const RECT& r = CStartChooserDialog::kSpots[spot].rect;
        QTest::mouseClick(chooser, Qt::LeftButton, {},
                          QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
        return chooser->result();
    };
}

std::function<int(QDialog&)> Cancel(const char* expectedClass)
{
    return [expectedClass](QDialog& d) {
        EXPECT_STREQ(d.metaObject()->className(), expectedClass);
        return int(QDialog::Rejected);
    };
}

QString Utf(const std::string& cp932Text)
{
    return cp932::ToQString(cp932Text);
}

int Count(UINT id)
{
    int n = 0;
    for (const auto& s : CMessageBoxScript::History())
        n += s.id == id;
    return n;
}

class AppNewCard : public ::testing::Test {
protected:
    void SetUp() override { NotSelectForm(1); }
    static void NotSelectForm(int on)
    {
        CProfile::WriteProfileInt(QStringLiteral("Config"), QStringLiteral("NotSelectForm"), on);
    }
    ScopedTestFolders folders;
};

} // namespace

TEST_F(AppNewCard, DefaultPaperOfTheProfileForEachKindOfCard)
{
    const struct {
        int spot;
        const char* maker;
        const char* product;
        int useCardData, photoCard, personPerLabel, pagePerBlock;
    } cases[] = {
        {4, "ヒサゴ", "BM101S～104S", 0, 0, 0, 1},
        {5, "キヤノン", "KM-101", 0, 1, 0, 1},
        {1, "ヒサゴ", "BM101S～104S", 1, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spot);
        CMessageBoxScript::Clear();
        ScriptedApp app;
        CMessageBoxScript::Push(IDNO); // card-data patterns: no records yet, none made
        app.modalAnswers = {ChooseSpot(c.spot)};
        ASSERT_EQ(app.RunStartChooser(), 1);
        CQuorvi3Doc* doc = app.GetDocument();
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(Utf(doc->GetPaper().m_strCompanyName), QString::fromUtf8(c.maker));
        EXPECT_EQ(Utf(doc->GetPaper().m_strProductName), QString::fromUtf8(c.product));
        EXPECT_EQ(doc->m_bAsDefined, 1);
        EXPECT_EQ(doc->GetPrintSettings().GetUseCardData(), c.useCardData);
        EXPECT_EQ(doc->GetPrintSettings().GetPhotoCard(), c.photoCard);
        EXPECT_EQ(doc->GetPrintSettings().GetPersonPerLabel(), c.personPerLabel);
        EXPECT_EQ(doc->m_bPagePerBlock, c.pagePerBlock);
        EXPECT_EQ(doc->GetPaper().m_nUnit, 2) << "converted to tenths of a millimetre";
        EXPECT_EQ(app.m_pNewPaper, nullptr);
        // Card data without records: the offer to make some, answered No.
        EXPECT_EQ(Count(42203), c.useCardData);
    }
}

TEST_F(AppNewCard, ProfilePaperOrientationAndAMissingProduct)
{
    const QString paper = QStringLiteral("Paper");
    CProfile::WriteProfileInt(paper, QStringLiteral("名刺_03"), 0);
    {
        ScriptedApp app;
        app.modalAnswers = {ChooseSpot(4)};
        ASSERT_EQ(app.RunStartChooser(), 1);
        EXPECT_EQ(app.GetDocument()->m_bAsDefined, 0);
    }
    // A product the paper file lacks: no message, the chooser again.
    CProfile::WriteProfileString(paper, QStringLiteral("名刺_02"), cp932::FromUtf8("XX-999"));
    ScriptedApp app;
    app.modalAnswers = {ChooseSpot(4), ChooseSpot(CStartChooserDialog::kSpotCancel)};
    EXPECT_EQ(app.RunStartChooser(), 0);
    EXPECT_TRUE(app.modalAnswers.empty());
    EXPECT_TRUE(CMessageBoxScript::History().empty());
    EXPECT_EQ(app.GetMainFrame(), nullptr);
}

TEST_F(AppNewCard, UnreadablePaperFileShowsTheMessageAndTheChooserAgain)
{
    folders.UseProgramDir(); // an empty program folder: no QUORVI3.VLI
    for (int select : {1, 0}) {
        SCOPED_TRACE(select);
        NotSelectForm(select);
        CMessageBoxScript::Clear();
        ScriptedApp app;
        app.modalAnswers = {ChooseSpot(4), ChooseSpot(CStartChooserDialog::kSpotCancel)};
        EXPECT_EQ(app.RunStartChooser(), 0);
        EXPECT_TRUE(app.modalAnswers.empty()) << "no paper dialog was run";
        EXPECT_EQ(Count(42037), 1);
    }
}

TEST_F(AppNewCard, PaperDialogChoiceAndItsCancel)
{
    NotSelectForm(0);
    // Cancel in the paper dialog: the chooser again, then cancel.
    {
        ScriptedApp app;
        app.modalAnswers = {ChooseSpot(4), Cancel("CPaperSelectDialog"),
                            ChooseSpot(CStartChooserDialog::kSpotCancel)};
        EXPECT_EQ(app.RunStartChooser(), 0);
        EXPECT_TRUE(app.modalAnswers.empty());
    }
    // OK in the paper dialog: its paper and options make the card.
    ScriptedApp app;
    app.modalAnswers = {ChooseSpot(4), [](QDialog& d) {
                            auto* dlg = dynamic_cast<CPaperSelectDialog*>(&d);
                            EXPECT_NE(dlg, nullptr);
                            if (!dlg)
                                return int(QDialog::Rejected);
                            EXPECT_EQ(dlg->m_bPersonsLocked, 1) << "no card data";
                            dlg->show();
                            if (!dlg->GetSelectedPaper() && dlg->ProductList()->count() > 0)
                                dlg->ProductList()->setCurrentRow(0);
                            dlg->accept();
                            return dlg->result();
                        }};
    ASSERT_EQ(app.RunStartChooser(), 1);
    ASSERT_NE(app.GetDocument(), nullptr);
    EXPECT_FALSE(app.GetDocument()->GetPaper().m_strProductName.empty());
    EXPECT_EQ(app.GetDocument()->GetPrintSettings().GetUseCardData(), 0);
}

TEST_F(AppNewCard, NewCommandCancelledKeepsTheCardAndTakesItsPatternBack)
{
    ScriptedApp app;
    app.modalAnswers = {ChooseSpot(1)}; // pattern 2: card data, one record, page per label
    CMessageBoxScript::Push(IDNO);
    ASSERT_EQ(app.RunStartChooser(), 1);
    CQuorvi3Doc* doc = app.GetDocument();
    const std::string product = doc->GetPaper().m_strProductName;
    ASSERT_EQ(doc->m_bPagePerBlock, 0);
    ASSERT_EQ(doc->GetPrintSettings().GetUseCardData(), 1);

    // New command: pattern 6 (photo card) chosen, then the paper dialog cancelled.
    NotSelectForm(0);
    app.modalAnswers = {[](QDialog& d) {
                            auto* chooser = dynamic_cast<CStartChooserDialog*>(&d);
                            EXPECT_NE(chooser, nullptr);
                            EXPECT_EQ(chooser->IsOpenAllowed(), 0);
                            chooser->RunSpot(5);
                            return chooser->result();
                        },
                        [doc](QDialog& d) {
                            // While the paper is chosen the card shows the chosen pattern.
                            EXPECT_EQ(doc->GetPrintSettings().GetPhotoCard(), 1);
                            EXPECT_EQ(doc->GetPrintSettings().GetUseCardData(), 0);
                            return Cancel("CPaperSelectDialog")(d);
                        }};
    app.OnFileNew();
    EXPECT_TRUE(app.modalAnswers.empty());
    EXPECT_EQ(app.GetDocument(), doc);
    EXPECT_EQ(doc->GetPaper().m_strProductName, product);
    EXPECT_EQ(doc->m_bPagePerBlock, 0);
    EXPECT_EQ(doc->GetPrintSettings().GetPersonPerLabel(), 0);
    EXPECT_EQ(doc->GetPrintSettings().GetUseCardData(), 1);
    EXPECT_EQ(doc->GetPrintSettings().GetPhotoCard(), 0);
    EXPECT_EQ(app.m_bNewPagePerBlock, 0);
    EXPECT_EQ(app.m_bNewPersonPerLabel, 0);
    EXPECT_EQ(app.m_bNewNoCardData, 0);

    // The new command cancelled in the chooser changes nothing at all.
    app.modalAnswers = {ChooseSpot(CStartChooserDialog::kSpotCancel)};
    app.OnFileNew();
    EXPECT_EQ(doc->GetPrintSettings().GetUseCardData(), 1);
}

TEST_F(AppNewCard, NewCommandWithTheProfilePaperMakesTheChosenPattern)
{
    ScriptedApp app;
    app.modalAnswers = {ChooseSpot(4)};
    ASSERT_EQ(app.RunStartChooser(), 1);
    app.modalAnswers = {ChooseSpot(1)}; // pattern 2: page per label
    CMessageBoxScript::Push(IDNO);
    app.OnFileNew();
    CQuorvi3Doc* doc = app.GetDocument();
    EXPECT_EQ(doc->m_bPagePerBlock, 0);
    EXPECT_EQ(doc->GetPrintSettings().GetUseCardData(), 1);
    EXPECT_EQ(doc->GetPageCount(), doc->GetPaper().GetLabelCount());
}

TEST_F(AppNewCard, RecordsAreOfferedWhenThereAreNoneAndChosenWhenNeeded)
{
    // Yes to the offer: the editor is not available and is cancelled; the card is still made.
    {
        ScriptedApp app;
        CMessageBoxScript::Push(IDYES);
        app.modalAnswers = {ChooseSpot(2), Cancel("CPersonDataDialog")};
        ASSERT_EQ(app.RunStartChooser(), 1);
        EXPECT_EQ(Count(42203), 1);
        EXPECT_EQ(app.GetDocument()->GetPrintSettings().GetPersonPerLabel(), 1);
    }
    // With records: no offer; a record per label asks for the choice, whose cancel brings the
    // chooser back.
    CMessageBoxScript::Clear();
    ScriptedApp app;
    app.m_persons.Add(std::make_unique<CPersonRecord>());
    app.modalAnswers = {ChooseSpot(2),
                        [](QDialog& d) {
                            EXPECT_STREQ(d.metaObject()->className(), "CCardPersonDialog");
                            return int(QDialog::Rejected); // nothing chosen
                        },
                        ChooseSpot(CStartChooserDialog::kSpotCancel)};
    EXPECT_EQ(app.RunStartChooser(), 0);
    EXPECT_TRUE(app.modalAnswers.empty());
    EXPECT_EQ(Count(42203), 0);
}

// A card-record file that is there but cannot be read (a link to itself, a file the user may
// not read) is named where a card that uses card data is made, at the start and by the new
// command, in place of the offer to make card data; the card is made without records, and
// nothing is written: the file stays as it was and nothing is put beside it.
TEST_F(AppNewCard, AnUnreadableRecordFileIsNamedInPlaceOfTheOffer)
{
    const QString store = CProgramFolder::UserFilePath(QStringLiteral("QUORVI.PFD"));
    const QString folder = QFileInfo(store).absolutePath();
    const struct {
        const char* what;
        bool loop; // else a file of mode 000 holding a person
        QString cause;
    } cases[] = {
        {"a link to itself", true, LinkCircleText()},
        {"a file that may not be read", false, QStringLiteral("ファイルを読む権限がありません。")},
    };
    bool readable = false; // file modes are not enforced here
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Root, too, is kept out of a file of mode 000 while the program meets it.
        std::optional<ScopedFileModesObeyed> modes;
        if (!c.loop)
            modes.emplace();
        QByteArray bytes;
        if (c.loop) {
            ASSERT_TRUE(MakeLink(store, store));
        } else {
            ASSERT_TRUE(SaveOnePerson());
            bytes = ReadFile(store);
            if (!MakeUnreadable(store)) {
                readable = true;
                QFile::remove(store);
                continue;
            }
        }
        const FileNode kept = LookAtNode(store);
        const QString named =
            QStringLiteral("カードデータのファイル %1 を読み込めませんでした。\n").arg(store) +
            c.cause;

        CMessageBoxScript::Clear();
        ScriptedApp app;
        app.modalAnswers = {ClickSpot(0)}; // パターン1: card data, a record per sheet
        ASSERT_EQ(app.InitInstance({}), 1);
        // Named as the records are read at the start, and again in place of the offer.
        EXPECT_EQ(ShownTexts(), QStringList({named, named}));
        EXPECT_EQ(Count(42203), 0);
        ASSERT_NE(app.GetDocument(), nullptr);
        EXPECT_EQ(app.GetDocument()->GetPrintSettings().GetUseCardData(), 1);

        // The new command (Ctrl+N), パターン3: a record per label.
        CMainFrame* frame = app.GetMainFrame();
        ASSERT_NE(frame, nullptr);
        app.modalAnswers = {ClickSpot(2)};
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
        QTest::keyClick(frame, Qt::Key_N, Qt::ControlModifier);
        EXPECT_TRUE(app.modalAnswers.empty());
        EXPECT_EQ(ShownTexts(), QStringList({named, named, named}));
        EXPECT_EQ(app.GetDocument()->GetPrintSettings().GetPersonPerLabel(), 1);
        EXPECT_EQ(app.GetDocument()->GetPrintSettings().GetUseCardData(), 1);
        EXPECT_EQ(app.m_persons.GetCount(), 0);
        frame->close();
        app.ExitInstance();

        EXPECT_EQ(LookAtNode(store), kept);
        EXPECT_EQ(RecordFilesIn(folder), QStringList{QStringLiteral("QUORVI.PFD")});
        if (!c.loop) {
            ASSERT_TRUE(
                QFile::setPermissions(store, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
            EXPECT_EQ(ReadFile(store), bytes);
        }
        ::unlink(QFile::encodeName(store).constData());
    }
    if (readable)
        GTEST_SKIP() << "a file of mode 000 is read all the same: file modes are not enforced "
                        "here; the link to itself passed";
}

// A record file of no bytes holds nobody, and a damaged one nobody the program can use: both get
// the offer to make card data, as no file does (a damaged one is named at the start, with the
// name of the copy a save keeps). The person typed then is saved over the file; a damaged file
// is kept under that name, beside a copy kept earlier, which stays as it was; an empty one
// leaves nothing to keep.
TEST_F(AppNewCard, ADamagedOrEmptyRecordFileGetsTheOffer)
{
    const QString store = CProgramFolder::UserFilePath(QStringLiteral("QUORVI.PFD"));
    const QString folder = QFileInfo(store).absolutePath();
    QDir().mkpath(folder);
    QByteArray damaged(200, '\0');
    for (int i = 0; i < damaged.size(); ++i)
        damaged[i] = char((i * 73 + 41) % 256);
    ASSERT_TRUE(SaveOnePerson());
    const QByteArray earlier = ReadFile(store); // 山田, kept by an earlier save
    const struct {
        const char* what;
        QByteArray bytes;
        bool earlierCopy;
    } cases[] = {
        {"a file of no bytes", QByteArray(), false},
        {"a damaged file", damaged, false},
        {"a damaged file beside an earlier copy", damaged, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const bool isDamaged = !c.bytes.isEmpty();
        for (const QString& name : RecordFilesIn(folder))
            QFile::remove(folder + QLatin1Char('/') + name);
        WriteFile(store, c.bytes);
        if (c.earlierCopy)
            WriteFile(store + QStringLiteral(".bak"), earlier);
        const QString copy =
            c.earlierCopy ? QStringLiteral("QUORVI.PFD.1.bak") : QStringLiteral("QUORVI.PFD.bak");
        CMessageBoxScript::Clear();
        if (isDamaged)
            CMessageBoxScript::Push(IDOK); // named at the start
        CMessageBoxScript::Push(IDYES);    // make card data
        ScriptedApp app;
        app.modalAnswers = {ClickSpot(0), TypePersonAndOk, TickThePersonAndOk};
        ASSERT_EQ(app.InitInstance({}), 1);
        EXPECT_TRUE(app.modalAnswers.empty());
        const QStringList shown = ShownTexts();
        if (isDamaged) {
            // Nothing more is said after the save: the copy is where the start said.
            ASSERT_EQ(shown.size(), 2) << shown.join('\n').toStdString();
            EXPECT_TRUE(shown[0].startsWith(
                QStringLiteral("カードデータのファイル %1 を読み込めませんでした。").arg(store)));
            EXPECT_TRUE(shown[0].endsWith(
                QStringLiteral("\nカードデータを保存すると、元のファイルは %1 として残ります。")
                    .arg(copy)));
            EXPECT_EQ(shown[1], ResString(42203));
            EXPECT_EQ(ReadFile(folder + QLatin1Char('/') + copy), c.bytes);
            if (c.earlierCopy) {
                EXPECT_EQ(ReadFile(store + QStringLiteral(".bak")), earlier);
            }
            EXPECT_EQ(RecordFilesIn(folder),
                      c.earlierCopy ? QStringList({"QUORVI.PFD", copy, "QUORVI.PFD.bak"})
                                    : QStringList({"QUORVI.PFD", copy}));
        } else {
            EXPECT_EQ(shown, QStringList{ResString(42203)});
            EXPECT_EQ(RecordFilesIn(folder), QStringList{QStringLiteral("QUORVI.PFD")});
        }
        app.GetMainFrame()->close();
        app.ExitInstance();

        CPersonDataList saved;
        ASSERT_TRUE(saved.Load(Boxes()));
        ASSERT_EQ(saved.GetCount(), 1);
        EXPECT_EQ(saved.GetRecord(0)->names[0][0], "Yamada");
        EXPECT_TRUE(saved.IsSelected(0));
    }
    for (const QString& name : RecordFilesIn(folder))
        QFile::remove(folder + QLatin1Char('/') + name);
}

// A save of the card data that the disk refuses names the file and the cause after
// "名刺データを保存できませんでした。", both where the records made at the offer are saved and
// where the persons chosen are: a full disk (over a record file that holds nobody, which is
// offered as no file is), a folder that takes no new file. Nothing is written.
TEST_F(AppNewCard, ARefusedSaveOfTheRecordsNamesTheFileAndTheCause)
{
    const QString store = CProgramFolder::UserFilePath(QStringLiteral("QUORVI.PFD"));
    const QString folder = QFileInfo(store).absolutePath();
    const auto writable = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    const struct {
        const char* what;
        bool fullDisk; // over a record file that holds nobody; else the folder takes no new file
        QString cause;
    } cases[] = {
        {"a full disk", true, QStringLiteral("ディスクの空きが足りません。")},
        {"a folder that takes no new file", false,
         QStringLiteral("ファイルを使う権限がありません。")},
    };
    bool writesAll = false; // file modes are not enforced here
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Root, too, is kept out of a folder of mode 500 while the program meets it.
        std::optional<ScopedFileModesObeyed> modes;
        if (!c.fullDisk)
            modes.emplace();
        QByteArray before; // the record file's bytes, none when there is no file
        if (c.fullDisk) {
            ASSERT_TRUE(CPersonDataList().Save(Boxes()));
            before = ReadFile(store);
            CAtomicFile::SetFailureHook([store](const QString& path) { return path == store; });
        } else {
            ASSERT_TRUE(
                QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
            const QString probe = folder + QStringLiteral("/probe");
            if (QFile(probe).open(QIODevice::WriteOnly)) {
                QFile::remove(probe);
                QFile::setPermissions(folder, writable);
                writesAll = true;
                continue;
            }
        }
        CMessageBoxScript::Clear();
        CMessageBoxScript::Push(IDYES); // make card data
        ScriptedApp app;
        app.modalAnswers = {ClickSpot(0), // パターン1
                            TypePersonAndOk, TickThePersonAndOk};
        const int started = app.InitInstance({});
        CAtomicFile::SetFailureHook({});
        QFile::setPermissions(folder, writable);
        ASSERT_EQ(started, 1);
        EXPECT_TRUE(app.modalAnswers.empty());

        const QString refused =
            ResString(42251) + QStringLiteral("\n") + store + QStringLiteral("\n") + c.cause;
        EXPECT_EQ(ShownTexts(), QStringList({ResString(42203), refused, refused}));
        EXPECT_EQ(app.m_persons.GetCount(), 1);
        ASSERT_NE(app.GetDocument(), nullptr);
        EXPECT_EQ(app.GetDocument()->GetPrintSettings().GetUseCardData(), 1);
        app.GetMainFrame()->close();
        app.ExitInstance();
        EXPECT_EQ(RecordFilesIn(folder),
                  before.isEmpty() ? QStringList() : QStringList{QStringLiteral("QUORVI.PFD")});
        EXPECT_EQ(ReadFile(store), before);
        QFile::remove(store);
    }
    if (writesAll)
        GTEST_SKIP() << "a folder of mode 500 takes new files all the same: file modes are not "
                        "enforced here; the full disk passed";
}

TEST_F(AppNewCard, ARecordPerLabelPrintsThePersonsTheUserTicks)
{
    ScriptedApp app;
    for (const char* name : {"山田", "佐藤", "鈴木"}) {
        auto r = std::make_unique<CPersonRecord>();
        r->names[0][0] = cp932::FromUtf8(name);
        r->flags = CPersonRecord::kSelected;
        app.m_persons.Add(std::move(r));
    }
    app.modalAnswers = {
        ChooseSpot(2), [](QDialog& d) {
            auto* chooser = dynamic_cast<CCardPersonDialog*>(&d);
            EXPECT_NE(chooser, nullptr);
            if (!chooser)
                return int(QDialog::Rejected);
            chooser->show();
            // The earlier choice of all three is ticked: the user leaves out the second.
            EXPECT_EQ(chooser->m_ticks, (std::vector<unsigned>{1, 1, 1}));
            chooser->ToggleRow(1);
            qobject_cast<QPushButton*>(chooser->Control(CCardPersonDialog::IDC_OK))->click();
            return chooser->result();
        }};
    ASSERT_EQ(app.RunStartChooser(), 1);
    EXPECT_EQ(app.GetDocument()->GetPrintSettings().GetPersonPerLabel(), 1);
    EXPECT_TRUE(app.m_persons.IsSelected(0));
    EXPECT_FALSE(app.m_persons.IsSelected(1));
    EXPECT_TRUE(app.m_persons.IsSelected(2));
    EXPECT_EQ(app.GetDocument()->CheckPersonsToPrint(), 0);
    // The choice was saved with the records.
    CPersonDataList saved;
    ASSERT_TRUE(saved.Load(Boxes()));
    ASSERT_EQ(saved.GetCount(), 3);
    EXPECT_FALSE(saved.IsSelected(1));
    EXPECT_TRUE(saved.IsSelected(2));
}

TEST_F(AppNewCard, PaperChosenLastIsOfferedAtTheNextStart)
{
    NotSelectForm(0);
    std::string maker, product;
    {
        // First run: a paper other than the built-in default, then OK.
        ScriptedApp app;
        app.modalAnswers = {ChooseSpot(4), [&](QDialog& d) {
                                auto* dlg = dynamic_cast<CPaperSelectDialog*>(&d);
                                EXPECT_NE(dlg, nullptr);
                                if (!dlg)
                                    return int(QDialog::Rejected);
                                dlg->show();
                                QListWidget* makers = dlg->MakerList();
                                EXPECT_GE(makers->count(), 2);
                                makers->setCurrentRow(makers->count() - 1);
                                QListWidget* products = dlg->ProductList();
                                EXPECT_GE(products->count(), 1);
                                products->setCurrentRow(products->count() - 1);
                                const CPaperInfo* chosen = dlg->GetSelectedPaper();
                                EXPECT_NE(chosen, nullptr);
                                if (!chosen)
                                    return int(QDialog::Rejected);
                                maker = chosen->m_strCompanyName;
                                product = chosen->m_strProductName;
                                dlg->Button(IDOK)->click();
                                return dlg->result();
                            }};
        ASSERT_EQ(app.RunStartChooser(), 1);
        EXPECT_EQ(app.GetDocument()->GetPaper().m_strProductName, product);
    }
    ASSERT_FALSE(product.empty());
    // The program ends and starts again: the settings are read back from the file.
    CProfile::SetFileName(folders.Path(QStringLiteral("settings.ini")));

    ScriptedApp app;
    std::string offeredMaker, offeredProduct;
    app.modalAnswers = {ChooseSpot(4),
                        [&](QDialog& d) {
                            auto* dlg = dynamic_cast<CPaperSelectDialog*>(&d);
                            EXPECT_NE(dlg, nullptr);
                            if (!dlg)
                                return int(QDialog::Rejected);
                            dlg->show();
                            offeredMaker = dlg->CurrentMaker();
                            if (const CPaperInfo* p = dlg->GetSelectedPaper())
                                offeredProduct = p->m_strProductName;
                            return int(QDialog::Rejected);
                        },
                        ChooseSpot(CStartChooserDialog::kSpotCancel)};
    EXPECT_EQ(app.RunStartChooser(), 0);
    EXPECT_EQ(Utf(offeredMaker), Utf(maker));
    EXPECT_EQ(Utf(offeredProduct), Utf(product));
}

using windowprint::ClickEntry;

// The free-layout papers are on the business-card tab of the paper dialog; a card made on one
// prints every label in its place and in its shape.
TEST_F(AppNewCard, FreeLayoutPaperOfThePaperDialogPrintsEachLabelInItsPlace)
{
    using namespace sheettest;
    NotSelectForm(0);
    for (const char* product : {"CD/DVDラベル A4 2面", "A4 フリー 名刺4面 + 宛名2面 + 丸2面"}) {
        SCOPED_TRACE(product);
        ScriptedApp app;
        app.modalAnswers = {
            ChooseSpot(4), [&](QDialog& d) {
                auto* dlg = dynamic_cast<CPaperSelectDialog*>(&d);
                EXPECT_NE(dlg, nullptr);
                if (!dlg)
                    return int(QDialog::Rejected);
                dlg->resize(1024, 700);
                dlg->show();
                QTabBar* tab = dlg->GroupTab();
                QCoreApplication::processEvents();
                EXPECT_GT(tab->height(), 10) << "the group tabs are shown";
                UserClick(tab, tab->tabRect(0).center());
                EXPECT_EQ(tab->tabText(tab->currentIndex()), "名刺ラベル");
                EXPECT_TRUE(ClickEntry(dlg->MakerList(), QStringLiteral("汎用")));
                EXPECT_TRUE(ClickEntry(dlg->ProductList(), QString::fromUtf8(product)));
                // Labels placed one by one have a design each.
                EXPECT_FALSE(dlg->Radio(CPaperSelectDialog::IDC_SAME_DESIGN)->isEnabled());
                KeepPictureToLookAt(dlg,
                                    QStringLiteral("paper_dialog_%1.png").arg(product[0] == 'C'));
                QPushButton* ok = dlg->Button(IDOK);
                UserClick(ok, ok->rect().center());
                return dlg->result();
            }};
        ASSERT_EQ(app.RunStartChooser(), 1);
        CQuorvi3Doc& doc = *app.GetDocument();
        const CPaperInfo& paper = doc.GetPaper();
        ASSERT_EQ(paper.m_nLayoutKind, kPaperLayoutFree);
        EXPECT_TRUE(Utf(paper.m_strProductName).startsWith(QString::fromUtf8(product)));
        const int labels = paper.GetLabelCount();
        ASSERT_GE(labels, 2);
        ASSERT_EQ(int(doc.GetFrontPages().size()), labels);

        // Every label a colour of its own, over the whole label.
        std::vector<COLORREF> colours;
        for (int i = 0; i < labels; ++i) {
            DRect r;
            ASSERT_TRUE(paper.GetLabelRect(i, r));
            const double w = r.right - r.left, h = r.bottom - r.top;
            colours.push_back(RGB(40 + 20 * i, 200 - 20 * i, 120));
            SolidBackground(doc.GetFrontPages()[std::size_t(i)],
                            DRect{-w / 2, -h / 2, w / 2, h / 2}, colours.back());
        }
        doc.SetPrintSettings(CPrintSettings(doc.GetPrintSettings()).SetUseCardData(0));
        CQuorvi3View view(&doc);
        view.OnInitialUpdate();
        view.SetPaperCheck(0);
        if (!FolderToLookAt().isEmpty()) { // the sheet on the canvas
            view.resize(1024, 700);
            view.SetSheetMode(1);
            view.SetZoomPreset(ID_ZOOM_25);
            view.RenderBackBuffer();
            KeepPictureToLookAt(view.GetBackBuffer().Image(),
                                QStringLiteral("free_layout_canvas_%1.png").arg(labels));
            view.SetSheetMode(0);
        }
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("sheet.pdf"));
        CPrintInfo info;
        ASSERT_EQ(pdfprint::PrintToPdf(view, doc, pdf, 300, info), 1)
            << info.m_strError.toStdString();
        const int dpi = 127; // 2 sheet units (1/10 mm) a pixel
        const QImage printed = pdfprint::Rasterise(pdf, dpi, dir.filePath(QStringLiteral("page")));
        ASSERT_FALSE(printed.isNull());
        KeepPictureToLookAt(printed,
                            QStringLiteral("free_layout_%1.png").arg(paper.GetLabelCount()));
        auto near = [&](double x, double y, COLORREF c) {
            const QRgb got = printed.pixel(int(x / 2), int(y / 2));
            return std::abs(qRed(got) - int(GetRValue(c))) <= 12 &&
                std::abs(qGreen(got) - int(GetGValue(c))) <= 12 &&
                std::abs(qBlue(got) - int(GetBValue(c))) <= 12;
        };
        auto onALabel = [&](double x, double y) {
            for (int i = 0; i < labels; ++i) {
                DRect r;
                paper.GetLabelRect(i, r);
                if (x >= r.left && x <= r.right && y >= r.top && y <= r.bottom)
                    return true;
            }
            return false;
        };
        for (int i = 0; i < labels; ++i) {
            SCOPED_TRACE(i);
            DRect r;
            int shape = 0;
            paper.GetLabelRect(i, r, &shape);
            const double cx = (r.left + r.right) / 2, h = r.bottom - r.top;
            // Inside the label (between a disc's hole and its edge), its colour ...
            EXPECT_TRUE(near(cx, r.top + 0.2 * h, colours[std::size_t(i)]));
            // ... a disc's hole and the paper just outside its bounds stay white.
            if (shape == kPaperShapeCD) {
                EXPECT_TRUE(near(cx, r.top + h / 2, kWhite));
            }
            if (!onALabel(r.left - 6, r.top - 6)) {
                EXPECT_TRUE(near(r.left - 6, r.top - 6, kWhite));
            }
        }
    }
}

// The user sheets' file cut inside its last sheet: as the program starts with pattern 5, the
// paper dialog names the file and the cause, and offers the sheets before the cut.
TEST_F(AppNewCard, ADamagedUserSheetFileIsNamedAsTheProgramStarts)
{
    NotSelectForm(0);
    const QString user = CProgramFolder::UserFilePath(QStringLiteral("USER.VLI"));
    QByteArray sheets = cp932::FromUtf8(";user sheets\r\nID = 5.0\r\n\r\n").c_str();
    for (const char* name : {"一", "二", "三"})
        sheets += cp932::FromUtf8(std::string("GroupName = ﾕｰｻﾞｰｼｰﾄ\r\nCompanyName = ユーザーシート"
                                              "\r\nProductName = ") +
                                  name +
                                  "\r\nSheetUse = \r\nSheetSurfaces = \r\nSheetType = 0,1,2,0"
                                  "\r\nSheetSize = 210.000,297.000\r\nFixed = 0,91.000,55.000"
                                  "\r\nFixedHorzPos = 14.000,105.000\r\nFixedVertPos = 11.000,"
                                  "66.000,121.000\r\n\r\n")
                      .c_str();
    QFile file(user);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(sheets.left(sheets.lastIndexOf("FixedHorzPos") + 18));
    file.close();

    CMessageBoxScript::Clear();
    ScriptedApp app;
    QStringList offered;
    app.modalAnswers = {ChooseSpot(4),
                        [&](QDialog& d) {
                            if (auto* dlg = dynamic_cast<CPaperSelectDialog*>(&d))
                                for (const auto& p : dlg->Papers())
                                    if (p->m_strGroupName == cp932::FromUtf8("ﾕｰｻﾞｰｼｰﾄ"))
                                        offered << Utf(p->m_strProductName);
                            return Cancel("CPaperSelectDialog")(d);
                        },
                        ChooseSpot(CStartChooserDialog::kSpotCancel)};
    EXPECT_EQ(app.RunStartChooser(), 0);
    EXPECT_EQ(offered, (QStringList{QStringLiteral("一"), QStringLiteral("二")}));
    ASSERT_EQ(CMessageBoxScript::History().size(), 1u);
    const QString told = CMessageBoxScript::History()[0].text;
    EXPECT_TRUE(told.contains(QDir::toNativeSeparators(user))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("途中で終わっています"))) << told.toStdString();
}
