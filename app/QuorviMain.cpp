#include "QuorviMain.h"

#include "graphics/StorableClasses.h"

#include <QApplication>

void InitApplicationNames()
{
    QCoreApplication::setOrganizationName(QStringLiteral("TOVAN SYSTEMS"));
    QCoreApplication::setApplicationName(QStringLiteral("カルセトニア３"));
    RegisterStorableClasses();
}
