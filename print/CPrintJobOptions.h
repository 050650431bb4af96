// Puts a printer driver state into a QPrinter: page size, orientation, copies and, for a CUPS
// queue, the job options of the driver.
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
// The decimal number of the first three characters of a media code (0 when none).
int LeadingNumber(const std::string& text);
