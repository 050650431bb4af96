// Pastes of text: the multi-line text boxes of the panels and the canvas paste what the program
// took from the clipboard after its last change, whatever the program that owns the clipboard
// does afterwards; a clipboard that offers nothing pastes nothing. On an X server of their own,
// the text of another program is read when it is pasted, and owners that answered once and went
// end no paste.
#include "FrameTestSupport.h"
#include "OwnXServer.h"
#include "WindowInput.h"

#include "carddata/CTxFrameParts.h"
#include "platform/ClipboardCopy.h"
#include "platform/Cp932.h"
#include "platform/MessageBox.h"
#include "platform/ProgramFolder.h"
#include "sheets/CViewText.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTest>

#include <functional>

namespace {

class TextPaste : public FrameFixture {
protected:
    void SetUp() override
    {
        FrameFixture::SetUp();
        InstallTextPasteGuard(); // as the program does when it starts
        ASSERT_TRUE(ShowFrame(1024, 700));
    }
    // The multi-line text box of a side panel, shown and with the focus.
    QPlainTextEdit* PanelTextBox(UINT panel, const char* name = nullptr)
    {
        Frame().OnCommand(panel);
        ProcessEvents();
        CSidePanelView* view = Frame().GetPanelView();
        if (!view)
            return nullptr;
        QPlainTextEdit* box = name ? view->findChild<QPlainTextEdit*>(QLatin1String(name))
                                   : view->findChild<QPlainTextEdit*>();
        if (box) {
            view->ensureWidgetVisible(box);
            box->setFocus();
            box->clear();
        }
        return box;
    }
    // What another program copied, taken by the program (the frame's update does it), after
    // which that program answers no more: its data offers nothing from then on.
    static void CopiedThenGone(const QString& text)
    {
        auto* mime = new QMimeData;
        mime->setText(text);
        QGuiApplication::clipboard()->setMimeData(mime);
        ClipboardCopy();
        mime->clear();
    }
};

} // namespace

TEST_F(TextPaste, TextBoxesPasteTheTextTakenOnceOrNothing)
{
    const struct {
        const char* what;
        UINT panel;
        const char* name;
    } boxes[] = {{"text panel", ID_PANEL_TEXT, nullptr},
                 {"stamp panel", ID_PANEL_STAMP, "stampText"}};
    for (const auto& b : boxes) {
        SCOPED_TRACE(b.what);
        QPlainTextEdit* box = PanelTextBox(b.panel, b.name);
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(box->hasFocus());
        // A clipboard whose owner went away before anything was taken: nothing is inserted.
        QGuiApplication::clipboard()->setMimeData(new QMimeData);
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(box->toPlainText(), QString());
        // The text taken before the owner went away is inserted.
        CopiedThenGone(QStringLiteral("山田"));
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(box->toPlainText(), QStringLiteral("山田"));
        // A later copy replaces the one taken.
        CopiedThenGone(QStringLiteral("太郎"));
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(box->toPlainText(), QStringLiteral("山田太郎"));
    }
}

TEST_F(TextPaste, TheContextMenuPastesTheCopy)
{
    QPlainTextEdit* box = PanelTextBox(ID_PANEL_TEXT);
    ASSERT_NE(box, nullptr);
    CopiedThenGone(QStringLiteral("営業部"));
    // A right click in the box.
    QWidget* area = box->viewport();
    const QPoint at = area->rect().center();
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, area->mapToGlobal(at));
    QApplication::sendEvent(area, &menuEvent);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QAction* paste = nullptr;
    for (QAction* a : menu->actions())
        if (a->objectName() == QLatin1String("edit-paste"))
            paste = a;
    ASSERT_NE(paste, nullptr);
    ASSERT_TRUE(paste->isEnabled());
    paste->trigger();
    menu->close();
    EXPECT_EQ(box->toPlainText(), QStringLiteral("営業部"));
}

TEST_F(TextPaste, TheCanvasPastesTheCopyOrNothing)
{
    CTxPage* page = View().GetCurrentPage();
    ASSERT_NE(page, nullptr);
    View().setFocus();
    // Nothing offered: the paste command is off and Ctrl+V changes nothing.
    QGuiApplication::clipboard()->setMimeData(new QMimeData);
    Frame().UpdateCommandUI();
    EXPECT_FALSE(Frame().QueryCommand(ID_EDIT_PASTE).m_bEnabled);
    QTest::keyClick(&View(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(page->GetPartsCount(), 0);
    // Taken, then gone: the text becomes a text frame all the same.
    CopiedThenGone(QStringLiteral("見出し"));
    Frame().UpdateCommandUI();
    QTest::keyClick(&View(), Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(page->GetPartsCount(), 1);
    auto* frame = dynamic_cast<CTxFrameParts*>(page->GetPartsList().front());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->ShownText(), cp932::FromQString(QStringLiteral("見出し")));
    EXPECT_TRUE(CMessageBoxScript::History().empty());
}

// ---- On an X server ------------------------------------------------------------------------------

// Runs in a second process of this program on an X server of its own (started by
// TextOfOtherProgramsIsPastedAndOwnersThatAnsweredOnceEndNoPaste below); skipped anywhere
// else.
class XClipboardProbe : public TextPaste {
protected:
    void SetUp() override
    {
        if (!ownx::InProbe())
            GTEST_SKIP() << "runs under its own X server";
        TextPaste::SetUp();
    }
    // xclip owns the clipboard (or the X selection) with the text and answers one request, then
    // ends. Answers once it has ended: somebody else asked for the text (as another program
    // might), and a paste then finds no owner.
    static bool OfferOnce(const QString& text, QClipboard::Mode mode)
    {
        QProcess xclip;
        xclip.start(QStringLiteral("xclip"),
                    {QStringLiteral("-quiet"), QStringLiteral("-loops"), QStringLiteral("1"),
                     QStringLiteral("-selection"),
                     mode == QClipboard::Selection ? QStringLiteral("primary")
                                                   : QStringLiteral("clipboard")});
        if (!xclip.waitForStarted(60000))
            return false;
        xclip.write(text.toUtf8());
        xclip.closeWriteChannel();
        QClipboard* clipboard = QGuiApplication::clipboard();
        windowinput::WaitFor([&] {
            const QMimeData* data = clipboard->mimeData(mode);
            return (data && !data->formats().isEmpty()) || xclip.state() == QProcess::NotRunning;
        });
        (void)clipboard->text(mode);
        return windowinput::WaitFor([&] { return xclip.state() == QProcess::NotRunning; });
    }
    // The middle button clicked in the middle of the box (which pastes the X selection).
    void MiddleClick(QPlainTextEdit* box)
    {
        QWidget* area = box->viewport();
        const QPoint at = area->mapTo(&Frame(), area->rect().center());
        for (auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(
                type, QPointF(at), QPointF(at), QPointF(Frame().mapToGlobal(at)), Qt::MiddleButton,
                type == QEvent::MouseButtonPress ? Qt::MiddleButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(Frame().windowHandle(), &e);
        }
    }
};

// Whether a box holds nothing or the text: an owner that has gone may leave either, but the
// program goes on.
static bool EmptyOr(const QString& got, const QString& text)
{
    return got.isEmpty() || got == text;
}

TEST_F(XClipboardProbe, PastesFromOwnersThatAnsweredOnce)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    // The text panel's box.
    QPlainTextEdit* box = PanelTextBox(ID_PANEL_TEXT);
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(OfferOnce(QStringLiteral("貼り付け"), QClipboard::Clipboard));
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(EmptyOr(box->toPlainText(), QStringLiteral("貼り付け")))
        << box->toPlainText().toStdString();
    // The middle button, pasting the X selection.
    box->clear();
    ASSERT_TRUE(OfferOnce(QStringLiteral("選択"), QClipboard::Selection));
    MiddleClick(box);
    EXPECT_TRUE(EmptyOr(box->toPlainText(), QStringLiteral("選択")))
        << box->toPlainText().toStdString();
    // A one-line box, where Qt pastes itself.
    QLineEdit* line = Frame().GetPanelView()->findChild<QLineEdit*>();
    ASSERT_NE(line, nullptr);
    line->setFocus();
    line->clear();
    ASSERT_TRUE(OfferOnce(QStringLiteral("12"), QClipboard::Clipboard));
    QTest::keyClick(line, Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(EmptyOr(line->text(), QStringLiteral("12"))) << line->text().toStdString();
    // The canvas.
    CTxPage* page = View().GetCurrentPage();
    ASSERT_NE(page, nullptr);
    View().setFocus();
    ASSERT_TRUE(OfferOnce(QStringLiteral("見出し"), QClipboard::Clipboard));
    QTest::keyClick(&View(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_LE(page->GetPartsCount(), 1);
}

// The text of an owner that is still there: read when it is pasted, into a text box (with the
// keys, and from the X selection with the middle button) and onto the canvas.
TEST_F(XClipboardProbe, PastesTheTextOfAnOwnerStillThere)
{
    const auto offer = [](QProcess& xclip, const QString& text, const char* selection) {
        xclip.start(
            QStringLiteral("xclip"),
            {QStringLiteral("-quiet"), QStringLiteral("-selection"), QLatin1String(selection)});
        if (!xclip.waitForStarted(60000))
            return false;
        xclip.write(text.toUtf8());
        xclip.closeWriteChannel();
        return true;
    };
    QPlainTextEdit* box = PanelTextBox(ID_PANEL_TEXT);
    ASSERT_NE(box, nullptr);
    QProcess clipboard, selection;
    ASSERT_TRUE(offer(clipboard, QStringLiteral("山田"), "clipboard"));
    ASSERT_TRUE(
        windowinput::WaitFor([] { return ClipboardCopy()->Offers(QStringLiteral("text/plain")); }));
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(box->toPlainText(), QStringLiteral("山田"));

    ASSERT_TRUE(offer(selection, QStringLiteral("太郎"), "primary"));
    ASSERT_TRUE(windowinput::WaitFor([] {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Selection);
        return data && !data->formats().isEmpty();
    }));
    MiddleClick(box);
    EXPECT_EQ(box->toPlainText(), QStringLiteral("山田太郎"));

    CTxPage* page = View().GetCurrentPage();
    ASSERT_NE(page, nullptr);
    View().setFocus();
    Frame().UpdateCommandUI(); // as the frame's update timer does
    QTest::keyClick(&View(), Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(page->GetPartsCount(), 1);
    auto* frame = dynamic_cast<CTxFrameParts*>(page->GetPartsList().front());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->ShownText(), cp932::FromQString(QStringLiteral("山田")));
    for (QProcess* xclip : {&clipboard, &selection}) {
        xclip->kill();
        xclip->waitForFinished(5000);
    }
}

TEST(XClipboardPaste, TextOfOtherProgramsIsPastedAndOwnersThatAnsweredOnceEndNoPaste)
{
    if (ownx::InProbe())
        GTEST_SKIP() << "this is the probe's process";
    const ownx::ProbeRun run =
        ownx::RunProbe(QStringLiteral("XClipboardProbe.*"), {}, ownx::kProbesMs);
    if (!run.skipped.isEmpty())
        GTEST_SKIP() << run.skipped.toStdString();
    ownx::ExpectPassed(run, 2);
}
