/*
 * Carries print settings from a driver state into a QPrinter, and from a QPrinter into a CUPS job.
 * ApplyDriverState sets the page and copies and stores the driver's job options in the print
 * engine; PrintPdfOnQueue later reads them back from there and sends them with the file. The
 * options travel as one flat list in which names and values alternate.
 */
#include "CPrintJobOptions.h"

#include <QFile>
#include <QPageSize>
#include <QPrintEngine>
#include <QPrinter>

#include <cups/cups.h>
#include <utility>
#include <vector>

namespace {
// The print engine property through which Qt's CUPS engine takes job options.
const auto kCupsOptions = QPrintEngine::PrintEnginePropertyKey(0xfe00);
} // namespace

bool ApplyDriverState(QPrinter& printer, CPrinterDriver& driver, const QString& device,
                      const CPrinterDriverState& state)
{
    int width = state.width, length = state.length;
    // Code 256 uses the width and length of the state itself; other codes are looked up in the
    // driver. When the lookup fails both become 0, and the printer keeps the page size it has.
    if (state.paperCode != 256 &&
        !driver.GetPaperDimensions(device, state.paperCode, width, length))
        width = length = 0;
    // The sizes are tenths of a millimetre: 2100 by 2970 becomes 210 by 297 mm.
    if (width > 0 && length > 0)
        printer.setPageSize(QPageSize(QSizeF(width / 10.0, length / 10.0), QPageSize::Millimeter,
                                      QString(), QPageSize::ExactMatch));
    printer.setPageOrientation(state.orientation == 2 ? QPageLayout::Landscape
                                                      : QPageLayout::Portrait);
    printer.setCopyCount(std::max(1, state.copies));
    if (state.borderless)
        printer.setFullPage(true);
    SetPrinterJobOptions(printer, driver.JobOptions(device, state));
    return true;
}

QStringList PrinterJobOptions(QPrinter& printer)
{
    if (!printer.printEngine())
        return {};
    return printer.printEngine()->property(kCupsOptions).toStringList();
}

void SetPrinterJobOptions(QPrinter& printer, const QStringList& options)
{
    if (printer.outputFormat() == QPrinter::NativeFormat && printer.printEngine())
        printer.printEngine()->setProperty(kCupsOptions, options);
}

bool PrintPdfOnQueue(QPrinter& printer, const QString& file, const QString& title, QString* why)
{
    // As the printer's own engine sends them: the page size, copies, sides, orientation, then the
    // job options in their order.
    const QPageLayout layout = printer.pageLayout();
    const bool landscape = layout.orientation() == QPageLayout::Landscape;
    std::vector<std::pair<QByteArray, QByteArray>> options;
    options.emplace_back("media", layout.pageSize().key().toUtf8());
    if (printer.copyCount() > 1) {
        options.emplace_back("copies", QByteArray::number(printer.copyCount()));
        if (printer.collateCopies())
            options.emplace_back("Collate", "True");
    }
    switch (printer.duplex()) {
    case QPrinter::DuplexNone: options.emplace_back("sides", "one-sided"); break;
    case QPrinter::DuplexAuto:
        // Automatic duplex picks the edge from the orientation, so it depends on the page layout
        // being set already.
        options.emplace_back("sides", landscape ? "two-sided-short-edge" : "two-sided-long-edge");
        break;
    case QPrinter::DuplexLongSide: options.emplace_back("sides", "two-sided-long-edge"); break;
    case QPrinter::DuplexShortSide: options.emplace_back("sides", "two-sided-short-edge"); break;
    }
    if (landscape)
        options.emplace_back("landscape", "");
    const QStringList jobOptions = PrinterJobOptions(printer);
    // Names stand at even places, each followed by its value. The bound i + 1 leaves out a last
    // name without a value: of five entries, two pairs are sent.
    for (qsizetype i = 0; i + 1 < jobOptions.size(); i += 2)
        options.emplace_back(jobOptions[i].toUtf8(), jobOptions[i + 1].toUtf8());
    // The CUPS entries only point into the byte arrays of options, so they are made after the last
    // addition, and options must stay unchanged until the call returns. Iterating by reference
    // matters too, as pointers into copies would dangle.
    std::vector<cups_option_t> list;
    for (auto& [name, value] : options)
        list.push_back({name.data(), value.data()});

    // The queue's name without the instance.
    const QByteArray queue = printer.printerName().section(QLatin1Char('/'), 0, 0).toUtf8();
    const int job = cupsPrintFile(queue.constData(), QFile::encodeName(file).constData(),
                                  title.toUtf8().constData(), int(list.size()), list.data());
    // CUPS answers the job number, or 0 when it failed.
    if (job > 0)
        return true;
    // The reason is fetched at once, before another CUPS call can replace it; on success why stays
    // untouched.
    if (why)
        *why = QString::fromUtf8(cupsLastErrorString());
    return false;
}

int LeadingNumber(const std::string& text)
{
    int value = 0;
    // Reading stops at the first character that is no digit, and after three at the latest, so the
    // result stays within 0 to 999: "12ab" gives 12, "1234" gives 123.
    for (std::size_t i = 0; i < text.size() && i < 3; ++i) {
        if (text[i] < '0' || text[i] > '9')
            break;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}
