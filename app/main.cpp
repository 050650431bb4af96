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
    // A document given to a later start goes to the window already running, or to the one
    // another start is opening (the print switches are printed here, as they come).
    CInstanceChannel channel;
    if (!line.printSwitch && !line.openPath.isEmpty() &&
        channel.HandOverOrLead(QFileInfo(line.openPath).absoluteFilePath()))
        return 0;
    CQuorvi3App quorvi;
    const auto take = [&quorvi](const QString& path) { return quorvi.TakeHandedFile(path); };
    // A start with a document listens at once, so that later starts wait for its window. One
    // without shows the start chooser first (for as long as the user likes): it listens once it
    // has its window, and later starts meanwhile open windows of their own.
    if (!line.printSwitch && !line.openPath.isEmpty())
        channel.Listen(take);
    int result = 0;
    if (quorvi.InitInstance(args)) {
        // Files handed over while this program started are taken now.
        channel.Listen(take);
        channel.SetStarted();
        result = app.exec();
    } else {
        result = quorvi.GetExitCode();
    }
    quorvi.ExitInstance();
    return result;
}
