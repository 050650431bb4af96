// Pictures a test draws for a developer to look at. They are written only when asked for: the
// environment variable QUORVI_TEST_PICTURES names the folder they go into (made when missing),
// e.g. QUORVI_TEST_PICTURES=$PWD/pictures ctest -R Thumbnail. Without it nothing is written.
#pragma once

#include <QDir>
#include <QImage>
#include <QString>

inline void KeepPictureToLookAt(const QImage& picture, const QString& name)
{
    const QString folder = qEnvironmentVariable("QUORVI_TEST_PICTURES");
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return;
    picture.save(QDir(folder).filePath(name));
}
