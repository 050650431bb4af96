// How much a phone-book QR code holds, as the print's refusal tells it: the data cut so that the
// whole text is the size told prints and reads back whole, a character more is refused with the
// same size. The text goes on after the memo (the MECARD ending, the MEMORY fields), and the modes
// the code packs characters in follow the data, so the size is that of the cut data's text, not
// of a leading part of the text.
#include "QrTestSupport.h"

#include "carddata/CQrCodeDrawer.h"
#include "carddata/CTxFrameParts.h"
#include "model/PhoneBookQr.h"
#include "platform/Cp932.h"

#include <gtest/gtest.h>

using qrtest::AppControl;
using qrtest::Decode;
using qrtest::Page;

namespace {

std::string S(const char* utf8)
{
    return cp932::FromUtf8(utf8);
}

// The first n characters of the words repeated.
std::string Chars(const std::string& words, std::size_t n)
{
    std::string out;
    for (std::size_t i = 0, at = 0; i < n; ++i) {
        const std::size_t len = cp932::CharLength(words, at);
        out += words.substr(at, len);
        at = (at + len) % words.size();
    }
    return out;
}

struct Printed {
    bool refused = false;
    std::size_t holds = 0;
    std::string why;
    std::vector<qrtest::Decoded> codes;
};

// The phone-book frame of the strings printed on a page at 600 dpi.
Printed Print(const std::string (&strings)[7], int form)
{
    CTxFrameParts frame(DRect{-150, -150, 150, 150});
    frame.m_nGroup = 0;
    frame.m_nField = CTxFrameParts::kPhoneBookField;
    frame.m_nKind = CTxFrameParts::kQr;
    frame.m_barcode.m_nSymbology = CTxBarcodeParts::kQr;
    frame.m_barcode.m_qr.phoneBookForm = form;
    for (int i = 0; i < 7; ++i)
        frame.m_phoneBook.strings[i] = strings[i];
    Page paper(600, 340, 340, true);
    CTxEditSite site;
    Printed printed;
    try {
        frame.Draw(&paper.dc, &site);
    } catch (const CQrCodeDrawer::DataTooLong& e) {
        printed.refused = true;
        printed.holds = e.Fit().holds;
        printed.why = e.what();
    }
    printed.codes = Decode(paper.image);
    return printed;
}

} // namespace

TEST(PhoneBookQrFit, DataCutToTheToldSizePrintsAndACharacterMoreIsRefused)
{
    AppControl app;
    struct Case {
        const char* what;
        int form;
        int field; // the field that is too long: 6 the memo, 4 the e-mail address
        std::string words;
    };
    const Case cases[] = {
        {"kanji memo", QrSettings::kMecard, 6, S("これは長いメモの試験です。電話帳ＱＲコード。")},
        {"Latin memo", QrSettings::kMecard, 6, "Sales meeting at ten; call first. "},
        {"kana memo", QrSettings::kMecard, 6, S("でんわちょうのメモ、カタカナもまぜる")},
        {"half-width kana memo", QrSettings::kMecard, 6, S("ﾃﾞﾝﾜﾁｮｳﾉﾒﾓ ")},
        {"kanji memo, MEMORY form", QrSettings::kMemory, 6, S("営業部第一課、平日はおります。")},
        {"e-mail address without a memo", QrSettings::kMecard, 4, "taro.yamada;sales@example."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // 「?野家?」 as the card keeps it: characters Shift-JIS has not are question marks.
        std::string strings[7] = {S("?野家?"), "", "03-1234-5678", "", "", "", ""};
        const auto text = [&](std::size_t n) {
            strings[c.field] = Chars(c.words, n);
            return CTxFrameParts::PhoneBookText(strings, [&] {
                QrSettings s = DefaultQrSettings();
                s.phoneBookForm = c.form;
                return s;
            }());
        };

        // Far too long: refused, with how much the code holds.
        const std::size_t tooMany = 600;
        const std::size_t full = text(tooMany).size();
        const Printed refused = Print(strings, c.form);
        ASSERT_TRUE(refused.refused);
        const std::size_t holds = refused.holds;
        EXPECT_NE(refused.why.find("（" + std::to_string(full) + " バイト）"), std::string::npos)
            << refused.why;
        EXPECT_NE(refused.why.find("入るのは " + std::to_string(holds) + " バイトまでです。"),
                  std::string::npos)
            << refused.why;

        // The data cut so that the text is that size: printed, read back whole.
        std::size_t n = 0;
        while (text(n + 1).size() <= holds)
            ++n;
        const std::string fits = text(n);
        EXPECT_EQ(fits.size(), holds) << "the size told is one the data can be cut to";
        const Printed printed = Print(strings, c.form);
        EXPECT_FALSE(printed.refused) << printed.why;
        ASSERT_EQ(printed.codes.size(), 1u);
        EXPECT_EQ(printed.codes[0].data, fits);

        // A character more: refused, and the size told is the same.
        text(n + 1);
        const Printed more = Print(strings, c.form);
        EXPECT_TRUE(more.refused);
        EXPECT_EQ(more.holds, holds);
        EXPECT_TRUE(more.codes.empty());
    }
}
