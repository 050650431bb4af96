// A small .xls workbook built in memory: one compound file holding a BIFF8 "Workbook" stream
// with shared strings and one sheet of text cells and numbers. The spreadsheet import tests
// and the seeds of the imports fuzz target use it.
#pragma once

#include "platform/Cp932.h"

#include <QString>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace xlstest {

inline void Put16(std::string& b, unsigned v)
{
    b += char(v & 0xFF);
    b += char((v >> 8) & 0xFF);
}

inline void Put32(std::string& b, uint32_t v)
{
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

inline void Record(std::string& b, unsigned type, const std::string& body)
{
    Put16(b, type);
    Put16(b, unsigned(body.size()));
    b += body;
}

inline std::string Bof(unsigned kind)
{
    std::string r;
    Put16(r, 0x0600); // BIFF8
    Put16(r, kind);   // 5 globals, 0x10 sheet
    Put16(r, 0x0DBB);
    Put16(r, 0x07CC);
    Put32(r, 0);
    Put32(r, 6);
    return r;
}

// The workbook stream: rows of cells, each a text (shared string) or, when it parses as a
// whole number, a number cell.
inline std::string WorkbookStream(const std::vector<std::vector<QString>>& rows)
{
    std::vector<QString> strings;
    for (const auto& row : rows)
        for (const QString& cell : row)
            strings.push_back(cell);

    std::string globals;
    Record(globals, 0x0809, Bof(5));
    std::string codepage;
    Put16(codepage, 1200);
    Record(globals, 0x0042, codepage);
    // Padding, so that the stream is too long for the compound file's mini stream.
    Record(globals, 0x005C, std::string(4200, ' '));
    std::string sheetRecord;
    const std::size_t sheetOffsetAt = globals.size() + 4;
    Put32(sheetRecord, 0); // the sheet's BOF offset, set below
    sheetRecord += '\0';
    sheetRecord += '\0';
    sheetRecord += char(1); // name length
    sheetRecord += char(0); // 8-bit characters
    sheetRecord += 'S';
    Record(globals, 0x0085, sheetRecord);
    std::string sst;
    Put32(sst, uint32_t(strings.size()));
    Put32(sst, uint32_t(strings.size()));
    for (const QString& s : strings) {
        Put16(sst, unsigned(s.size()));
        sst += char(1); // UTF-16
        for (QChar c : s)
            Put16(sst, c.unicode());
    }
    Record(globals, 0x00FC, sst);
    Record(globals, 0x000A, std::string());

    std::string sheet;
    Record(sheet, 0x0809, Bof(0x10));
    std::string dims;
    std::size_t columns = 0;
    for (const auto& row : rows)
        columns = std::max(columns, row.size());
    Put32(dims, 0);
    Put32(dims, uint32_t(rows.size()));
    Put16(dims, 0);
    Put16(dims, unsigned(columns));
    Put16(dims, 0);
    Record(sheet, 0x0200, dims);
    unsigned index = 0;
    for (unsigned r = 0; r < rows.size(); ++r)
        for (unsigned c = 0; c < rows[r].size(); ++c, ++index) {
            bool isNumber = false;
            const int number = rows[r][c].toInt(&isNumber);
            std::string cell;
            Put16(cell, r);
            Put16(cell, c);
            Put16(cell, 0);
            if (isNumber) {
                const double d = number;
                char bytes[8];
                std::memcpy(bytes, &d, 8);
                cell.append(bytes, 8);
                Record(sheet, 0x0203, cell);
            } else {
                Put32(cell, index);
                Record(sheet, 0x00FD, cell);
            }
        }
    Record(sheet, 0x000A, std::string());

    const uint32_t sheetOffset = uint32_t(globals.size());
    for (int i = 0; i < 4; ++i)
        globals[sheetOffsetAt + std::size_t(i)] = char((sheetOffset >> (8 * i)) & 0xFF);
    return globals + sheet;
}

// A version-3 compound file (512-byte sectors) with the one stream "Workbook".
inline std::string CompoundFileWith(const std::string& stream)
{
    constexpr uint32_t kEnd = 0xFFFFFFFE, kFree = 0xFFFFFFFF, kFatSector = 0xFFFFFFFD;
    const uint32_t streamSectors = uint32_t((stream.size() + 511) / 512);
    std::string header;
    header += "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
    header += std::string(16, '\0');
    Put16(header, 0x3E);
    Put16(header, 3);
    Put16(header, 0xFFFE);
    Put16(header, 9);
    Put16(header, 6);
    header += std::string(6, '\0');
    Put32(header, 0);      // directory sectors (version 3)
    Put32(header, 1);      // FAT sectors
    Put32(header, 1);      // first directory sector
    Put32(header, 0);      // transaction
    Put32(header, 0x1000); // mini stream cut-off
    Put32(header, kEnd);   // mini FAT
    Put32(header, 0);
    Put32(header, kEnd); // DIFAT
    Put32(header, 0);
    Put32(header, 0); // the FAT is sector 0
    for (int i = 1; i < 109; ++i)
        Put32(header, kFree);

    std::string fat;
    Put32(fat, kFatSector);
    Put32(fat, kEnd);
    for (uint32_t s = 0; s < streamSectors; ++s)
        Put32(fat, s + 1 == streamSectors ? kEnd : 2 + s + 1);
    while (fat.size() < 512)
        Put32(fat, kFree);

    auto entry = [](const char* name, int type, uint32_t child, uint32_t start, uint32_t size) {
        std::string e;
        std::size_t n = std::strlen(name);
        for (std::size_t i = 0; i < n; ++i)
            Put16(e, unsigned(name[i]));
        e += std::string(64 - e.size(), '\0');
        Put16(e, n ? unsigned(2 * (n + 1)) : 0);
        e += char(type);
        e += char(1);
        Put32(e, 0xFFFFFFFF);
        Put32(e, 0xFFFFFFFF);
        Put32(e, child);
        e += std::string(16 + 4 + 16, '\0');
        Put32(e, start);
        Put32(e, size);
        Put32(e, 0);
        return e;
    };
    std::string dir = entry("Root Entry", 5, 1, kEnd, 0) +
        entry("Workbook", 2, 0xFFFFFFFF, 2, uint32_t(stream.size())) +
        entry("", 0, 0xFFFFFFFF, 0, 0) + entry("", 0, 0xFFFFFFFF, 0, 0);

    std::string body = stream;
    body.resize(std::size_t(streamSectors) * 512, '\0');
    return header + fat + dir + body;
}

} // namespace xlstest
