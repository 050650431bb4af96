// Spreadsheet (.xls) to comma-separated text: the first worksheet, one line per row, every
// cell as its text (numbers in the C locale), written as UTF-8 with a byte-order mark (the import
// converts it, telling which characters the records cannot keep), with CR LF line ends and
// quotes round cells holding a comma, a quote or a line break. The spreadsheet library reads
// the workbook in a child process, so that a damaged file can only fail the conversion.
#pragma once

#include <QString>

// Nonzero when dest was written; 0 (after telling the user) when source cannot be read or dest
// cannot be written.
int ConvertXlsToCsv(const QString& source, const QString& dest);
