// The scratch files of print jobs: the private file a PDF is written into beside its target
// (".NAME.quorvi3-PID-XXXXXX.part"), and the folder of a job's run files in the temporary folder
// ("カルセトニア３-PID-XXXXXX"). Both names carry the program's mark, so that they are told from
// files of the user or of other programs that look alike, and the id of the process that made
// them, so that what a killed process left behind can be told from what a running one is still
// writing: a later print, and the next start, remove the scratch files whose process is gone and
// leave every other file alone. A run folder holds only the run files named here; what else is
// found in one (put there by someone else) stays, and so does the folder.
#pragma once

#include <QString>

class CPrintScratch {
public:
    // The QTemporaryFile template of the private file for target, in target's folder.
    static QString PartialTemplate(const QString& target);
    // The QTemporaryDir template of a job's folder of run files, in the temporary folder.
    static QString RunFolderTemplate();

    // The run files a job writes into its run folder: the file for a print queue, the PDF file
    // and the printed pictures of each run of pages, the printed pictures of a job's bands.
    static QString QueueFileName();
    static QString RunPdfName(int run);
    static QString RunPicturesName(int run);
    static QString BandPicturesName();
    // Whether name is one of those, or the temporary file written beside one to replace it.
    static bool IsRunFileName(const QString& name);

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
