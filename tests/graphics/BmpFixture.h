// Builds small .BMP files and packed bitmaps byte by byte for the bitmap tests.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstdint>
#include <vector>

struct BmpFixture {
    std::uint32_t headerSize = 40; // 12 = core form
    std::int32_t width = 1;
    std::int32_t height = 1;
    std::uint16_t bpp = 24;
    std::uint32_t compression = 0;
    std::uint32_t clrUsed = 0;
    std::vector<std::uint32_t> palette; // 0x00RRGGBB entries
    std::vector<std::uint32_t> masks;   // written after the header when not empty
    std::vector<std::uint8_t> pixels;   // as stored in the file
    bool zeroOffset = false;            // data offset 0 in the file header
    char type[2] = {'B', 'M'};

    static void Put16(std::vector<std::uint8_t>& v, std::uint32_t x)
    {
        v.push_back(std::uint8_t(x));
        v.push_back(std::uint8_t(x >> 8));
    }
    static void Put32(std::vector<std::uint8_t>& v, std::uint32_t x)
    {
        Put16(v, x & 0xFFFF);
        Put16(v, x >> 16);
    }

    // The information header, masks and colour table (without the file header).
    std::vector<std::uint8_t> Info() const
    {
        std::vector<std::uint8_t> v;
        if (headerSize == 12) {
            Put32(v, 12);
            Put16(v, std::uint32_t(width));
            Put16(v, std::uint32_t(height));
            Put16(v, 1);
            Put16(v, bpp);
        } else {
            Put32(v, headerSize);
            Put32(v, std::uint32_t(width));
            Put32(v, std::uint32_t(height));
            Put16(v, 1);
            Put16(v, bpp);
            Put32(v, compression);
            Put32(v, 0);
            Put32(v, 2835);
            Put32(v, 2835);
            Put32(v, clrUsed);
            Put32(v, 0);
            while (v.size() < headerSize)
                v.push_back(0);
        }
        for (std::uint32_t m : masks)
            Put32(v, m);
        for (std::uint32_t c : palette) {
            v.push_back(std::uint8_t(c));
            v.push_back(std::uint8_t(c >> 8));
            v.push_back(std::uint8_t(c >> 16));
            if (headerSize != 12)
                v.push_back(0);
        }
        return v;
    }

    std::vector<std::uint8_t> File() const
    {
        std::vector<std::uint8_t> info = Info();
        std::vector<std::uint8_t> v;
        v.push_back(std::uint8_t(type[0]));
        v.push_back(std::uint8_t(type[1]));
        Put32(v, std::uint32_t(14 + info.size() + pixels.size()));
        Put32(v, 0);
        Put32(v, zeroOffset ? 0 : std::uint32_t(14 + info.size()));
        v.insert(v.end(), info.begin(), info.end());
        v.insert(v.end(), pixels.begin(), pixels.end());
        return v;
    }

    // A packed DIB (information header, table, pixels).
    std::vector<std::uint8_t> Packed() const
    {
        std::vector<std::uint8_t> v = Info();
        v.insert(v.end(), pixels.begin(), pixels.end());
        return v;
    }
};

inline bool WriteBytes(const QString& path, const std::vector<std::uint8_t>& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size())) ==
        qint64(bytes.size());
}
