// Puts a printer driver state into a QPrinter: page size, orientation, copies and, for a CUPS
// queue, the job options of the driver; hands a finished PDF to a QPrinter's queue.
#pragma once

#include "CPrinterDriver.h"

#include <string>

class QPrinter;

bool ApplyDriverState(QPrinter& printer, CPrinterDriver& driver, const QString& device,
                      const CPrinterDriverState& state);
// The options a QPrinter hands to its CUPS job (name, value, ...).
QStringList PrinterJobOptions(QPrinter& printer);
// Sets them; a printer that writes a file takes none.
void SetPrinterJobOptions(QPrinter& printer, const QStringList& options);
// Hands a PDF to the CUPS queue of a printer as one job titled title, with the options the
// printer gives the jobs it prints itself: its page size, copies and collation, sides,
// orientation and the job options set on it. False, with CUPS's reason in why, when the queue
// does not take the job.
bool PrintPdfOnQueue(QPrinter& printer, const QString& file, const QString& title,
                     QString* why = nullptr);
// The decimal number of the first three characters of a media code (0 when none).
int LeadingNumber(const std::string& text);
