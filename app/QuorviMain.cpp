#include "QuorviMain.h"

#include "graphics/StorableClasses.h"

#include <QApplication>
#include <QMainWindow>

void InitApplicationNames()
{
    QCoreApplication::setOrganizationName(QStringLiteral("TOVAN SYSTEMS"));
    QCoreApplication::setApplicationName(QStringLiteral("カルセトニア３"));
    RegisterStorableClasses();
}

QMainWindow* CreateMainWindow()
{
    auto* frame = new QMainWindow;
    frame->setWindowTitle(QStringLiteral("カルセトニア３"));
    frame->resize(1024, 720);
    return frame;
}
