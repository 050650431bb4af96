// The place a newly written file takes: a path, followed through its links, that a file written
// beside it replaces whole, and only where a regular file (or nothing) was found.
//
// A named pipe, a device, a socket, a folder, a link that leads nowhere or in a circle is never
// replaced and never written through, whatever the links in front of it: a save refuses it. A
// link to a regular file (at any depth) leads to that file, which is replaced beside its link;
// the links stay. Nothing at the path is opened; only its folder is, once, and every later step
// works in that folder, so a folder swapped for another on the way is not followed either.
//
// The final step puts the new file in place only over what was found: over nothing, without
// replacing what appeared since (a file of someone else's is taken as found, a pipe or device
// refuses the step); over a regular file by exchanging the two and checking what came out,
// which goes back in place when it is not a regular file. On a file system that cannot
// exchange, the target is looked at once more just before the rename.
//
// A new file that must replace nothing at all (a copy kept beside another file) is made in the
// folder the same way and put under the first of its names that nothing has.
//
// The new file is named ".<target's name>.quorvi3-XXXXXX.tmp" (six letters or digits; a very
// long name of the target is cut short to fit) and locked (flock) from the moment it is made
// until it has taken its place or is removed. A save cut short (the program killed, the power
// gone) leaves it behind unlocked: the next save of the same target removes such files, and never
// one whose lock is held, which a save still running writes. Only names that carry the program's
// mark are taken for leftovers: a file of the user's or of another program that merely looks
// like one (".card.3zk.backup", ".card.3zk.Ab12Cd", as saves of earlier versions named theirs)
// stays.
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

#include <sys/types.h>

class CWriteTarget {
public:
    CWriteTarget() = default;
    ~CWriteTarget();
    CWriteTarget(const CWriteTarget&) = delete;
    CWriteTarget& operator=(const CWriteTarget&) = delete;

    // Finds the place of path: 0 when a new file may take it (nothing is there, or a regular
    // file, directly or behind links); else EISDIR for a folder, kErrNotRegularFile
    // (platform/RegularFile.h) for anything else that is not a regular file, or the error
    // number of the look (ENOENT: the folder is missing).
    int Resolve(const QString& path);
    // The same, without keeping anything: why path cannot be saved over, 0 when it can.
    static int Check(const QString& path);

    // After Resolve: the file that is replaced (path, or where its links lead) and its folder.
    const QString& FinalPath() const { return m_strFinal; }
    QString Folder() const;

    // A new private file beside the target, open for writing: its descriptor and its name in
    // the folder, or -1 with the error number. It has the target's permission bits when the
    // target exists, else those of a new file.
    int CreateTemporary(QString* name, int* error);
    // Puts the file named name (in the target's folder) in the target's place: 0, or the
    // failure (kErrNotRegularFile when what is there now is not a regular file); the target is
    // then as it was and the named file is still there.
    int Replace(const QString& name);
    // Removes a file of the target's folder (a temporary file that is not wanted).
    void Remove(const QString& name);
    // Removes what saves of the target (or copies beside the name OpenFolder was given) left
    // unfinished in the folder: regular files of this user named as CreateTemporary names them,
    // whose lock nobody holds. Nothing else is touched: no other name, no link, no file that a
    // running save still writes. The number removed.
    int RemoveLeftovers();
    // Makes the replacement durable: 0, or EIO when the folder could not be synced.
    int SyncFolder();

    // For a new file that takes a name of its own beside path and replaces nothing: opens
    // path's folder (path's own name is neither followed nor looked at) for CreateTemporary,
    // FreeName and PutUnderFreeName. 0, or the error number.
    int OpenFolder(const QString& path);
    // Names in that folder, one for each n from 0 on, until an empty one.
    using NameAt = std::function<QString(int n)>;
    // The first n from `from` on whose name nothing at all has in the folder (no file, no link,
    // whether it leads anywhere or not, no named pipe, no folder); -1 when every one is taken.
    int FreeName(const NameAt& nameAt, int from = 0) const;
    // Gives the file named name in the folder the first free name from n on, replacing nothing:
    // a name taken meanwhile passes to the next. 0 and the n taken, EEXIST when every name is
    // taken, or the failure; the file then keeps its name.
    int PutUnderFreeName(const QString& name, const NameAt& nameAt, int* n);

    // Gives the file at from (a link there is moved itself) the name to, only where nothing at
    // all is at to: no file, no link (whether it leads anywhere or nowhere), no named pipe, no
    // folder. Nothing at to is replaced, followed or written through. 0, EEXIST when something
    // is there, or the failure; from is then as it was.
    static int Rename(const QString& from, const QString& to);

private:
    // Looks at the target's name in the opened folder (no link followed): 0 and the state, or
    // why it cannot be replaced.
    int LookAtName();
    void Close();
    // Ends the lock of the new file once it is in place or gone.
    void ReleaseTemporary();

    QString m_strFinal;
    QByteArray m_name; // of the target in its folder
    int m_nDirFd = -1;
    // Holds the lock of the new file while it has its temporary name (a descriptor of its own,
    // so that closing the written file does not end it); -1 when none is held.
    int m_nLockFd = -1;
    QByteArray m_tempName;
    bool m_bExists = false;
    mode_t m_mode = 0;
};
