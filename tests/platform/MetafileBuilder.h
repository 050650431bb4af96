// Small builders of Windows and enhanced metafiles for tests: records are appended as numbers,
// the headers' sizes are filled in at the end.
#pragma once

#include "platform/WinTypes.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace mftest {

inline void Put16(std::vector<BYTE>& b, int v)
{
    b.push_back(BYTE(v));
    b.push_back(BYTE(unsigned(v) >> 8));
}
inline void Put32(std::vector<BYTE>& b, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(BYTE(v >> (8 * i)));
}

// A 24-bit packed DIB of w x h pixels of one colour (0x00BBGGRR), bottom row first.
inline std::vector<BYTE> SolidDib(int w, int h, COLORREF c)
{
    std::vector<BYTE> d;
    Put32(d, 40);
    Put32(d, std::uint32_t(w));
    Put32(d, std::uint32_t(h));
    Put16(d, 1);
    Put16(d, 24);
    for (int i = 0; i < 6; ++i)
        Put32(d, 0);
    const int stride = (w * 3 + 3) / 4 * 4;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            d.push_back(GetBValue(c));
            d.push_back(GetGValue(c));
            d.push_back(GetRValue(c));
        }
        for (int k = w * 3; k < stride; ++k)
            d.push_back(0);
    }
    return d;
}

class Wmf {
public:
    explicit Wmf(WORD objects = 4) : m_objects(objects) { m_bytes.resize(18, 0); }
    // A record of 16-bit parameters.
    Wmf& Rec(WORD function, std::initializer_list<int> params)
    {
        Put32(m_bytes, std::uint32_t(3 + params.size()));
        Put16(m_bytes, function);
        for (int v : params)
            Put16(m_bytes, v);
        return *this;
    }
    // A record with raw parameter bytes (padded to whole words).
    Wmf& Raw(WORD function, std::vector<BYTE> params)
    {
        if (params.size() % 2)
            params.push_back(0);
        Put32(m_bytes, std::uint32_t(3 + params.size() / 2));
        Put16(m_bytes, function);
        m_bytes.insert(m_bytes.end(), params.begin(), params.end());
        return *this;
    }
    // Raw bytes with no record head (for broken files).
    Wmf& Bytes(const std::vector<BYTE>& raw)
    {
        m_bytes.insert(m_bytes.end(), raw.begin(), raw.end());
        return *this;
    }
    // Finishes with the end record and the header.
    std::vector<BYTE> Build(bool withEnd = true, WORD type = 1, WORD version = 0x300) const
    {
        std::vector<BYTE> b = m_bytes;
        if (withEnd) {
            Put32(b, 3);
            Put16(b, 0);
        }
        std::vector<BYTE> h;
        Put16(h, type);
        Put16(h, 9);
        Put16(h, version);
        Put32(h, std::uint32_t(b.size() / 2));
        Put16(h, m_objects);
        Put32(h, 0);
        Put16(h, 0);
        std::copy(h.begin(), h.end(), b.begin());
        return b;
    }
    // The 22-byte placeable header in front of a built metafile.
    static std::vector<BYTE> Placeable(const std::vector<BYTE>& mf, int l, int t, int r, int b,
                                       int unitsPerInch)
    {
        std::vector<BYTE> out;
        Put32(out, 0x9AC6CDD7);
        Put16(out, 0);
        Put16(out, l);
        Put16(out, t);
        Put16(out, r);
        Put16(out, b);
        Put16(out, unitsPerInch);
        Put32(out, 0);
        Put16(out, 0);
        out.insert(out.end(), mf.begin(), mf.end());
        return out;
    }

private:
    WORD m_objects;
    std::vector<BYTE> m_bytes;
};

class Emf {
public:
    // frame in hundredths of a millimetre; a reference device of 100 x 100 pixels on
    // 100 x 100 mm (one pixel a millimetre).
    Emf(int l, int t, int r, int b)
    {
        Put32(m_bytes, 1);
        Put32(m_bytes, 88);
        for (int v : {0, 0, 0, 0})
            Put32(m_bytes, std::uint32_t(v));
        for (int v : {l, t, r, b})
            Put32(m_bytes, std::uint32_t(v));
        Put32(m_bytes, 0x464D4520);
        Put32(m_bytes, 0x10000);
        Put32(m_bytes, 0); // total, filled in
        Put32(m_bytes, 0); // records
        Put16(m_bytes, 8); // handles
        Put16(m_bytes, 0);
        Put32(m_bytes, 0);
        Put32(m_bytes, 0);
        Put32(m_bytes, 0);
        for (int v : {100, 100, 100, 100})
            Put32(m_bytes, std::uint32_t(v));
    }
    Emf& Rec(DWORD type, std::initializer_list<std::uint32_t> params)
    {
        Put32(m_bytes, type);
        Put32(m_bytes, std::uint32_t(8 + 4 * params.size()));
        for (auto v : params)
            Put32(m_bytes, v);
        return *this;
    }
    Emf& Raw(DWORD type, std::vector<BYTE> params)
    {
        while (params.size() % 4)
            params.push_back(0);
        Put32(m_bytes, type);
        Put32(m_bytes, std::uint32_t(8 + params.size()));
        m_bytes.insert(m_bytes.end(), params.begin(), params.end());
        return *this;
    }
    std::vector<BYTE> Build(bool withEnd = true) const
    {
        std::vector<BYTE> b = m_bytes;
        if (withEnd)
            for (std::uint32_t v : {14u, 20u, 0u, 16u, 20u})
                Put32(b, v);
        const std::uint32_t total = std::uint32_t(b.size());
        for (int i = 0; i < 4; ++i)
            b[48 + i] = BYTE(total >> (8 * i));
        return b;
    }

private:
    std::vector<BYTE> m_bytes;
};

} // namespace mftest
