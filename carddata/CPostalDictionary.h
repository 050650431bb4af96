// The postal-code and address dictionary: the index of the program folder behind the request
// block the program searches it through. The application opens it once at start-up and
// closes it at exit; a search of a dictionary that is not open answers an error.
#pragma once

#include "CPostalIndex.h"
#include "PostalDictBlock.h"

#include <QString>
#include <string>

class CPostalDictionary {
public:
    // Search results other than 0.
    static constexpr int kNotOpen = 1;
    static constexpr int kNoKey = 2;

    CPostalDictionary() = default;
    ~CPostalDictionary();
    CPostalDictionary(const CPostalDictionary&) = delete;
    CPostalDictionary& operator=(const CPostalDictionary&) = delete;

    // Clears every field of block and sets its marker.
    static void InitBlock(PostalDictBlock& block);
    // Opens the index of folder; 1 on success, 0 when it is missing or damaged. The block
    // given (or this dictionary's own) is cleared and gets the folder.
    int Open(const QString& folder, PostalDictBlock& block);
    int Open(const QString& folder) { return Open(folder, m_block); }
    // A code search when the block holds a code key, else an address search of its address
    // key. 0 on success (also when nothing was found: the counts are then 0).
    int Search(PostalDictBlock& block) const;
    void Close(PostalDictBlock& block);
    void Close() { Close(m_block); }
    int IsOpen() const { return m_index.IsLoaded() ? 1 : 0; }

    const CPostalIndex& Index() const { return m_index; }
    // The request block that lives with this dictionary.
    PostalDictBlock& Block() { return m_block; }

    // The dictionary the application opened last (null when none is open); the card-record
    // editor completes addresses with it.
    static CPostalDictionary* Current();

private:
    CPostalIndex m_index;
    PostalDictBlock m_block;
};

// Prepares address for an address search of block and searches, retrying twice with the last
// character of the key removed while no prefecture is found. When exactly one prefecture, city
// and town were found and matched is given, it receives the key that matched. Answers the
// result of the last search.
int SearchAddressText(const CPostalDictionary& dict, PostalDictBlock& block,
                      const std::string& address, std::string* matched = nullptr);
