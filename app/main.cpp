#include "CQuorvi3App.h"
#include "QuorviMain.h"

#include <QApplication>

int main(int argc, char* argv[])
{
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
