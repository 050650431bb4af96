// The design panel and the registration dialog: a registered design is listed with its
// thumbnail and loads into a label from the panel, asking first when the label holds edits;
// the registration dialog's name checks, overwrite question, delete and rename, and what it says
// when the design cannot be written.
#include "CanvasTestSupport.h"
#include "FileNodes.h"
#include "UserClick.h"
#include "tests/FullFileSystem.h"

#include "app/CDesignRegistDialog.h"
#include "carddata/CTxFrameParts.h"
#include "graphics/StorableClasses.h"
#include "platform/MessageBox.h"
#include "platform/ProgramFolder.h"
#include "res/StringTable.h"
#include "sheets/CViewDesign.h"

#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <functional>

using namespace canvastest;

namespace {

class DesignPanel : public CanvasView {
protected:
    void SetUp() override
    {
        RegisterStorableClasses();
        CanvasView::SetUp();
        SetFixedPaper(doc, 2100, 2970, {Block(2, 2, 910, 550, 100, 100, 20)});
        view->OnInitialUpdate();
        page = view->GetCurrentPage();
        CMessageBoxScript::Clear();
    }
    void TearDown() override
    {
        CMessageBoxScript::Clear();
        CViewDesign::SetApplyHandler({});
        CanvasView::TearDown();
    }
    // Writes the current document as a design of that name.
    void MakeDesign(const QString& name) { ASSERT_EQ(CQuorvi3Doc::WriteDesignFile(name, &doc), 1); }
    static QString Path(const QString& name) { return CQuorvi3Doc::GetDesignFilePath(name, 1); }
    static QString LastText()
    {
        const auto& h = CMessageBoxScript::History();
        return h.empty() ? QString() : h.back().text;
    }
};

TEST_F(DesignPanel, ARegisteredDesignIsListedAndLoadsIntoTheLabelAskingBeforeEdits)
{
    doc.m_bAsDefined = 1;
    Figure(page, CTxFigParts::kEllipse, DRect{-200, -100, 200, 100}, RGB(200, 0, 0), kBlack);
    MakeDesign(QStringLiteral("red"));
    page->RemoveAll();
    // A damaged design next to it is left out of the list.
    {
        QFile good(Path(QStringLiteral("red")));
        ASSERT_TRUE(good.open(QIODevice::ReadOnly));
        QFile cut(Path(QStringLiteral("cut")));
        ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
        cut.write(good.read(100));
    }

    CViewDesign::SetApplyHandler([this](const QString& p) { return doc.ApplyDesign(p); });
    CViewDesign panel;
    panel.resize(300, 500);
    CDesignSelectDialog* select = panel.Page();
    select->SetCategory(CDesignSelectDialog::kUser);
    ASSERT_EQ(select->GetEntries().size(), 1u);
    EXPECT_FALSE(select->GetEntries()[0]->thumbnail.IsEmpty());

    // An empty label takes the design without a question.
    const QRect area = select->GridArea()->rect().adjusted(2, 2, -2, -2);
    const QPoint first(2 + area.width() / 8, 2 + area.height() / 10);
    select->PressAt(first);
    EXPECT_TRUE(CMessageBoxScript::History().empty());
    ASSERT_EQ(page->GetPartsCount(), 1);
    EXPECT_EQ(page->GetPartsList().front()->GetPointsBox().right, 200);
    // Pressing it again right away replaces nothing of the user's own: no question either.
    select->PressAt(first);
    EXPECT_TRUE(CMessageBoxScript::History().empty());

    // After an edit the question comes; No keeps the edit.
    Figure(page, CTxFigParts::kRect, DRect{-10, -10, 10, 10}, kBlack, kBlack);
    doc.SetModifiedFlag(TRUE);
    CMessageBoxScript::Push(IDNO);
    select->PressAt(first);
    EXPECT_EQ(CMessageBoxScript::History().size(), 1u);
    EXPECT_EQ(page->GetPartsCount(), 2);
    CMessageBoxScript::Push(IDYES);
    select->PressAt(first);
    EXPECT_EQ(page->GetPartsCount(), 1);
    // The replaced edit comes back with one undo step.
    view->OnEditUndo();
    EXPECT_EQ(view->GetCurrentPage()->GetPartsCount(), 2);
}

TEST_F(DesignPanel, NameChecks)
{
    const QString fifty = QString(50, QChar(0x3042)); // あ x 50 = 100 bytes
    struct Case {
        QString name;
        int result;
    } cases[] = {
        {QString(), CDesignRegistDialog::kNameEmpty},
        {fifty, CDesignRegistDialog::kNameOk},
        {fifty + QLatin1Char('a'), CDesignRegistDialog::kNameTooLong},
        {QString(100, QLatin1Char('a')), CDesignRegistDialog::kNameOk},
        {QStringLiteral(" card"), CDesignRegistDialog::kNameInvalid},
        {QStringLiteral("my card"), CDesignRegistDialog::kNameOk},
        {QStringLiteral("\u3000card"), CDesignRegistDialog::kNameOk},
        {QStringLiteral("a/b"), CDesignRegistDialog::kNameInvalid},
        {QStringLiteral("..\\up"), CDesignRegistDialog::kNameInvalid},
        {QStringLiteral("a|b"), CDesignRegistDialog::kNameInvalid},
        {QStringLiteral("q?"), CDesignRegistDialog::kNameInvalid},
        {QStringLiteral(".."), CDesignRegistDialog::kNameInvalid},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CDesignRegistDialog::CheckName(c.name), c.result) << c.name.toStdString();
}

TEST_F(DesignPanel, RegisterAsksBeforeOverwritingAndEscapeWritesNothing)
{
    doc.m_bAsDefined = 1;
    Figure(page, CTxFigParts::kEllipse, DRect{-10, -10, 10, 10}, kBlack, kBlack);
    MakeDesign(QStringLiteral("Card"));
    QFile::resize(Path(QStringLiteral("Card")), 10); // recognisable when overwritten

    struct Case {
        QString name;
        int answer; // to the overwrite question, 0 none asked
        int result;
        qint64 sizeAfter; // of Card.DSF; -1 larger than 10
    } cases[] = {
        {QStringLiteral("card"), IDNO, -1, 10},
        {QStringLiteral(" bad"), 0, -1, 10},
        {QStringLiteral("CARD"), IDYES, QDialog::Accepted, -1},
    };
    for (const Case& c : cases) {
        CMessageBoxScript::Clear();
        if (c.answer)
            CMessageBoxScript::Push(c.answer);
        CDesignRegistDialog dlg(&doc, 1, {QStringLiteral("Card")});
        dlg.SetName(c.name);
        dlg.OnRegister();
        EXPECT_EQ(dlg.result(), c.result == -1 ? 0 : c.result) << c.name.toStdString();
        const qint64 size = QFileInfo(Path(QStringLiteral("Card"))).size();
        if (c.sizeAfter < 0)
            EXPECT_GT(size, 10);
        else
            EXPECT_EQ(size, c.sizeAfter) << c.name.toStdString();
    }
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("CARD"))));
    // Escape closes the dialog and writes nothing; Enter in the name box closes nothing.
    CDesignRegistDialog dlg(&doc, 1, {});
    dlg.SetName(QStringLiteral("fresh"));
    dlg.show();
    QLineEdit* edit = dlg.findChild<QLineEdit*>(QStringLiteral("name"));
    edit->setFocus();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(edit, &enter);
    EXPECT_TRUE(dlg.isVisible());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&dlg, &escape);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("fresh"))));
}

// Registering onto a full disk says so as every save does: after its own sentence, the design's
// file and the cause. The design of that name keeps what it held.
TEST_F(DesignPanel, ARegistrationOntoAFullDiskNamesTheFileAndTheCause)
{
    ScopedFullFileSystem disk;
    if (!disk.Mounted())
        GTEST_SKIP() << disk.SkipReason().toStdString();
    CProgramFolder::SetUserDir(disk.Path(QStringLiteral("user")));
    doc.m_bAsDefined = 1;
    MakeDesign(QStringLiteral("full"));
    const QByteArray before = [] {
        QFile f(Path(QStringLiteral("full")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ASSERT_FALSE(before.isEmpty());
    Figure(page, CTxFigParts::kEllipse, DRect{-200, -100, 200, 100}, kBlack, kBlack);
    ASSERT_TRUE(disk.Fill());

    CDesignRegistDialog dlg(&doc, 1, {QStringLiteral("full")});
    dlg.SetName(QStringLiteral("full"));
    dlg.show();
    CMessageBoxScript::Push(IDYES); // written over
    auto* reg = dlg.findChild<QPushButton*>(QStringLiteral("register"));
    ASSERT_NE(reg, nullptr);
    UserClick(reg, reg->rect().center());
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    ASSERT_EQ(CMessageBoxScript::History().size(), 2u);
    EXPECT_EQ(LastText(),
              ResString(42169) + QLatin1Char('\n') + Path(QStringLiteral("full")) +
                  QStringLiteral("\nディスクの空きが足りません。"));
    QFile f(Path(QStringLiteral("full")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

TEST_F(DesignPanel, DeleteAndRenameTouchOnlyTheirEntry)
{
    doc.m_bAsDefined = 1;
    MakeDesign(QStringLiteral("AB"));
    MakeDesign(QStringLiteral("ABC"));
    CDesignRegistDialog dlg(&doc, 1, {QStringLiteral("AB"), QStringLiteral("ABC")});
    EXPECT_FALSE(dlg.RenameButton()->isEnabled());

    struct Rename {
        QString to;
        const char* message; // nullptr: renamed
    } renames[] = {
        {QStringLiteral(""), "デザイン名を入力してください。"},
        {QStringLiteral("../out"), nullptr /* refused by the name check, below */},
        {QStringLiteral("abc"), "すでに同じ名前のデザインがあります。名前を入力し直してください。"},
        {QStringLiteral("New"), nullptr},
    };
    for (const Rename& r : renames) {
        CMessageBoxScript::Clear();
        dlg.SelectEntry(0);
        EXPECT_TRUE(dlg.RenameButton()->isEnabled());
        dlg.SetName(r.to);
        dlg.OnRename();
        if (r.to == QStringLiteral("../out")) {
            EXPECT_TRUE(LastText().startsWith(QStringLiteral("デザイン名が正しくありません。")));
            EXPECT_TRUE(QFile::exists(Path(QStringLiteral("AB"))));
        } else if (r.message) {
            EXPECT_EQ(LastText(), QString::fromUtf8(r.message));
            EXPECT_EQ(dlg.GetNames(), (QStringList{"AB", "ABC"}));
        }
    }
    EXPECT_EQ(dlg.GetNames(), (QStringList{"New", "ABC"}));
    EXPECT_TRUE(QFile::exists(Path(QStringLiteral("New"))));
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("AB"))));
    EXPECT_TRUE(QFile::exists(Path(QStringLiteral("ABC"))));

    // Deleting the last entry selects the one above; No deletes nothing.
    dlg.SelectEntry(1);
    CMessageBoxScript::Push(IDNO);
    dlg.OnDelete();
    EXPECT_TRUE(QFile::exists(Path(QStringLiteral("ABC"))));
    CMessageBoxScript::Push(IDYES);
    dlg.OnDelete();
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("ABC"))));
    EXPECT_TRUE(QFile::exists(Path(QStringLiteral("New"))));
    EXPECT_EQ(dlg.GetNames(), (QStringList{"New"}));
    EXPECT_EQ(dlg.GetSelection(), 0);
    EXPECT_EQ(dlg.GetName(), QStringLiteral("New"));
}

// Whatever is at the new name, a rename never replaces it, follows it or writes through it: a
// link (leading nowhere, to a file or to a folder), a named pipe, a folder or a file the list
// does not show refuses the rename as a failed move, and the design keeps its name and bytes.
TEST_F(DesignPanel, RenameGoesOnlyToANameWhereNothingIs)
{
    doc.m_bAsDefined = 1;
    MakeDesign(QStringLiteral("Old"));
    const QString old = Path(QStringLiteral("Old"));
    const FileNode design = LookAtNode(old);
    ASSERT_TRUE(S_ISREG(design.type));
    const QString to = Path(QStringLiteral("New"));
    const QString elsewhere = folders.Path(QStringLiteral("elsewhere"));
    QDir().mkpath(elsewhere);
    const QString nowhere = elsewhere + QStringLiteral("/nowhere.DSF");
    const QString theirs = elsewhere + QStringLiteral("/theirs.DSF");
    {
        QFile f(theirs);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("theirs");
    }

    struct Case {
        const char* what;
        std::function<bool()> make; // puts something at the new name; null: nothing
    } cases[] = {
        {"a link that leads nowhere", [&] { return MakeLink(nowhere, to); }},
        {"a relative link that leads nowhere",
         [&] { return MakeLink(QStringLiteral("gone.DSF"), to); }},
        {"a link to a file", [&] { return MakeLink(theirs, to); }},
        {"a link to a folder", [&] { return MakeLink(elsewhere, to); }},
        {"a link to itself", [&] { return MakeLink(QStringLiteral("New.DSF"), to); }},
        {"a named pipe", [&] { return MakeNamedPipe(to); }},
        {"a folder", [&] { return QDir().mkdir(to); }},
        {"a file the list does not show",
         [&] {
             QFile f(to);
             return f.open(QIODevice::WriteOnly) && f.write("unlisted") == 8;
         }},
        {"nothing", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.make) {
            ASSERT_TRUE(c.make());
        }
        const FileNode there = LookAtNode(to);
        CMessageBoxScript::Clear();
        CDesignRegistDialog dlg(&doc, 1, {QStringLiteral("Old")});
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        auto* list = dlg.findChild<QListWidget*>(QStringLiteral("names"));
        auto* edit = dlg.findChild<QLineEdit*>(QStringLiteral("name"));
        ASSERT_TRUE(list && edit);
        UserClick(list->viewport(), list->visualItemRect(list->item(0)).center());
        ASSERT_EQ(edit->text(), QStringLiteral("Old"));
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, QStringLiteral("New"));
        UserClick(dlg.RenameButton());

        if (!c.make) {
            EXPECT_TRUE(CMessageBoxScript::History().empty()) << LastText().toStdString();
            EXPECT_EQ(dlg.GetNames(), QStringList{QStringLiteral("New")});
            EXPECT_EQ(LookAtNode(to).bytes, design.bytes);
            EXPECT_EQ(LookAtNode(old), FileNode());
            continue;
        }
        EXPECT_EQ(LastText(), ResString(42183));
        EXPECT_EQ(dlg.GetNames(), QStringList{QStringLiteral("Old")});
        EXPECT_EQ(LookAtNode(old), design);
        EXPECT_EQ(LookAtNode(to), there);
        EXPECT_EQ(LookAtNode(nowhere), FileNode()) << "the design went through the link";
        EXPECT_EQ(LookAtNode(QFileInfo(to).absolutePath() + QStringLiteral("/gone.DSF")),
                  FileNode());
        EXPECT_EQ(LookAtNode(theirs).bytes, QByteArray("theirs"));
        EXPECT_EQ(QDir(elsewhere).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                  (QStringList{QStringLiteral("theirs.DSF")}));
        ASSERT_EQ(S_ISDIR(there.type) ? ::rmdir(QFile::encodeName(to).constData())
                                      : ::unlink(QFile::encodeName(to).constData()),
                  0);
    }
}

} // namespace
