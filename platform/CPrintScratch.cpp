#include "CPrintScratch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

const QString kRunFolderPrefix = QStringLiteral("カルセトニア３-");

qint64 OwnerOf(const QString& name, const QRegularExpression& pattern)
{
    const QRegularExpressionMatch match = pattern.match(name);
    if (!match.hasMatch())
        return 0;
    bool ok = false;
    const qint64 pid = match.captured(1).toLongLong(&ok);
    return ok && pid > 0 ? pid : 0;
}

// Removes a run folder's run files (a link of such a name is removed, never followed) and then
// the folder when nothing else is left in it; a folder not the user's own is left as it is.
bool RemoveRunFolder(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    const int dir = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir < 0)
        return false;
    struct stat info;
    if (::fstat(dir, &info) != 0 || info.st_uid != ::geteuid()) {
        ::close(dir);
        return false;
    }
    const int listed = ::dup(dir);
    DIR* entries = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (!entries) {
        if (listed >= 0)
            ::close(listed);
        ::close(dir);
        return false;
    }
    while (const dirent* entry = ::readdir(entries)) {
        const QByteArray file(entry->d_name);
        if (file == "." || file == "..")
            continue;
        if (!CPrintScratch::IsRunFileName(QFile::decodeName(file)))
            continue;
        struct stat kind;
        if (::fstatat(dir, entry->d_name, &kind, AT_SYMLINK_NOFOLLOW) == 0 &&
            !S_ISDIR(kind.st_mode))
            ::unlinkat(dir, entry->d_name, 0);
    }
    ::closedir(entries);
    ::close(dir);
    return ::rmdir(name.constData()) == 0;
}

} // namespace

QString CPrintScratch::PartialTemplate(const QString& target)
{
    const QFileInfo info(target);
    return info.absoluteDir().filePath(
        QStringLiteral(".%1.quorvi3-%2-XXXXXX.part").arg(info.fileName()).arg(qint64(::getpid())));
}

QString CPrintScratch::RunFolderTemplate()
{
    return QDir::temp().filePath(kRunFolderPrefix + QString::number(qint64(::getpid())) +
                                 QStringLiteral("-XXXXXX"));
}

QString CPrintScratch::QueueFileName()
{
    return QStringLiteral("job.pdf");
}

QString CPrintScratch::RunPdfName(int run)
{
    return QStringLiteral("run%1.pdf").arg(run);
}

QString CPrintScratch::RunPicturesName(int run)
{
    return QStringLiteral("run%1.pictures").arg(run);
}

QString CPrintScratch::BandPicturesName()
{
    return QStringLiteral("bands.pictures");
}

bool CPrintScratch::IsRunFileName(const QString& name)
{
    // A file replaced whole is written first into the name with six characters added.
    static const QRegularExpression pattern(
        QStringLiteral("^(job\\.pdf|run\\d{1,9}\\.(pdf|pictures)|bands\\.pictures)"
                       "(\\.[A-Za-z0-9]{6})?$"));
    return pattern.match(name).hasMatch();
}

bool CPrintScratch::IsProcessRunning(qint64 pid)
{
    if (pid <= 0 || pid != qint64(pid_t(pid)))
        return false;
    if (pid == ::getpid())
        return true;
    // Another user's process answers EPERM: it is running.
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

qint64 CPrintScratch::PartialOwner(const QString& fileName)
{
    static const QRegularExpression pattern(
        QStringLiteral("^\\..+\\.quorvi3-(\\d+)-[^/]{6}\\.part$"));
    return OwnerOf(fileName, pattern);
}

qint64 CPrintScratch::RunFolderOwner(const QString& folderName)
{
    static const QRegularExpression pattern(QStringLiteral("^") +
                                            QRegularExpression::escape(kRunFolderPrefix) +
                                            QStringLiteral("(\\d+)-[^/]{6}$"));
    return OwnerOf(folderName, pattern);
}

int CPrintScratch::RemoveStalePartials(const QString& folder)
{
    const QDir dir(folder);
    int removed = 0;
    const QStringList names =
        dir.entryList({QStringLiteral(".*.part")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        const qint64 owner = PartialOwner(name);
        if (owner == 0 || IsProcessRunning(owner))
            continue;
        const QFileInfo info(dir.filePath(name));
        if (info.isSymLink() || !info.isFile() || info.ownerId() != ::geteuid())
            continue;
        if (QFile::remove(info.filePath()))
            ++removed;
    }
    return removed;
}

int CPrintScratch::RemoveStaleRunFolders()
{
    const QDir temp = QDir::temp();
    int removed = 0;
    const QStringList names =
        temp.entryList({kRunFolderPrefix + QStringLiteral("*")}, QDir::Dirs | QDir::Hidden);
    for (const QString& name : names) {
        const qint64 owner = RunFolderOwner(name);
        if (owner == 0 || IsProcessRunning(owner))
            continue;
        if (RemoveRunFolder(temp.filePath(name)))
            ++removed;
    }
    return removed;
}
