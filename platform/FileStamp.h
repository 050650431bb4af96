// Which file stands at a path and what it holds, as the file system tells without reading it:
// the file itself (device and node), its size and its modification time to the nanosecond. A
// file written since, or another file put in its place, has another stamp. A stamp taken of an
// open file is the stamp of what is read from it; the stamp of a path follows its links.
#pragma once

#include <QString>

struct FileStamp {
    bool valid = false; // false: nothing was there (or it could not be looked at)
    unsigned long long device = 0, node = 0;
    long long size = 0, modifiedNs = 0;

    bool operator==(const FileStamp&) const = default;

    static FileStamp Of(int fd);
    static FileStamp OfPath(const QString& path);
};
