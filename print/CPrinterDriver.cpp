/*
 * Holds the parts of the driver interface that do not depend on a back end: opening a maker's
 * queue, the shared default driver, fallbacks for drivers without options, and lookups in choice
 * lists.
 */
#include "CPrinterDriver.h"

#include "CCupsPrinterDriver.h"

namespace {
std::shared_ptr<CPrinterDriver>& DefaultSlot()
{
    static std::shared_ptr<CPrinterDriver> driver;
    return driver;
}
} // namespace

bool CPrinterDriver::OpenMakersQueue(const QString& device, const QString& maker,
                                     const CPrinterDriverState* given, CPrinterDriverState& state)
{
    if (device.isEmpty() || !GetMake(device).startsWith(maker, Qt::CaseInsensitive))
        return false;
    // Works on a copy, so state is untouched on failure and on success receives whatever Validate
    // corrected.
    CPrinterDriverState s;
    if (given)
        s = *given;
    else if (!GetDefaults(device, s))
        return false;
    if (!Validate(device, s))
        return false;
    state = s;
    return true;
}

std::shared_ptr<CPrinterDriver> CPrinterDriver::Default()
{
    auto& slot = DefaultSlot();
    // Created on first use, and again after SetDefault() was given null.
    if (!slot)
        slot = std::make_shared<CCupsPrinterDriver>();
    return slot;
}

void CPrinterDriver::SetDefault(std::shared_ptr<CPrinterDriver> driver)
{
    DefaultSlot() = std::move(driver);
}

bool CPrinterDriver::GetOptions(const QString&, const CPrinterDriverState&, CDriverOptionList& out)
{
    out.clear();
    return false;
}

// Refuses every choice, to match GetOptions() above, which lists none.
bool CPrinterDriver::SetOption(const QString&, CPrinterDriverState&, const QString&, const QString&)
{
    return false;
}

// With duplicate codes the first entry in the queue's order wins.
QString DriverChoiceName(const CDriverChoiceList& list, int code)
{
    for (const auto& c : list)
        if (c.code == code)
            return c.name;
    return {};
}

int DriverChoiceCode(const CDriverChoiceList& list, const QString& name, int fallback)
{
    for (const auto& c : list)
        if (c.name == name)
            return c.code;
    return fallback;
}

bool DriverChoiceListed(const CDriverChoiceList& list, int code)
{
    for (const auto& c : list)
        if (c.code == code)
            return true;
    return false;
}
