/*
 * Ties the loaded postal index to the request block that carries keys in and results out. Open
 * loads the index and makes this dictionary the current one; Search then chooses a code or an
 * address lookup from the key lengths in the block. SearchAddressText sits on top: it turns free
 * address text into a key, searches, and shortens the key when nothing is found.
 */
#include "CPostalDictionary.h"

#include "AddressNumbers.h"
#include "graphics/SjisString.h"
#include "platform/Cp932.h"

#include <QDir>

namespace {

// Not owned. Close and the destructor reset it only when it points to the same object, so closing
// one dictionary leaves another current.
CPostalDictionary* g_current = nullptr;

void SetSearchOptions(PostalDictBlock& block)
{
    block.options[0] = 1;
    block.options[1] = 1;
    block.options[3] = 2;
    block.options[2] = 1;
}

} // namespace

CPostalDictionary::~CPostalDictionary()
{
    Close();
    if (g_current == this)
        g_current = nullptr;
}

CPostalDictionary* CPostalDictionary::Current()
{
    return g_current;
}

void CPostalDictionary::InitBlock(PostalDictBlock& block)
{
    block = PostalDictBlock();
    block.marker = PostalDictBlock::kMarker;
}

int CPostalDictionary::Open(const QString& folder, PostalDictBlock& block)
{
    InitBlock(block);
    block.folder = cp932::FromQString(QDir::toNativeSeparators(folder));
    block.folderAgain = block.folder;
    if (!m_index.Load(QDir(folder).filePath(QString::fromLatin1(CPostalIndex::kFileName))))
        return 0;
    g_current = this;
    return 1;
}

int CPostalDictionary::Search(PostalDictBlock& block) const
{
    block.ClearResults();
    if (!m_index.IsLoaded())
        return kNotOpen;
    // A code key wins over an address key, which is why SearchAddressText empties the code key
    // first.
    if (block.codeLength > 0)
        m_index.FindCode(block.CodeKey(), block);
    else if (block.addressLength > 0)
        m_index.FindAddress(block.AddressKey(), block);
    else
        return kNoKey;
    return 0;
}

void CPostalDictionary::Close(PostalDictBlock& block)
{
    block.ClearResults();
    m_index.Clear();
    if (g_current == this)
        g_current = nullptr;
}

int SearchAddressText(const CPostalDictionary& dict, PostalDictBlock& block,
                      const std::string& address, std::string* matched)
{
    std::string text;
    for (std::size_t i = 0; i < address.size(); ++i) {
        // Drops CR LF pairs, so an address split over two lines is joined; a lone CR or LF stays.
        if (address[i] == '\r' && i + 1 < address.size() && address[i + 1] == '\n') {
            ++i;
            continue;
        }
        text += address[i];
    }
    SjisToFullWidth(text);
    NormalizeAddressNumbers(text);
    // The key ends before the first digit, leaving out house numbers; a digit at index 0 leaves it
    // empty.
    const int digit = FindFirstDigit(text);
    if (digit >= 0)
        text.resize(std::size_t(digit));

    SetSearchOptions(block);
    block.SetCodeKey(std::string());
    block.SetAddressKey(text);
    block.reserved1 = 0;
    block.reserved2 = 0;
    block.searchMode = 0;
    std::fill(std::begin(block.searchKinds), std::end(block.searchKinds), BYTE(0));
    block.searchKinds[0] = 1;
    block.searchKinds[5] = 1;
    int result = dict.Search(block);
    if (result != 0)
        return result;
    // At most three searches run: the full key, then one and two characters shorter. Every town
    // found adds its prefecture, so an empty prefecture list means no match.
    for (int retry = 0; retry < 2 && block.prefectures.empty(); ++retry) {
        std::string key = block.AddressKey();
        if (key.empty())
            break;
        SjisTruncate(key, key.size() - 1);
        block.SetAddressKey(key);
        if (block.addressLength == 0)
            break;
        result = dict.Search(block);
        if (result != 0)
            return result;
    }
    // On any other outcome *matched keeps its old value. After a retry it receives the shortened
    // key.
    if (block.prefectures.size() == 1 && block.cities.size() == 1 && block.towns.size() == 1 &&
        matched)
        *matched = block.AddressKey();
    return result;
}
