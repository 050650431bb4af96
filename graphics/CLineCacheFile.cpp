#include "CLineCacheFile.h"

#include "CFileException.h"

namespace {
constexpr std::size_t kReadChunk = 0x10000;
constexpr char kCtrlZ = 0x1A;
} // namespace

CLineCacheFile::CLineCacheFile(int windowSize) : m_nWindow(windowSize > 0 ? windowSize : 1)
{ }

CLineCacheFile::~CLineCacheFile()
{
    m_lines.clear();
    Close();
}

BOOL CLineCacheFile::Open(const QString& path, UINT openFlags, int* error)
{
    m_nFirst = 0;
    m_lines.clear();
    ResetReading();
    UINT flags = (openFlags | typeText) & ~UINT(typeBinary);
    if (!OpenNoThrow(path, flags)) {
        if (error)
            *error = GetErrorCode();
        return 0;
    }
    if (error)
        *error = FileCause::none;
    return 1;
}

void CLineCacheFile::ResetReading()
{
    m_readBuf.clear();
    m_readPos = 0;
    m_atEof = false;
}

int CLineCacheFile::ReadByte()
{
    if (m_readPos >= m_readBuf.size()) {
        if (m_atEof)
            return -1;
        m_readBuf.resize(kReadChunk);
        UINT n = Read(m_readBuf.data(), UINT(kReadChunk)); // raises on a read failure
        m_readBuf.resize(n);
        m_readPos = 0;
        if (n == 0) {
            m_atEof = true;
            return -1;
        }
    }
    char c = m_readBuf[m_readPos++];
    if (c == kCtrlZ) { // end of the text
        m_atEof = true;
        m_readBuf.clear();
        m_readPos = 0;
        return -1;
    }
    return static_cast<unsigned char>(c);
}

bool CLineCacheFile::ReadString(std::string& line)
{
    line.clear();
    bool any = false;
    for (;;) {
        int c = ReadByte();
        if (c < 0)
            return any;
        any = true;
        if (c == '\n') {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            return true;
        }
        line.push_back(char(c));
    }
}

void CLineCacheFile::WriteString(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 16 + 2);
    for (char c : text) {
        if (c == '\n')
            out.push_back('\r');
        out.push_back(c);
    }
    if (!out.empty())
        Write(out.data(), UINT(out.size()));
}

int CLineCacheFile::ReadLines(int n)
{
    int got = 0;
    std::string line;
    while (got < n && ReadString(line)) {
        m_lines.push_back(std::move(line));
        ++got;
    }
    return got;
}

int CLineCacheFile::SkipLines(int n)
{
    int got = 0;
    std::string line;
    while (got < n && ReadString(line))
        ++got;
    return got;
}

int CLineCacheFile::GetLineCount()
{
    SeekToBegin();
    ResetReading();
    int count = 0;
    std::string line;
    while (ReadString(line))
        ++count;
    SeekToBegin();
    ResetReading();
    m_nFirst = 0;
    m_lines.clear();
    return count;
}

BOOL CLineCacheFile::GetLine(int i, std::string& line)
{
    line.clear();
    if (i < 0)
        return 0;
    const int s = i - m_nWindow / 2;
    if (i < m_nFirst) {
        SeekToBegin();
        ResetReading();
        m_lines.clear();
        m_nFirst = s > 0 ? SkipLines(s) : 0;
        ReadLines(m_nWindow);
    } else if (i >= m_nFirst + int(m_lines.size())) {
        const int drop = s - m_nFirst;
        int dropped = 0;
        while (dropped < drop && !m_lines.empty()) {
            m_lines.pop_front();
            ++m_nFirst;
            ++dropped;
        }
        if (s - m_nFirst > 0)
            m_nFirst += SkipLines(s - m_nFirst);
        ReadLines(m_nWindow - int(m_lines.size()));
    }
    const int k = i - m_nFirst;
    if (k >= 0 && k < int(m_lines.size())) {
        line = m_lines[std::size_t(k)];
        return 1;
    }
    return 0;
}

void CLineCacheFile::ReadAllLines()
{
    while (ReadLines(m_nWindow) == m_nWindow) {
    }
}

void CLineCacheFile::WriteAllLines()
{
    std::string chunk;
    for (const std::string& l : m_lines) {
        chunk += l;
        chunk += '\n';
        if (chunk.size() >= kReadChunk) {
            WriteString(chunk);
            chunk.clear();
        }
    }
    WriteString(chunk);
}
