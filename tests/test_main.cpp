// Shared main of the test programs: a QApplication on the offscreen platform, so that fonts,
// images and widgets work without a screen, and the program's names for QSettings.
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("TOVAN SYSTEMS"));
    QCoreApplication::setApplicationName(QStringLiteral("カルセトニア３"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
