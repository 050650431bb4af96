#include "CPrintJobOptions.h"

#include <QPageSize>
#include <QPrintEngine>
#include <QPrinter>

namespace {
// The print engine property through which Qt's CUPS engine takes job options.
const auto kCupsOptions = QPrintEngine::PrintEnginePropertyKey(0xfe00);
} // namespace

bool ApplyDriverState(QPrinter& printer, CPrinterDriver& driver, const QString& device,
                      const CPrinterDriverState& state)
{
    int width = state.width, length = state.length;
    if (state.paperCode != 256 &&
        !driver.GetPaperDimensions(device, state.paperCode, width, length))
        width = length = 0;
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

int LeadingNumber(const std::string& text)
{
    int value = 0;
    for (std::size_t i = 0; i < text.size() && i < 3; ++i) {
        if (text[i] < '0' || text[i] > '9')
            break;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}
