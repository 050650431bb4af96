// The crops of a translucent part's rendering that printers get: made once for every thread of a
// print job that renders the part alike, and made again once no print job keeps renderings.
#include "model/CTxOwnedList.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace {

// A printed crop of a given width, counting the times one is made.
std::function<std::unique_ptr<CTxPrintedPiece>()> Maker(int* made, int width = 4)
{
    return [made, width] {
        ++*made;
        auto piece = std::make_unique<CTxPrintedPiece>();
        piece->image = QImage(width, 2, QImage::Format_RGB32);
        return piece;
    };
}

} // namespace

TEST(PrintedCrops, ThreadsOfAPrintJobShareTheCropsOfARenderingAlike)
{
    const std::array<std::uint64_t, 2> rendering{1, 2}, other{1, 3};
    const QRect crop(0, 0, 4, 2);
    int made = 0;
    std::shared_ptr<const CTxPrintedPiece> first, second, otherCrop, otherRendering;
    {
        const CTxOwnedList::KeptRenderings job; // the job's own thread
        std::thread([&] {
            const CTxOwnedList::KeptRenderings worker;
            first = CTxOwnedList::SharedPrintedPiece(rendering, crop, 1, Maker(&made));
        }).join();
        std::thread([&] {
            const CTxOwnedList::KeptRenderings worker;
            second = CTxOwnedList::SharedPrintedPiece(rendering, crop, 1, Maker(&made));
            otherCrop =
                CTxOwnedList::SharedPrintedPiece(rendering, crop.translated(1, 0), 1, Maker(&made));
            otherRendering = CTxOwnedList::SharedPrintedPiece(other, crop, 1, Maker(&made));
        }).join();
        EXPECT_EQ(first, second);
        EXPECT_NE(otherCrop, first);
        EXPECT_NE(otherRendering, first);
        EXPECT_EQ(made, 3);
    }
    // No job keeps renderings: nothing is shared, and what the job made is let go.
    EXPECT_EQ(first.use_count(), 2); // first and second
    const auto alone = CTxOwnedList::SharedPrintedPiece(rendering, crop, 1, Maker(&made));
    const auto again = CTxOwnedList::SharedPrintedPiece(rendering, crop, 1, Maker(&made));
    EXPECT_NE(alone, first);
    EXPECT_NE(alone, again);
    EXPECT_EQ(made, 5);
    {
        const CTxOwnedList::KeptRenderings job;
        EXPECT_NE(CTxOwnedList::SharedPrintedPiece(rendering, crop, 1, Maker(&made)), first);
        EXPECT_EQ(made, 6);
    }
}
