// Joining PDF files: the pages of several files, in order, into one file, their streams copied
// as they are (nothing decoded or compressed again). The print workers' files become the job's
// file this way.
#pragma once

#include <QString>
#include <QStringList>

// Writes the pages of every file of parts, in order, into target, which is replaced whole or not
// at all (a failure leaves it as it was). The document information (title, creator) is the first
// file's. False with the reason in error when a file cannot be read or the target written.
bool JoinPdfFiles(const QStringList& parts, const QString& target, QString* error = nullptr);
