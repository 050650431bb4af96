#include "QuorviMain.h"

#include <QApplication>
#include <QMainWindow>
#include <memory>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    InitApplicationNames();
    std::unique_ptr<QMainWindow> frame(CreateMainWindow());
    frame->show();
    return app.exec();
}
