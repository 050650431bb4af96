// The window of a copy of the program that a clipboard test runs in a probe's process on an X
// server of its own (OwnXServer.h): freshly started on one label, its message boxes answered
// with Escape and kept in the message history, and the user's Ctrl+key on its canvas. The
// probes and the test that runs them share marker files named by the environment: "copied"
// (the clipboard's owner has it) and "pasted" (the pasting probe is done, whatever happened).
#pragma once

#include "FrameTestSupport.h"
#include "OwnXServer.h"
#include "SheetTestSupport.h"
#include "WindowInput.h"

#include "graphics/StorableClasses.h"
#include "model/CTxImageParts.h"
#include "platform/MessageBox.h"
#include "print/CPrintSettings.h"
#include "res/CommandIds.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <functional>

// The marker file a variable names, made when this goes (so that a probe waiting for it does not
// wait in vain when the test that makes it fails).
struct TellOnExit {
    QString file;
    explicit TellOnExit(const char* variable) : file(qEnvironmentVariable(variable)) { }
    ~TellOnExit()
    {
        QFile f(file);
        (void)f.open(QIODevice::WriteOnly);
    }
};

class ClipboardCopyProbe : public FrameFixture {
protected:
    void SetUp() override
    {
        if (!ownx::InProbe() || qEnvironmentVariableIsEmpty("QUORVI_X_PASTED"))
            GTEST_SKIP() << "runs under its own X server";
        FrameFixture::SetUp();
        RegisterStorableClasses(); // as the program does when it starts
        sheettest::SetFixedPaper(Doc(), 1000, 1000, {sheettest::Block(1, 1, 1000, 1000)});
        Doc().SetPrintSettings(CPrintSettings(Doc().GetPrintSettings()).SetUseCardData(0));
        ASSERT_TRUE(ShowFrame(1024, 700));
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        CMessageBoxScript::Clear();
        m_boxes.callOnTimeout([] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                QTest::keyClick(box, Qt::Key_Escape);
        });
        m_boxes.start(100);
    }
    void TearDown() override { m_boxes.stop(); }

    CTxPage* Page() { return View().GetCurrentPage(); }
    // What the boxes shown said about the clipboard or a paste (the image panel a pasted
    // picture brings up asks for its catalogue's disc as well).
    static QString Said()
    {
        QString said;
        for (const CMessageBoxScript::Shown& shown : CMessageBoxScript::History())
            if (shown.text.contains(QStringLiteral("ｸﾘｯﾌﾟﾎﾞｰﾄﾞ")) ||
                shown.text.contains(QStringLiteral("ｵﾌﾞｼﾞｪｸﾄ")) ||
                shown.text.contains(QStringLiteral("貼り付け")) ||
                shown.text.contains(QStringLiteral("大きすぎ")))
                said += shown.text + QLatin1Char('\n');
        return said;
    }
    // The user's Ctrl+key on the canvas of the window, which takes the keyboard first (the other
    // copy's window may have it).
    void Press(Qt::Key key)
    {
        if (QApplication::activeWindow() != &Frame()) {
            Frame().activateWindow();
            windowinput::WaitFor([this] { return QApplication::activeWindow() == &Frame(); },
                                 ownx::kStepMs);
        }
        Frame().UpdateCommandUI(); // as the frame's update timer does
        View().setFocus();
        QTest::keyClick(&View(), key, Qt::ControlModifier);
    }
    // Ctrl+key until done() holds or a box said something about the clipboard: again while a
    // box of the image panel took it (the panel asks for its catalogue's disc a while after it
    // is shown).
    bool PressUntil(Qt::Key key, const std::function<bool()>& done)
    {
        QElapsedTimer pressed;
        return windowinput::WaitFor(
            [&] {
                if (done() || !Said().isEmpty())
                    return true;
                if (!QApplication::activeModalWidget() &&
                    (!pressed.isValid() || pressed.hasExpired(3000))) {
                    Press(key);
                    pressed.start();
                }
                return false;
            },
            ownx::kStepMs);
    }
    // Ctrl+V once the window offers to paste what offered() sees, until a part is pasted.
    void PasteWhen(const std::function<bool()>& offered)
    {
        ASSERT_TRUE(windowinput::WaitFor(
            [&] { return Frame().QueryCommand(ID_EDIT_PASTE).m_bEnabled && offered(); },
            ownx::kStepMs));
        ASSERT_TRUE(PressUntil(Qt::Key_V, [this] { return Page()->GetPartsCount() > 0; }));
    }
    CTxImageParts* OnlyPicture()
    {
        if (Page()->GetPartsCount() != 1)
            return nullptr;
        return dynamic_cast<CTxImageParts*>(Page()->GetPartsList().front());
    }
    QTimer m_boxes;
};
