#include "QuorviMain.h"

#include <QMainWindow>
#include <gtest/gtest.h>
#include <memory>

TEST(MainWindow, StartsWithTheProgramsTitle)
{
    std::unique_ptr<QMainWindow> frame(CreateMainWindow());
    frame->show();
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("カルセトニア３"));
}
