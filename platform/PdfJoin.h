// Joining PDF files: the pages of several files, in order, into one file, their streams copied
// as they are (nothing decoded or compressed again). The print workers' files become the job's
// file this way, each taken in as soon as it is complete; a file of one thread's print job is
// written again this way when it has printed pictures to put in.
#pragma once

#include <QString>

#include <memory>

class CPrintedPictures;

class CPdfJoiner {
public:
    CPdfJoiner();
    ~CPdfJoiner();
    CPdfJoiner(const CPdfJoiner&) = delete;
    CPdfJoiner& operator=(const CPdfJoiner&) = delete;

    // Takes in the pages of a file after those added before; the file is read again when the
    // joined file is written, and must stay until then. The document information (title,
    // creator) is the first file's. False with the reason in error when it cannot be read.
    bool Add(const QString& part, QString* error = nullptr);
    // The same for a file printed with printed pictures (CPrintedPictures): each stand-in of
    // pictures becomes its picture. pictures is read while the joined file is written, and
    // must stay until then.
    bool Add(const QString& part, CPrintedPictures* pictures, QString* error = nullptr);
    // Rewrites a file printed with printed pictures so that the shapes its pages draw once (a
    // code's cells) are part of the pages' content, as Add would put them, leaving less for Add
    // to do: a job's threads do this for their own files while the joiner takes in others.
    // False with the reason in error when it cannot be read or written.
    static bool PutShapesDrawnOnce(const QString& part, CPrintedPictures* pictures,
                                   QString* error = nullptr);
    // Writes the pages taken in into target, which is replaced whole or not at all (a failure
    // leaves it as it was). False with the reason in error.
    bool Write(const QString& target, QString* error = nullptr);

private:
    struct Data;
    std::unique_ptr<Data> d;
};
