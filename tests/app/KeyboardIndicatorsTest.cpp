// The status bar's keyboard lock indicators: shown with the locks that are on, following the
// keyboard, and left out where the platform does not report the locks.
#include "FrameTestSupport.h"

#include "app/CKeyboardIndicators.h"

#include <QLabel>
#include <QStatusBar>

// Puts a fake reader in place of the real keyboard and checks what the frame's status bar then
// holds; the last test calls the real reader. The fake is set through a static call, before the
// test first asks for the frame.
class KeyboardIndicators : public FrameFixture {
protected:
    // The first test's reader refers to a local of its body, so it must not stay installed
    // afterwards.
    void TearDown() override { CKeyboardIndicators::SetReaderForTest(nullptr); }
};

TEST_F(KeyboardIndicators, ShowTheLocksThatAreOnAndFollowTheKeyboard)
{
    KeyboardLocks locks;
    locks.known = true;
    locks.caps = true;
    // Captured by reference, so later changes to locks show at the next Refresh().
    CKeyboardIndicators::SetReaderForTest([&locks] { return locks; });
    QStatusBar* bar = Frame().statusBar();
    auto* indicators = bar->findChild<CKeyboardIndicators*>();
    ASSERT_NE(indicators, nullptr);
    auto texts = [indicators] {
        QStringList t;
        for (int i = 0; i < 4; ++i)
            t << indicators->Indicator(i)->text();
        return t;
    };
    // The slots run kana, caps, num, scroll; a lock that is off leaves its slot's text empty.
    EXPECT_EQ(texts(), (QStringList{QString(), QStringLiteral("CAP"), QString(), QString()}));
    locks.caps = false;
    locks.num = locks.scroll = locks.kana = true;
    indicators->Refresh();
    EXPECT_EQ(texts(),
              (QStringList{QStringLiteral("カナ"), QString(), QStringLiteral("NUM"),
                           QStringLiteral("SCRL")}));
}

TEST_F(KeyboardIndicators, AreLeftOutWhereThePlatformDoesNotReportTheLocks)
{
    CKeyboardIndicators::SetReaderForTest([] { return KeyboardLocks{}; });
    EXPECT_EQ(Frame().statusBar()->findChild<CKeyboardIndicators*>(), nullptr);
}

TEST(KeyboardLocksReader, ReadsTheXKeyboardWhenThereIsOne)
{
    const KeyboardLocks locks = ReadKeyboardLocks();
    // With a display the lock states depend on the machine, so they are only logged.
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        EXPECT_FALSE(locks.known);
    else
        SUCCEED() << "caps " << locks.caps << " num " << locks.num;
}
