// Saving a card whose file another program changed since the window opened or last saved it:
// 上書き保存 (Ctrl+S) and the save of quitting ask first, and いいえ keeps the other program's
// version and offers 名前を付けて保存 in the card's folder; a file only touched, or written again
// with the same bytes, is saved over without a question. And a save of a large card killed in
// its middle: the card's file stays as it was, and the next save leaves nothing of it behind,
// beside the card as beside the card records and the user sheets, while the files that only
// look like its leftovers stay.
#include "AppTestSupport.h"
#include "BoxSite.h"
#include "CardRecordSupport.h"
#include "DocTestSupport.h"
#include "MenuClicks.h"

#include "CMainFrame.h"
#include "CQuorvi3Doc.h"
#include "graphics/StorableClasses.h"
#include "model/CTxImageParts.h"
#include "model/CTxPage.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "platform/ProgramFolder.h"
#include "print/CUserSheetListDialog.h"
#include "tests/SaveInChild.h"

#include <QAbstractButton>
#include <QDir>
#include <QImage>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <optional>

using namespace doctest;

namespace {

// Answers the message boxes as they show, by a click on the button the user would press; each
// box takes the next answer. A box nobody expected is answered with Escape.
class BoxClicks : public QObject {
public:
    BoxClicks()
    {
        CMessageBoxScript::Clear();
        CMessageBoxScript::ShowWithoutScreen(true);
        qApp->installEventFilter(this);
    }
    ~BoxClicks() override
    {
        qApp->removeEventFilter(this);
        CMessageBoxScript::Clear();
    }
    void Then(QMessageBox::StandardButton button) { m_answers.push_back(button); }
    bool AllTaken() const { return m_answers.empty(); }
    QStringList shown; // the texts of the boxes, in order

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        auto* box = qobject_cast<QMessageBox*>(o);
        if (!box || e->type() != QEvent::Show)
            return false;
        shown << box->text();
        std::optional<QMessageBox::StandardButton> answer;
        if (!m_answers.empty()) {
            answer = m_answers.front();
            m_answers.pop_front();
        }
        QPointer<QMessageBox> p(box);
        QTimer::singleShot(0, box, [p, answer] {
            if (!p || !p->isVisible())
                return;
            if (QAbstractButton* button = answer ? p->button(*answer) : nullptr)
                QTest::mouseClick(button, Qt::LeftButton);
            else
                QTest::keyClick(p, Qt::Key_Escape);
        });
        return false;
    }

private:
    std::deque<QMessageBox::StandardButton> m_answers;
};

// A card of count rectangles, written by the document's own save.
void MakeCard(const QString& path, int count)
{
    CQuorvi3Doc doc;
    doc.NewDocument(nullptr, 0, 1, 0);
    for (int i = 0; i < count; ++i)
        doc.GetCurrentPages()[0]->AddParts(NewRectPart(-100 + 10 * i, -50, 100, 50));
    ASSERT_TRUE(doc.OnSaveDocument(path)) << path.toStdString();
}

int PartsIn(const QString& path)
{
    CQuorvi3Doc doc;
    return doc.OnOpenDocument(path) ? doc.GetCurrentPages()[0]->GetPartsCount() : -1;
}

const QString kAsked = QStringLiteral("ほかのプログラムで変更されています。上書きしますか？");

class SaveOverChangedFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterStorableClasses();
        CProfile::WriteProfileInt(QStringLiteral("Config"), QStringLiteral("NotSelectForm"), 1);
        card = folders.Path(QStringLiteral("cards/card02.3zk"));
        QDir().mkpath(QFileInfo(card).absolutePath());
        MakeCard(card, 1);
        CQuorvi3Doc::SetSaveDialogHook([this](const QString& proposed, const QString& folder) {
            offered << QFileInfo(proposed).fileName();
            offeredFolders << folder;
            return chosen;
        });
    }
    void TearDown() override
    {
        CQuorvi3Doc::SetSaveDialogHook({});
        if (app.GetMainFrame()) {
            app.GetDocument()->SetModifiedFlag(FALSE);
            app.ExitInstance();
        }
    }

    // The program started with the card, its window shown and active, and an edit made.
    CMainFrame* StartAndEdit()
    {
        if (!app.InitInstance({card}))
            return nullptr;
        CMainFrame* frame = app.GetMainFrame();
        frame->resize(1024, 700);
        frame->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(frame));
        frame->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(frame));
        Edit();
        return frame;
    }
    void Edit()
    {
        CQuorvi3Doc* doc = app.GetDocument();
        doc->GetCurrentPages()[0]->AddParts(NewRectPart(0, 0, 30, 30));
        doc->SetModifiedFlag();
        app.GetMainFrame()->UpdateCommandUI();
    }
    void PressCtrlS(CMainFrame* frame)
    {
        frame->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(frame));
        QTest::keyClick(frame, Qt::Key_S, Qt::ControlModifier);
        QApplication::processEvents();
    }

    ScopedTestFolders folders;
    ScriptedApp app;
    QString card;
    std::optional<QString> chosen; // what the save dialog answers
    QStringList offered, offeredFolders;
};

} // namespace

TEST_F(SaveOverChangedFile, CtrlSAsksAndNoKeepsTheOtherVersion)
{
    CMainFrame* frame = StartAndEdit();
    ASSERT_NE(frame, nullptr);
    // Another program writes a card of its own to the same file.
    MakeCard(card, 5);
    const QByteArray theirs = ReadFile(card);

    // いいえ: the save dialog, in the card's folder; the file chosen there takes this card.
    const QString mine = folders.Path(QStringLiteral("cards/card02 mine.3zk"));
    chosen = mine;
    {
        BoxClicks boxes;
        boxes.Then(QMessageBox::No);
        PressCtrlS(frame);
        ASSERT_EQ(boxes.shown.size(), 1);
        EXPECT_TRUE(boxes.shown[0].contains(kAsked)) << boxes.shown[0].toStdString();
        EXPECT_TRUE(boxes.shown[0].contains(QDir::toNativeSeparators(card)));
    }
    EXPECT_EQ(offered, QStringList{QStringLiteral("card02.3zk")});
    EXPECT_EQ(offeredFolders, QStringList{QFileInfo(card).absolutePath()});
    EXPECT_EQ(ReadFile(card), theirs);
    EXPECT_EQ(PartsIn(mine), 2);
    EXPECT_EQ(app.GetDocument()->GetPathName(), mine);
    EXPECT_FALSE(app.GetDocument()->IsModified());

    // Cancelled in the save dialog: nothing is written, the card stays modified.
    Edit();
    MakeCard(mine, 6);
    const QByteArray again = ReadFile(mine);
    chosen.reset();
    {
        BoxClicks boxes;
        boxes.Then(QMessageBox::No);
        PressCtrlS(frame);
        EXPECT_EQ(boxes.shown.size(), 1);
    }
    EXPECT_EQ(ReadFile(mine), again);
    EXPECT_TRUE(app.GetDocument()->IsModified());
}

TEST_F(SaveOverChangedFile, CtrlSYesWritesAndAnUnchangedFileIsNotAsked)
{
    CMainFrame* frame = StartAndEdit();
    ASSERT_NE(frame, nullptr);
    MakeCard(card, 5);
    {
        BoxClicks boxes;
        boxes.Then(QMessageBox::Yes);
        PressCtrlS(frame);
        ASSERT_EQ(boxes.shown.size(), 1);
        EXPECT_TRUE(boxes.shown[0].contains(kAsked));
    }
    EXPECT_TRUE(offered.isEmpty());
    EXPECT_EQ(PartsIn(card), 2);

    // Nothing changed the file since this save: the next one asks nothing.
    Edit();
    {
        BoxClicks boxes;
        PressCtrlS(frame);
        EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.join(' ').toStdString();
    }
    EXPECT_EQ(PartsIn(card), 3);

    // A file deleted meanwhile gets the save dialog, as before.
    Edit();
    ASSERT_TRUE(QFile::remove(card));
    chosen = card;
    {
        BoxClicks boxes;
        PressCtrlS(frame);
        EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.join(' ').toStdString();
    }
    EXPECT_EQ(offered, QStringList{QStringLiteral("card02.3zk")});
    EXPECT_EQ(PartsIn(card), 4);
}

TEST_F(SaveOverChangedFile, TheSaveOfQuittingAsksToo)
{
    CMainFrame* frame = StartAndEdit();
    ASSERT_NE(frame, nullptr);
    MakeCard(card, 5);
    const QByteArray theirs = ReadFile(card);
    chosen = folders.Path(QStringLiteral("cards/kept.3zk"));
    {
        BoxClicks boxes;
        boxes.Then(QMessageBox::Yes); // save the changes
        boxes.Then(QMessageBox::No);  // not over the other program's file
        frame->close();
        QApplication::processEvents();
        ASSERT_EQ(boxes.shown.size(), 2) << boxes.shown.join(' ').toStdString();
        EXPECT_TRUE(boxes.shown[1].contains(kAsked));
    }
    EXPECT_EQ(offeredFolders, QStringList{QFileInfo(card).absolutePath()});
    EXPECT_EQ(ReadFile(card), theirs);
    EXPECT_EQ(PartsIn(*chosen), 2);
}

// A save of a large card killed in its middle (kill -9): the card's file stays as it was, and
// the next save of the card leaves nothing of the killed one behind.
TEST_F(SaveOverChangedFile, ASaveKilledInItsMiddleLeavesNothingAfterTheNextSave)
{
    const QByteArray earlier = ReadFile(card);
    QTemporaryDir pictures;
    QImage photo(1600, 1200, QImage::Format_RGB32);
    QRandomGenerator noise(7);
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x)
            photo.setPixel(x, y, noise.generate());
    const QString photoPath = pictures.filePath(QStringLiteral("photo.bmp"));
    ASSERT_TRUE(photo.save(photoPath));
    CQuorvi3Doc doc;
    ASSERT_TRUE(doc.OnOpenDocument(card));
    auto* image = new CTxImageParts;
    image->SetRect(DRect{-400, -250, 400, 250});
    ASSERT_EQ(image->LoadFile(photoPath), 1);
    doc.GetCurrentPages()[0]->AddParts(image);

    SaveInChild killed([&](const SaveInChild::Stopped&) { doc.OnSaveDocument(card); });
    ASSERT_TRUE(killed.WaitUntilStopped());
    const QDir folder = QFileInfo(card).absoluteDir();
    const QRegularExpression temporary(
        QStringLiteral("^\\.card02\\.3zk\\.quorvi3-[A-Za-z0-9]{6}\\.tmp$"));
    const QStringList left = folder.entryList(QDir::Files | QDir::Hidden).filter(temporary);
    ASSERT_EQ(left.size(), 1);
    EXPECT_GT(QFileInfo(folder.filePath(left[0])).size(), 4'000'000);
    killed.Kill();
    EXPECT_EQ(ReadFile(card), earlier);

    ASSERT_TRUE(doc.OnSaveDocument(card));
    EXPECT_TRUE(folder.entryList(QDir::Files | QDir::Hidden).filter(temporary).isEmpty());
    EXPECT_EQ(PartsIn(card), 2);
}

// A card another program only touched (the same bytes, a newer time), or put back in place with
// the same bytes, is saved with Ctrl+S without a question, whether the window last opened or
// saved it; one whose bytes changed, even at the same size, is asked about.
TEST_F(SaveOverChangedFile, CtrlSAsksOnlyWhenTheBytesChanged)
{
    const auto touch = [this] {
        QFile f(card);
        return f.open(QIODevice::ReadWrite) &&
            f.setFileTime(QDateTime::currentDateTime().addSecs(90),
                          QFileDevice::FileModificationTime);
    };
    const auto putBack = [this] {
        const QString copy = card + QStringLiteral(".copy");
        return QFile::copy(card, copy) &&
            std::rename(QFile::encodeName(copy).constData(), QFile::encodeName(card).constData()) ==
            0;
    };
    const auto changeAByte = [this] {
        QFile f(card);
        if (!f.open(QIODevice::ReadWrite) || !f.seek(f.size() / 2))
            return false;
        char c = 0;
        return f.getChar(&c) && f.seek(f.size() / 2) && f.putChar(char(c ^ 0x5a));
    };
    struct Case {
        const char* name;
        std::function<bool()> change;
        bool asked;
    };
    const Case cases[] = {
        {"touched after the window opened it", touch, false},
        {"touched after the window saved it", touch, false},
        {"put back with the same bytes", putBack, false},
        {"a byte changed", changeAByte, true},
    };
    CMainFrame* frame = StartAndEdit();
    ASSERT_NE(frame, nullptr);
    int parts = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 size = QFileInfo(card).size();
        ASSERT_TRUE(c.change());
        ASSERT_EQ(QFileInfo(card).size(), size);
        {
            BoxClicks boxes;
            boxes.Then(QMessageBox::Yes);
            PressCtrlS(frame);
            EXPECT_EQ(boxes.shown.size(), c.asked ? 1 : 0) << boxes.shown.join(' ').toStdString();
            if (c.asked && !boxes.shown.isEmpty()) {
                EXPECT_TRUE(boxes.shown[0].contains(kAsked));
            }
        }
        EXPECT_TRUE(offered.isEmpty());
        EXPECT_FALSE(app.GetDocument()->IsModified());
        EXPECT_EQ(PartsIn(card), parts);
        Edit();
        ++parts;
    }
}

// Beside a card saved with Ctrl+S, the card records saved by 作成 > 名刺データ and the user sheets
// saved by ツール > ユーザシ－ト作成, a save removes what the program's saves cut short left there
// (its own mark, nobody holding it) and nothing else: a hidden copy of the user's, another
// program's temporary file, a file left by a save of an earlier version, all of the same look,
// stay with their contents.
TEST_F(SaveOverChangedFile, ASaveRemovesOnlyTheProgramsOwnLeftoversBesideIt)
{
    struct Beside {
        const char* name; // "%1": the saved file's name
        bool removed;
    };
    const Beside beside[] = {
        {".%1.backup", false}, // "backup": six letters
        {".%1.abc123", false},
        {".%1.Q1w2E3", false},
        {".%1.zzz999", false},
        {".%1.quorvi3-abc12.tmp", false},
        {".%1.quorvi3-abc1234.tmp", false},
        {".%1.quorvi3-abc123", false},
        {".%1.quorvi3-abc123.tmp.bak", false},
        {"%1.quorvi3-abc123.tmp", false},
        {".%1x.quorvi3-abc123.tmp", false},
        {".%1.quorvi3-abc123.tmp", true},
        {".%1.quorvi3-Q1w2E3.tmp", true},
    };
    ASSERT_TRUE(SaveOnePerson());
    const QString store = CProgramFolder::UserFilePath(QStringLiteral("QUORVI.PFD"));
    const QString sheets = CProgramFolder::UserFilePath(QStringLiteral("USER.VLI"));
    const auto put = [&beside](const QString& file) {
        const QFileInfo info(file);
        for (const Beside& b : beside) {
            const QString name = QString::fromLatin1(b.name).arg(info.fileName());
            WriteFile(info.dir().filePath(name), name.toUtf8() + " of its own");
        }
    };
    const auto check = [&beside](const QString& file) {
        const QFileInfo info(file);
        for (const Beside& b : beside) {
            const QString name = QString::fromLatin1(b.name).arg(info.fileName());
            const QString path = info.dir().filePath(name);
            if (b.removed) {
                EXPECT_FALSE(QFileInfo::exists(path)) << name.toStdString();
            } else {
                EXPECT_EQ(ReadFile(path), name.toUtf8() + " of its own") << name.toStdString();
            }
        }
    };
    for (const QString& file : {card, store, sheets})
        put(file);

    CMainFrame* frame = StartAndEdit();
    ASSERT_NE(frame, nullptr);
    {
        BoxClicks boxes;
        PressCtrlS(frame);
        EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.join(' ').toStdString();
    }
    EXPECT_EQ(PartsIn(card), 2);
    check(card);

    app.modalAnswers.push_back(TypePersonAndOk);
    ASSERT_TRUE(ChooseMenuItem(frame, QStringLiteral("作成"), QStringLiteral("名刺データ(&M)...")));
    EXPECT_TRUE(app.modalAnswers.empty());
    CPersonDataList saved;
    ASSERT_TRUE(saved.Load(Boxes()));
    EXPECT_EQ(saved.GetCount(), 2);
    check(store);

    app.modalAnswers.push_back([](QDialog& d) {
        auto* list = ShownDialog<CUserSheetListDialog>(d, "the user-sheet list");
        if (!list)
            return int(QDialog::Rejected);
        UserClick(list->Button(IDOK), list->Button(IDOK)->rect().center());
        return list->result();
    });
    ASSERT_TRUE(
        ChooseMenuItem(frame, QStringLiteral("ツール"), QStringLiteral("ユーザシ－ト作成(&S)...")));
    EXPECT_TRUE(app.modalAnswers.empty());
    EXPECT_TRUE(QFileInfo(sheets).isFile());
    check(sheets);
}
