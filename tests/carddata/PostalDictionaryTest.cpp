// The postal-code dictionary and address completion: code and address searches over the index,
// the retries, the uniqueness rule, the two settings, damaged index files.
#include "TestFolders.h"
#include "carddata/AddressNumbers.h"
#include "carddata/CAddressCompleter.h"
#include "carddata/CPostalDictionary.h"
#include "platform/Cp932.h"
#include "quorvi_paths.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zlib.h>

namespace {

// The dictionary and completer take CP932 text, while the literals here are UTF-8, so inputs pass
// through this and results come back through U() before they are compared.
std::string S(const char* utf8)
{
    return cp932::FromUtf8(utf8);
}
std::string U(const std::string& cp932Text)
{
    return cp932::ToUtf8(cp932Text);
}

const QString kFixtureDir = QStringLiteral(QUORVI_TEST_DATA "/postal");

// SetUp opens the small fixture index anew for each test, and a fatal failure there keeps the test
// body from running on a closed dictionary.
class PostalDictionaryTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(m_dict.Open(kFixtureDir), 1); }
    // All four strings are read and written in place. The completer is new on each call, but the
    // search block belongs to m_dict, so whatever one call leaves in it is there when the next
    // begins.
    int Complete(std::string& postal, std::string& address, std::string& company, std::string& text)
    {
        CAddressCompleter c(&m_dict, &m_dict.Block());
        return c.Complete(postal, address, company, text);
    }
    // Declared before m_dict, so it is built first and destroyed last: the dictionary lives wholly
    // within its lifetime.
    ScopedTestFolders m_folders;
    CPostalDictionary m_dict;
};

// Texts are UTF-8 and converted in the loop. The "After" fields give what the strings must hold
// once Complete returns; where result is 0 they repeat the input, because a failed completion must
// change nothing.
struct CompletionCase {
    const char* what;
    const char* postal;
    const char* address;
    int result;
    const char* postalAfter;
    const char* addressAfter;
    const char* companyAfter;
};

TEST_F(PostalDictionaryTest, CompletesFromCodeOrAddress)
{
    // Two cases depend on limits. The code key holds 15 bytes, so "1--0--0--0--0--0--5" is cut to
    // "1--0--0--0--0--", which keeps only five of its seven digits and finds nothing. An address
    // search drops one character per retry and retries twice, so the added ＸＹ is worn off, but ＸＹＺ
    // would need a third retry.
    const CompletionCase cases[] = {
        {"code with dash", "100-0005", "", 1, "100-0005", "東京都千代田区丸の内", ""},
        {"code without dash", "1000005", "", 1, "100-0005", "東京都千代田区丸の内", ""},
        {"code in full-width digits", "１００－０００５", "", 1, "100-0005", "東京都千代田区丸の内",
         ""},
        {"code of a city without towns", "100-0000", "x", 1, "100-0000", "東京都千代田区", ""},
        {"code over two cities", "190-0100", "", 0, "190-0100", "", ""},
        {"code of two towns", "260-0822", "", 0, "260-0822", "", ""},
        {"code of a five-digit town", "100-6390", "", 1, "100-6390",
         "東京都千代田区丸の内丸の内ビルディング", ""},
        {"business code", "100-8798", "", 1, "100-8798", "東京都千代田区霞が関１丁目３－２",
         "ポスト商事株式会社"},
        {"business code inside a building's range", "100-6301", "", 1, "100-6301",
         "東京都千代田区丸の内２丁目４－１丸の内ビルディング３Ｆ", "ビル商事株式会社"},
        {"unknown code", "999-9999", "", 0, "999-9999", "", ""},
        {"code of letters", "abc-defg", "", 0, "abc-defg", "", ""},
        {"many dashes cut at the key size", "1--0--0--0--0--0--5", "", 0, "1--0--0--0--0--0--5", "",
         ""},
        {"empty code searches nothing", "", "東京都千代田区丸の内", 0, "", "東京都千代田区丸の内",
         ""},
        {"short code and empty address", "100", "", 0, "100", "", ""},
        {"address with kanji block number", "100", "東京都千代田区丸の内二丁目七番二号", 1,
         "100-0005", "東京都千代田区丸の内", ""},
        {"address with ASCII block number", "1", "東京都千代田区丸の内2-7-2", 1, "100-0005",
         "東京都千代田区丸の内", ""},
        {"address from the city", "100-000", "千代田区霞が関３丁目", 1, "100-0013",
         "東京都千代田区霞が関", ""},
        {"address with spaces and a line break", "1", "東京都　千代田区\r\n丸の内", 1, "100-0005",
         "東京都千代田区丸の内", ""},
        {"kanji numerals in a town", "1", "北海道札幌市中央区大通西十一丁目", 1, "060-0042",
         "北海道札幌市中央区大通西", ""},
        {"address after two retries", "1", "東京都千代田区丸の内ＸＹ", 1, "100-0005",
         "東京都千代田区丸の内", ""},
        {"address after three failures", "1", "東京都千代田区丸の内ＸＹＺ", 0, "1",
         "東京都千代田区丸の内ＸＹＺ", ""},
        {"address of a city only matches its towns", "1", "東京都千代田区丸", 0, "1",
         "東京都千代田区丸", ""},
        {"address of a five-digit town has no whole code", "1",
         "東京都千代田区丸の内丸の内ビルディング", 0, "1", "東京都千代田区丸の内丸の内ビルディング",
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Company and text start empty for each case, while the dictionary and its block are
        // shared, so a result left over from the case before would show up here.
        std::string postal = S(c.postal), address = S(c.address), company, text;
        EXPECT_EQ(Complete(postal, address, company, text), c.result);
        EXPECT_EQ(U(postal), c.postalAfter);
        // The condition groups as (address given or result 1). When neither holds, the address
        // started empty and must still be empty.
        EXPECT_EQ(U(address), c.address[0] || c.result ? c.addressAfter : "");
        EXPECT_EQ(U(company), c.companyAfter);
    }
}

TEST_F(PostalDictionaryTest, SettingsDropPrefectureAndBusinessName)
{
    // The company starts with an old name, to tell "left alone" from "cleared": a town match must
    // not touch it.
    std::string postal = "1000005", address, company = S("旧社名"), text;
    CProfile::WriteProfileInt(QStringLiteral("Config"), QStringLiteral("ZipDicCheck"), 0);
    ASSERT_EQ(Complete(postal, address, company, text), 1);
    EXPECT_EQ(U(address), "千代田区丸の内");
    EXPECT_EQ(U(company), "旧社名");

    // The prefecture setting goes back on first, so that from here only the business-name setting
    // differs between the calls.
    CProfile::WriteProfileInt(QStringLiteral("Config"), QStringLiteral("ZipDicCheck"), 1);
    CProfile::WriteProfileInt(QStringLiteral("Config"), QStringLiteral("AddrHojinCheck"), 0);
    postal = "100-8798";
    ASSERT_EQ(Complete(postal, address, company, text), 1);
    EXPECT_EQ(U(address), "東京都千代田区霞が関１丁目３－２");
    EXPECT_EQ(postal, "100-8798");
    EXPECT_EQ(U(company), "旧社名");
    EXPECT_EQ(text, "");

    // Postal and address are passed on as the previous call left them. The code is still 100-8798,
    // so the same business is found and only the setting explains the new company and text.
    CProfile::WriteProfileInt(QStringLiteral("Config"), QStringLiteral("AddrHojinCheck"), 1);
    ASSERT_EQ(Complete(postal, address, company, text), 1);
    EXPECT_EQ(U(company), "ポスト商事株式会社");
    EXPECT_EQ(U(text), "総務部");
}

TEST_F(PostalDictionaryTest, AddressSearchRetriesTwiceAndReportsTheMatchedKey)
{
    PostalDictBlock& block = m_dict.Block();
    std::string matched;
    // The answer is 0 both for a match and for no match; whether a town was found shows in the
    // matched key and the block. Here the third try, with ＸＹ removed, finds it.
    EXPECT_EQ(SearchAddressText(m_dict, block, S("東京都千代田区丸の内ＸＹ"), &matched), 0);
    EXPECT_EQ(U(matched), "東京都千代田区丸の内");
    EXPECT_EQ(block.towns.size(), 1u);

    // Emptied so that the key of the first search cannot be mistaken for a result of the next one.
    matched.clear();
    EXPECT_EQ(SearchAddressText(m_dict, block, S("東京都千代田区丸の内ＸＹＺ"), &matched), 0);
    EXPECT_TRUE(block.prefectures.empty());
    // The block keeps the last key tried: the full text, then without Ｚ, then without ＹＺ, which
    // still ends in Ｘ.
    EXPECT_EQ(U(block.AddressKey()), "東京都千代田区丸の内Ｘ");
    EXPECT_EQ(matched, "");

    // A prefecture alone finds many towns: no retry, no match.
    EXPECT_EQ(SearchAddressText(m_dict, block, S("東京都"), &matched), 0);
    EXPECT_EQ(block.prefectures.size(), 1u);
    EXPECT_GT(block.towns.size(), 1u);
    EXPECT_EQ(matched, "");
}

TEST(PostalDictBlockTest, KeysAreCutToTheirFieldsWithoutSplittingACharacter)
{
    PostalDictBlock block;
    // The single byte in front makes the character boundaries odd: 1 + 60 x 2 = 121 bytes, of
    // which 1 + 49 x 2 = 99 fit exactly.
    std::string longAddress = "a";
    for (int i = 0; i < 60; ++i)
        longAddress += S("東");
    block.SetAddressKey(longAddress);
    EXPECT_EQ(block.addressLength, 99); // "a" and 49 whole characters
    EXPECT_EQ(block.AddressKey(), longAddress.substr(0, 99));
    block.SetAddressKey(longAddress.substr(1));
    EXPECT_EQ(block.addressLength, 98); // byte 99 would split a character
    // The key before was a byte longer and had the second half of a character at this place, so
    // the terminator must be written anew for each key.
    EXPECT_EQ(block.address[98], '\0');

    // The text is 19 bytes long; its first 15 end with the 8.
    block.SetCodeKey("1-2-3-4-5-6-7-8-9-0");
    EXPECT_EQ(block.codeLength, 15);
    EXPECT_EQ(block.CodeKey(), "1-2-3-4-5-6-7-8");
}

TEST(PostalDictionaryClosedTest, SearchesOfAClosedDictionaryFail)
{
    ScopedTestFolders folders;
    CPostalDictionary dict;
    QTemporaryDir empty;
    EXPECT_EQ(dict.Open(empty.path()), 0);
    EXPECT_EQ(dict.IsOpen(), 0);
    EXPECT_EQ(CPostalDictionary::Current(), nullptr);
    // The same code completes in an open dictionary, so the closed state alone accounts for the
    // failures below.
    dict.Block().SetCodeKey("1000005");
    EXPECT_EQ(dict.Search(dict.Block()), CPostalDictionary::kNotOpen);
    std::string postal = "1000005", address, company, text;
    CAddressCompleter c(&dict, &dict.Block());
    EXPECT_EQ(c.Complete(postal, address, company, text), 0);
    EXPECT_EQ(postal, "1000005");
}

// Damaged index files are refused whole.
class DamagedIndexTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QFile f(kFixtureDir + QStringLiteral("/ZIPCODE.IDX"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        m_good = f.readAll();
        // The header takes 16 bytes and the body follows it; the helpers below index past the
        // header without checking.
        ASSERT_GT(m_good.size(), 16);
    }
    // Writes bytes as the index of a fresh folder and opens it.
    int OpenWith(const QByteArray& bytes)
    {
        // Each call overwrites the same file. Truncating matters because a shorter case would
        // otherwise keep the tail of a longer one.
        QFile f(m_dir.filePath(QStringLiteral("ZIPCODE.IDX")));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        // Closed before the dictionary opens the file, so that no bytes are still waiting in the
        // write buffer.
        f.close();
        CPostalDictionary dict;
        return dict.Open(m_dir.path());
    }
    // The fixture with one body byte changed and its checksum made right again, so that only
    // the structure checks can refuse it.
    QByteArray WithBodyU32(int bodyOffset, quint32 value) const
    {
        // The value goes in as four little-endian bytes, at an offset counted from the start of
        // the body.
        QByteArray b = m_good;
        for (int i = 0; i < 4; ++i)
            b[16 + bodyOffset + i] = char((value >> (8 * i)) & 0xFF);
        // The checksum covers the body only, so it can be stored in header bytes 12 to 15 without
        // changing itself.
        const quint32 crc = quint32(
            crc32(0L, reinterpret_cast<const Bytef*>(b.constData() + 16), uInt(b.size() - 16)));
        for (int i = 0; i < 4; ++i)
            b[12 + i] = char((crc >> (8 * i)) & 0xFF);
        return b;
    }
    QTemporaryDir m_dir;
    QByteArray m_good;
};

TEST_F(DamagedIndexTest, RefusesEveryDamage)
{
    // The untouched bytes must open first; otherwise the refusals below would prove nothing about
    // the damage.
    ASSERT_EQ(OpenWith(m_good), 1);
    QByteArray flipped = m_good;
    flipped[flipped.size() - 3] = char(flipped[flipped.size() - 3] ^ 0x40);
    QByteArray version = m_good;
    version[4] = 2;
    QByteArray magic = m_good;
    magic[0] = 'X';
    // Byte 11 is the top byte of the body size, which becomes at least 0x7F000000.
    QByteArray hugeBody = m_good;
    hugeBody[11] = char(0x7F);
    // Reads the i-th little-endian count at the start of the body. The quint8 cast keeps bytes
    // from 0x80 up from being sign-extended into the higher bits.
    auto count = [&](int i) {
        quint32 v = 0;
        for (int k = 0; k < 4; ++k)
            v |= quint32(quint8(m_good[16 + 4 * i + k])) << (8 * k);
        return v;
    };
    const quint32 prefCount = count(0), cityCount = count(1), townCount = count(2),
                  businessCount = count(3);
    // A header alone that says the body is empty (whose checksum is 0), plain or packed.
    auto emptyBody = [&](char flags) {
        QByteArray b = m_good.left(16);
        b[6] = flags;
        b[7] = 0;
        for (int i = 8; i < 16; ++i)
            b[i] = 0;
        return b;
    };
    // The records begin 20 bytes into the body, and one byte precedes the name offset in a
    // prefecture's record.
    const int firstPrefNameOffset = 20 + 1;
    // The order table follows all the records, of 6, 11, 11 and 26 bytes each. With 1 prefecture,
    // 2 cities, 3 towns and 1 business it would start at 20 + 6 + 22 + 33 + 26 = 107.
    const int orderTable =
        int(20 + 6 * prefCount + 11 * cityCount + 11 * townCount + 26 * businessCount);
    // The WithBodyU32 cases carry a correct checksum. Offset 8 is the town count: 0x40000000
    // records of 11 bytes make 0x2C0000000, more than 32 bits hold. A town index equal to
    // townCount is one past the last.
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"empty file", QByteArray()},
        {"header only", m_good.left(16)},
        {"an empty body", emptyBody(0)},
        {"an empty packed body", emptyBody(1)},
        {"cut short", m_good.left(m_good.size() - 1)},
        {"one byte more", m_good + 'x'},
        {"a flipped body byte", flipped},
        {"another version", version},
        {"another kind of file", magic},
        {"a body size beyond the limit", hugeBody},
        {"a name outside the text pool", WithBodyU32(firstPrefNameOffset, 0xFFFFFFF0u)},
        {"counts that do not add up", WithBodyU32(0, prefCount + 1)},
        {"a count that overflows", WithBodyU32(8, 0x40000000u)},
        {"a town outside the table", WithBodyU32(orderTable, townCount)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(OpenWith(c.bytes), 0);
    }
}

TEST_F(DamagedIndexTest, CompressedIndexTruncatedIsRefused)
{
    QFile f(QStringLiteral(QUORVI_DATA_DIR "/ZIPCODE.IDX"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray real = f.readAll();
    // The header survives whole in the first half, so the refusal has to come from the body that
    // ends early.
    EXPECT_EQ(OpenWith(real.left(real.size() / 2)), 0);
}

// The shipped index of the whole master.
TEST(PostalMasterTest, ShippedIndexCompletesRealAddresses)
{
    ScopedTestFolders folders;
    CPostalDictionary dict;
    ASSERT_EQ(dict.Open(QStringLiteral(QUORVI_DATA_DIR)), 1);
    // A successful Open makes this dictionary the current one; after a failed Open there is none.
    EXPECT_EQ(CPostalDictionary::Current(), &dict);
    CAddressCompleter c(&dict, &dict.Block());
    std::string postal = "100-0005", address, company, text;
    ASSERT_EQ(c.Complete(postal, address, company, text), 1);
    EXPECT_EQ(U(address), "東京都千代田区丸の内");
    EXPECT_EQ(postal, "100-0005");

    // "1" is too short for a code, so the search goes by the address. The completed address is the
    // dictionary's own text, which is why the block number is gone afterwards.
    postal = "1";
    address = S("大阪府大阪市北区梅田三丁目1番1号");
    ASSERT_EQ(c.Complete(postal, address, company, text), 1);
    EXPECT_EQ(postal, "530-0001");
    EXPECT_EQ(U(address), "大阪府大阪市北区梅田");
}

struct NumberCase {
    const char* in;
    const char* out;
};

TEST(AddressNumbersTest, KanjiNumeralsNextToAddressWords)
{
    // Tens are worked out as numbers: 二十三 gives 23, 二十 gives 20, 十五 gives 15 and a bare 十 gives
    // 10. Numerals within place names stay, even before 番, as in 麻布十番 and 三番町.
    const NumberCase cases[] = {
        {"東京都千代田区丸の内二丁目七番二号", "東京都千代田区丸の内２丁目７番２号"},
        {"港区麻布十番一丁目", "港区麻布十番１丁目"},
        {"千代田区三番町", "千代田区三番町"},
        {"新宿区四谷", "新宿区四谷"},
        {"一の橋", "１の橋"},
        {"二十三番地", "２３番地"},
        {"二十番地", "２０番地"},
        {"十五丁目", "１５丁目"},
        {"十丁目", "１０丁目"},
        {"abc五丁目", "abc５丁目"},
    };
    for (const auto& c : cases) {
        std::string text = S(c.in);
        NormalizeAddressNumbers(text);
        EXPECT_EQ(U(text), c.out) << c.in;
    }
}

TEST(AddressNumbersTest, FirstDigitIsFoundByCharacters)
{
    // The result is a byte offset, not a character count: three two-byte characters stand before
    // the digit. Only full-width digits count, so the ASCII ones below give -1.
    EXPECT_EQ(FindFirstDigit(S("丸の内２丁目")), 6);
    EXPECT_EQ(FindFirstDigit(S("a丸２")), 3); // a single byte in front shifts nothing
    EXPECT_EQ(FindFirstDigit(S("丸の内2-7")), -1);
    // "モO" is 0x83 0x82 0x4F: the pair 0x82 0x4F straddles two characters and is no "０".
    EXPECT_EQ(FindFirstDigit(S("モO")), -1);
    // The "x" moves the straddling pair from offset 1 to offset 2, so a search that merely stepped
    // two bytes at a time would now take it for a digit.
    EXPECT_EQ(FindFirstDigit(S("xモO")), -1);
}

} // namespace
