// Writes a small synthetic Photo CD image pack file: the signature sector and the three base
// images in their places, every pixel of one base image the same luma and chroma.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

struct PhotoCdFixture {
    int luma = 100;
    int chroma1 = 156; // neutral
    int chroma2 = 137; // neutral
    int orientation = 0;
    int bases = 3; // how many base images the file holds (1..3)
    bool signature = true;
    bool extraBeyondBase = false; // data after the Base image (a higher resolution)

    bool Write(const QString& path) const
    {
        static const int offsets[3] = {4 * 2048, 23 * 2048, 96 * 2048};
        static const int widths[3] = {192, 384, 768};
        static const int heights[3] = {128, 256, 512};
        QByteArray file(offsets[0], '\0');
        if (signature)
            file.replace(0x800, 7, "PCD_IPI");
        file[0x800 + 0x602] = char(orientation);
        for (int i = 0; i < bases; ++i) {
            file.resize(offsets[i], '\0');
            const int w = widths[i];
            for (int pair = 0; pair < heights[i] / 2; ++pair) {
                file.append(QByteArray(2 * w, char(luma)));
                file.append(QByteArray(w / 2, char(chroma1)));
                file.append(QByteArray(w / 2, char(chroma2)));
            }
        }
        if (extraBeyondBase)
            file.append(QByteArray(4 * 2048, '\x55'));
        QFile f(path);
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(file) == file.size();
    }
};
