// The scratch files of print jobs: the private file a PDF is written into beside its target
// (".NAME.PID-XXXXXX.part"), and the folder of a job's run files in the temporary folder
// ("カルセトニア３-PID-XXXXXX"). Both names carry the id of the process that made them, so that
// what a killed process left behind can be told from what a running one is still writing: a
// later print, and the next start, remove the scratch files whose process is gone and leave
// every other file alone.
#pragma once

#include <QString>

class CPrintScratch {
public:
    // The QTemporaryFile template of the private file for target, in target's folder.
    static QString PartialTemplate(const QString& target);
    // The QTemporaryDir template of a job's folder of run files, in the temporary folder.
    static QString RunFolderTemplate();

    // Removes the private files in folder whose process is gone; how many were removed.
    static int RemoveStalePartials(const QString& folder);
    // Removes the run folders in the temporary folder whose process is gone; how many.
    static int RemoveStaleRunFolders();

    // Whether a process of the id is running (or cannot be told apart from one that is).
    static bool IsProcessRunning(qint64 pid);
    // The process id a scratch file's name carries; 0 when the name is not of a scratch file.
    static qint64 PartialOwner(const QString& fileName);
    static qint64 RunFolderOwner(const QString& folderName);
};
