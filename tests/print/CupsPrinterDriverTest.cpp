#include "print/CCupsPrinterDriver.h"

#include <gtest/gtest.h>

namespace {

// Reads the machine's queues through CUPS; only where a CUPS server answers with queues.
TEST(CupsPrinterDriver, QueueDefaultsGiveJobOptions)
{
    const QStringList queues = CCupsPrinterDriver::QueueNames();
    if (queues.isEmpty())
        GTEST_SKIP() << "no CUPS server or no print queue on this machine";
    CCupsPrinterDriver driver;
    int read = 0;
    for (const QString& queue : queues) {
        CPrinterDriverState state;
        if (!driver.GetDefaults(queue, state))
            continue;
        ++read;
        EXPECT_TRUE(driver.Validate(queue, state)) << queue.toStdString();
        CDriverChoiceList sizes;
        ASSERT_TRUE(driver.GetChoices(queue, DriverList::PaperSize, sizes));
        const QStringList options = driver.JobOptions(queue, state);
        EXPECT_EQ(options.size() % 2, 0);
        if (!sizes.empty()) {
            EXPECT_TRUE(options.contains(QStringLiteral("PageSize"))) << queue.toStdString();
        }
    }
    if (!read)
        GTEST_SKIP() << "no CUPS queue with readable options";
}

TEST(CupsPrinterDriver, UnknownQueueIsRefused)
{
    CCupsPrinterDriver driver;
    CPrinterDriverState state;
    const QString name = QStringLiteral("no-such-queue-for-tests");
    EXPECT_TRUE(driver.GetMake(name).isEmpty());
    EXPECT_FALSE(driver.GetDefaults(name, state));
    EXPECT_FALSE(driver.Validate(name, state));
}

} // namespace
