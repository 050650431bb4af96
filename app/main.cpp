#include "CInstanceChannel.h"
#include "CQuorvi3App.h"
#include "QuorviMain.h"

#include <QApplication>
#include <QFileInfo>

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
    const QStringList args = QCoreApplication::arguments().mid(1);
    const CCommandLine line = CQuorvi3App::ParseCommandLine(args);
    // A document given to a later start goes to the window already running (the print switches
    // are printed here, as they come).
    if (!line.printSwitch && !line.openPath.isEmpty() &&
        CInstanceChannel::HandOver(QFileInfo(line.openPath).absoluteFilePath()))
        return 0;
    CQuorvi3App quorvi;
    CInstanceChannel channel;
    if (!line.printSwitch)
        channel.Listen([&quorvi](const QString& path) { return quorvi.TakeHandedFile(path); });
    int result = 0;
    if (quorvi.InitInstance(args))
        result = app.exec();
    else
        result = quorvi.GetExitCode();
    quorvi.ExitInstance();
    return result;
}
