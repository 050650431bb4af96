#include "QuorviMain.h"

#include <QApplication>
#include <QMainWindow>

void InitApplicationNames()
{
    QCoreApplication::setOrganizationName(QStringLiteral("TOVAN SYSTEMS"));
    QCoreApplication::setApplicationName(QStringLiteral("カルセトニア３"));
}

QMainWindow* CreateMainWindow()
{
    auto* frame = new QMainWindow;
    frame->setWindowTitle(QStringLiteral("カルセトニア３"));
    frame->resize(1024, 720);
    return frame;
}
