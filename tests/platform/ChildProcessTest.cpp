// Work in a forked child: its output comes back whole however large, and a child that fails,
// crashes, hangs or is abandoned ends as such while the test process carries on.
#include "platform/CChildProcess.h"

#include <QElapsedTimer>

#include <csignal>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace {

// Writes the byte count at arg as 'a'..'z' repeated, then exits with 0.
int WriteLetters(void* arg, int fd)
{
    const std::size_t count = *static_cast<std::size_t*>(arg);
    char block[1000];
    for (std::size_t i = 0; i < sizeof block; ++i)
        block[i] = char('a' + i % 26);
    for (std::size_t done = 0; done < count;) {
        const std::size_t n = count - done < sizeof block ? count - done : sizeof block;
        if (!CChildProcess::WriteAll(fd, block, n))
            return 1;
        done += n;
    }
    return 0;
}

int HalfThenCrash(void*, int fd)
{
    CChildProcess::WriteAll(fd, "abc", 3);
    raise(SIGSEGV);
    return 0;
}

int ExitThree(void*, int)
{
    return 3;
}

int Hang(void*, int fd)
{
    CChildProcess::WriteAll(fd, "x", 1);
    for (;;)
        pause();
}

TEST(ChildProcess, OutputComesBackWhole)
{
    // More than the pipe and the reader's buffer hold.
    std::size_t count = 1000003;
    CChildProcess child(20000);
    ASSERT_TRUE(child.Start(WriteLetters, &count));
    std::string got(count, '\0');
    ASSERT_TRUE(child.Read(got.data(), count));
    EXPECT_EQ(got[0], 'a');
    EXPECT_EQ(got[count - 1], char('a' + (count - 1) % 1000 % 26));
    EXPECT_TRUE(child.AtEnd());
    char more;
    EXPECT_FALSE(child.Read(&more, 1));
    EXPECT_TRUE(child.Succeeded());
}

TEST(ChildProcess, FailuresEndTheChildNotTheCaller)
{
    {
        CChildProcess child(20000);
        ASSERT_TRUE(child.Start(HalfThenCrash, nullptr));
        char buf[8];
        EXPECT_FALSE(child.Read(buf, sizeof buf)); // cut short
        EXPECT_EQ(child.Finish(), CChildProcess::Outcome::Crashed);
        EXPECT_FALSE(child.Succeeded());
    }
    {
        CChildProcess child(20000);
        ASSERT_TRUE(child.Start(ExitThree, nullptr));
        EXPECT_TRUE(child.AtEnd());
        int code = 0;
        EXPECT_EQ(child.Finish(&code), CChildProcess::Outcome::Exited);
        EXPECT_EQ(code, 3);
        EXPECT_FALSE(child.Succeeded());
    }
    {
        // Hanging: killed when its time is up (the child itself never ends).
        CChildProcess child(300);
        ASSERT_TRUE(child.Start(Hang, nullptr));
        char buf[2];
        EXPECT_FALSE(child.Read(buf, sizeof buf));
        EXPECT_EQ(child.Finish(), CChildProcess::Outcome::TimedOut);
    }
    {
        // Abandoned before its output ended: killed at once, not after its time limit (two
        // minutes, which no busy machine comes near).
        QElapsedTimer clock;
        clock.start();
        std::size_t count = 10000000;
        CChildProcess child(120000);
        ASSERT_TRUE(child.Start(WriteLetters, &count));
        char buf[10];
        ASSERT_TRUE(child.Read(buf, sizeof buf));
        EXPECT_EQ(child.Finish(), CChildProcess::Outcome::Killed);
        EXPECT_LT(clock.elapsed(), 60000);
    }
}

} // namespace
