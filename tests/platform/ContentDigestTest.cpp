// The digest that tells pictures and renderings apart: any byte changed, added or taken away
// anywhere (the four-word blocks and the bytes after them) gives another digest.
#include "platform/ContentDigest.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

TEST(ContentDigest, EveryByteCounts)
{
    for (const std::size_t size : {std::size_t(0), std::size_t(7), std::size_t(32), std::size_t(45),
                                   std::size_t(4096 + 13)}) {
        SCOPED_TRACE(size);
        std::vector<unsigned char> bytes(size);
        for (std::size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<unsigned char>(i * 7 + 3);
        const contentdigest::Digest base = contentdigest::Of(bytes.data(), size);
        EXPECT_EQ(contentdigest::Of(bytes.data(), size), base);
        std::set<contentdigest::Digest> seen{base};
        for (std::size_t i = 0; i < size; ++i)
            for (const unsigned char flip : {0x01, 0x80}) {
                bytes[i] ^= flip;
                EXPECT_TRUE(seen.insert(contentdigest::Of(bytes.data(), size)).second) << i;
                bytes[i] ^= flip;
            }
        // A zero byte more is another content; so is the same content after other bytes.
        bytes.push_back(0);
        EXPECT_NE(contentdigest::Of(bytes.data(), size + 1), base);
        EXPECT_NE(contentdigest::Of(bytes.data(), size, {1, 0}), base);
    }
}
