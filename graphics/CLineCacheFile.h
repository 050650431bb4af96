// A text file read by line number through a sliding window of cached lines (CSV and text
// imports, definition files), and written from a list of lines.
//
// Text mode as the stored files have it: reading turns CR LF into LF and stops at a Ctrl-Z
// (0x1A); writing turns LF into CR LF. Lines are CP932 bytes, handed out without their line
// break.
#pragma once

#include "CTxFile.h"

#include <deque>
#include <string>

class CLineCacheFile : public CTxFile {
public:
    explicit CLineCacheFile(int windowSize);
    ~CLineCacheFile() override; // empties the list, closes the file

    // Opens in text mode (typeText forced on, typeBinary off, the other flags as given); the
    // window starts at line 0 and the list is emptied. Nonzero on success; on failure the
    // cause goes to *error when error is given.
    BOOL Open(const QString& path, UINT openFlags, int* error = nullptr);

    // Counts the lines from the start of the file, then goes back to the start (the window
    // is emptied).
    int GetLineCount();
    // 1 and line i, or 0 and an empty string when the file has no line i. A read failure of
    // the file raises CFileException.
    BOOL GetLine(int i, std::string& line);
    // Appends every remaining line of the file to the list.
    void ReadAllLines();
    // Writes every string of the list, head to tail, each followed by a line break.
    void WriteAllLines();

    // One line from the current position, without its line break; false at the end of the
    // file. Raises CFileException on a read failure.
    bool ReadString(std::string& line);
    // Writes text, every LF as CR LF. Raises CFileException on a write failure.
    void WriteString(const std::string& text);

    // The cached lines; callers may iterate and append (WriteAllLines writes them).
    std::deque<std::string>& Lines() { return m_lines; }
    const std::deque<std::string>& Lines() const { return m_lines; }
    int FirstCachedLine() const { return m_nFirst; }
    int WindowSize() const { return m_nWindow; }

private:
    // Reads up to n lines to the tail of the list; answers how many.
    int ReadLines(int n);
    // Skips up to n lines; answers how many were skipped.
    int SkipLines(int n);
    void ResetReading();
    int ReadByte(); // next byte of the file, -1 at the end (or at a Ctrl-Z)

    int m_nWindow;
    int m_nFirst = 0;
    std::deque<std::string> m_lines;

    // Read-ahead of the text reader.
    std::string m_readBuf;
    std::size_t m_readPos = 0;
    bool m_atEof = false;
};
