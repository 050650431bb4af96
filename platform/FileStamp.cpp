#include "FileStamp.h"

#include <QFile>

#include <sys/stat.h>

namespace {

FileStamp FromStat(const struct stat& st)
{
    FileStamp stamp;
    stamp.valid = true;
    stamp.device = st.st_dev;
    stamp.node = st.st_ino;
    stamp.size = st.st_size;
    stamp.modifiedNs = st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
    return stamp;
}

} // namespace

FileStamp FileStamp::Of(int fd)
{
    struct stat st { };
    return fd >= 0 && ::fstat(fd, &st) == 0 ? FromStat(st) : FileStamp();
}

FileStamp FileStamp::OfPath(const QString& path)
{
    struct stat st { };
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return FileStamp();
    return FromStat(st);
}
