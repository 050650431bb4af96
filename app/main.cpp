#include "CQuorvi3App.h"
#include "QuorviMain.h"

#include <QApplication>

#include <cstring>

int main(int argc, char* argv[])
{
    // The print switches print without a window: no screen is needed for them.
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if ((!std::strcmp(a, "/p") || !std::strcmp(a, "/pt") || !std::strcmp(a, "--print") ||
             !std::strcmp(a, "--print-to")) &&
            qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    InitApplicationNames();
    CQuorvi3App quorvi;
    int result = 0;
    if (quorvi.InitInstance(QCoreApplication::arguments().mid(1)))
        result = app.exec();
    else
        result = quorvi.GetExitCode();
    quorvi.ExitInstance();
    return result;
}
