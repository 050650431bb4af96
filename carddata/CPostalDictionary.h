// The postal-code and address dictionary that completes addresses from postal codes. No
// dictionary library is installed with this program yet: Open answers 0, and lookups find
// nothing.
#pragma once

#include <QString>

class CPostalDictionary {
public:
    CPostalDictionary() = default;
    ~CPostalDictionary();

    // Opens the dictionary of the program folder; 1 on success, 0 when it cannot be opened.
    int Open(const QString& programFolder);
    void Close();
    int IsOpen() const { return m_bOpen; }

private:
    int m_bOpen = 0;
};
