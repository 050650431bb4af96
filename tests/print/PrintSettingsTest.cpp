// The stored print settings: offsets and header and footer margins beyond any sheet make the
// block damaged instead of reaching the print layout's sums.
#include "CPrintSettings.h"

#include "graphics/CArchive.h"
#include "graphics/CArchiveException.h"

#include <QByteArray>
#include <climits>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Every case sends one changed object through a round trip: Write stores it into a byte array and
// Read loads it into a fresh object. The setters and Write have to let an out-of-range value
// through, because the throw is expected from Read alone.
TEST(PrintSettings, OffsetsAndMarginsBeyondAnySheetAreDamage)
{
    using Change = std::function<void(CPrintSettings&)>;
    const struct {
        const char* what;
        Change change;
        // True where Read must give back an equal object, false where it must throw. The limit
        // itself is still readable: an offset of 1000000 passes and 1000001 does not.
        bool readable;
    } cases[] = {
        {"as made", [](CPrintSettings&) {}, true},
        {"offsets of 100 m",
         [](CPrintSettings& s) { s.SetPrintOffsetX(1000000).SetPrintOffsetY(-1000000); }, true},
        {"offset x beyond", [](CPrintSettings& s) { s.SetPrintOffsetX(-2090170495); }, false},
        {"offset y beyond", [](CPrintSettings& s) { s.SetPrintOffsetY(1000001); }, false},
        {"header margin beyond", [](CPrintSettings& s) { s.SetHeaderMargin(INT_MAX); }, false},
        {"footer margin beyond", [](CPrintSettings& s) { s.SetFooterMargin(INT_MIN); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CPrintSettings written;
        written.SetHeader("header");
        c.change(written);
        QByteArray bytes;
        {
            // The storing archive is closed and destroyed first, so the reader below is built over
            // the finished block and its final size.
            CArchive ar(&bytes, CArchive::store);
            written.Write(ar, 0);
            ar.Close();
        }
        CPrintSettings read;
        CArchive ar(bytes.constData(), std::size_t(bytes.size()));
        if (c.readable) {
            EXPECT_NO_THROW(read.Read(ar, 0x3000, nullptr));
            EXPECT_EQ(read, written);
        } else {
            EXPECT_THROW(read.Read(ar, 0x3000, nullptr), CArchiveException);
        }
    }
}

} // namespace
