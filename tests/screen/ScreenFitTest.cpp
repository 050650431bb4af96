// The rule that keeps every dialog on a screen of 1024 x 700: a dialog too large for it scrolls
// inside it, one placed off it is moved on, one that grows while shown is fitted again; every
// control stays in reach (LayoutCheck.h).
#include "LayoutCheck.h"

#include "platform/ScreenFit.h"

#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A dialog of rows of edit boxes above an OK button, laid out.
QDialog* RowsDialog(int rows)
{
    auto* d = new QDialog;
    auto* layout = new QVBoxLayout(d);
    for (int i = 0; i < rows; ++i)
        layout->addWidget(new QLineEdit(d));
    layout->addWidget(new QPushButton(QStringLiteral("OK"), d));
    return d;
}

// Until the window shows and the window system has framed and placed it (at once offscreen).
void WaitForWindowSystem(QWidget* w)
{
    EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
    QApplication::processEvents();
    QApplication::processEvents();
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        QTest::qWait(800);
}

} // namespace

// The program's own screen, on which every check of it is made (on a display of one's own, to
// look at what they check, the display's).
TEST(ScreenFit, TheScreenIs1024x700)
{
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        GTEST_SKIP() << "on the screens of the display";
    ASSERT_EQ(QGuiApplication::screens().size(), 1);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(screen, QRect(0, 0, 1024, 700)) << screen.width() << " x " << screen.height();
}

TEST(ScreenFit, DialogsEndInsideTheScreenWithEveryControlInReach)
{
    InstallScreenFit();
    EXPECT_EQ(ScreenFitInstalled(), 1);
    const struct {
        const char* name;
        std::function<QDialog*()> make;
        std::function<void(QDialog&)> shown; // what happens once it is shown
        bool scrolls;
    } cases[] = {
        {"small", [] { return RowsDialog(3); }, nullptr, false},
        {"taller than the screen", [] { return RowsDialog(40); }, nullptr, true},
        {"placed off the screen",
         [] {
             QDialog* d = RowsDialog(3);
             d->move(900, 620);
             return d;
         },
         nullptr, false},
        {"a fixed size placed by hand, larger than the screen",
         [] {
             auto* d = new QDialog;
             d->setFixedSize(1200, 900);
             auto* ok = new QPushButton(QStringLiteral("OK"), d);
             ok->setGeometry(1100, 860, 80, 24);
             return d;
         },
         nullptr, true},
        {"a message of a path longer than the screen is wide",
         [] {
             return new QMessageBox(
                 QMessageBox::Warning, QStringLiteral("カルセトニア３"),
                 QStringLiteral("File Path [ %1 ]").arg(QStringLiteral("/フォルダ").repeated(120)),
                 QMessageBox::Ok);
         },
         nullptr, false},
        {"grows while shown", [] { return RowsDialog(3); },
         [](QDialog& d) {
             for (int i = 0; i < 40; ++i)
                 d.layout()->addWidget(new QLineEdit(&d));
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QDialog> d(c.make());
        d->show();
        WaitForWindowSystem(d.get());
        if (c.shown) {
            c.shown(*d);
            WaitForWindowSystem(d.get());
        }
        const QStringList faults = layoutcheck::LayoutFaults(d.get(), QString::fromUtf8(c.name));
        EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
        EXPECT_EQ(d->findChild<QScrollArea*>() != nullptr, c.scrolls);
        auto* ok = d->findChild<QPushButton*>();
        ASSERT_NE(ok, nullptr);
        EXPECT_TRUE(ok->isVisible());
    }
}
