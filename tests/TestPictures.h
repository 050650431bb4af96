// Pictures a test draws (and files it makes, such as a saved card or a printed PDF) for a
// developer to look at. They are written only when asked for: the environment variable
// QUORVI_SHOTS names the folder they go into (made when missing), e.g.
// QUORVI_SHOTS=$PWD/shots ctest -R Thumbnail. Without it nothing is written. A relative folder
// is taken from the folder the test program was started in (the shared main makes it absolute
// before the program moves into a private folder of its own).
#pragma once

#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>
#include <QWidget>

// The folder to keep things in, made when missing; empty when nothing is to be kept (then a test
// also skips the work of drawing what it would keep).
inline QString FolderToLookAt()
{
    const QString folder = qEnvironmentVariable("QUORVI_SHOTS");
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return {};
    return folder;
}

inline void KeepPictureToLookAt(const QImage& picture, const QString& name)
{
    if (const QString folder = FolderToLookAt(); !folder.isEmpty())
        picture.save(QDir(folder).filePath(name));
}

// A picture of widget as it shows now (taken only when it is to be kept).
inline void KeepPictureToLookAt(QWidget* widget, const QString& name)
{
    if (!FolderToLookAt().isEmpty())
        KeepPictureToLookAt(widget->grab().toImage(), name);
}

// A copy of file under name (an older copy is replaced).
inline void KeepFileToLookAt(const QString& file, const QString& name)
{
    if (const QString folder = FolderToLookAt(); !folder.isEmpty()) {
        const QString kept = QDir(folder).filePath(name);
        QFile::remove(kept);
        QFile::copy(file, kept);
    }
}
