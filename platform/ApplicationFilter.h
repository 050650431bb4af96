// Event filters that watch every object of the running application, one of a kind.
#pragma once

#include <QCoreApplication>
#include <QPointer>

// The Filter installed on the application (null while there is none).
template <class Filter>
QPointer<Filter>& ApplicationFilter()
{
    static QPointer<Filter> installed;
    return installed;
}

// Installs a Filter (a QObject taking its parent) on the running application unless one is
// there already.
template <class Filter>
void InstallApplicationFilter()
{
    QPointer<Filter>& installed = ApplicationFilter<Filter>();
    QCoreApplication* app = QCoreApplication::instance();
    if (!installed && app) {
        installed = new Filter(app);
        app->installEventFilter(installed);
    }
}
