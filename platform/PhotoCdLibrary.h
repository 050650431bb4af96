// The Photo CD image library: opens a Photo CD image pack file (.PCD), tells which resolutions
// it holds, and reads one of them into a packed DIB. Our own decoder reads the three base
// resolutions, which the file stores uncompressed; the higher ones (4Base and up) are found but
// not decoded (choosing them answers PCD_ERR_UNSUPPORTED).
//
// Every call answers 0 on success or one of the result numbers below.
#pragma once

#include "GlobalMem.h"

#include <QString>
#include <cstdint>

// Resolution codes (bit r of the query mask is set when the file holds resolution r).
constexpr int PCD_RES_BASE16 = 1; // 128 x 192
constexpr int PCD_RES_BASE4 = 2;  // 256 x 384
constexpr int PCD_RES_BASE = 3;   // 512 x 768
constexpr int PCD_RES_4BASE = 4;  // 1024 x 1536
constexpr int PCD_RES_16BASE = 5; // 2048 x 3072

// Colour format codes.
constexpr int PCD_FMT_GREY = 10;     // 8 bits, grey palette
constexpr int PCD_FMT_RGB24 = 11;    // 24 bits
constexpr int PCD_FMT_PALETTE8 = 13; // 8 bits, 256-colour palette

// Result numbers.
constexpr int PCD_OK = 0;
constexpr int PCD_ERR_NOT_PCD = 12;         // the file is no Photo CD image
constexpr int PCD_ERR_BAD_DATA = 3000;      // the image data do not add up
constexpr int PCD_ERR_NO_RESOLUTION = 3001; // the file does not hold the resolution
constexpr int PCD_ERR_OPEN = 3002;          // the file cannot be opened
constexpr int PCD_ERR_NO_MEMORY = 3003;
constexpr int PCD_ERR_READ = 3004;         // the file ends early or cannot be read
constexpr int PCD_ERR_BAD_ARGUMENT = 3005; // an unknown resolution or format code
constexpr int PCD_ERR_BAD_HANDLE = 3006;
constexpr int PCD_ERR_UNSUPPORTED = 3100; // a resolution this decoder does not decode

using PcdImage = std::intptr_t; // 0 = none

// The library's calls, one virtual function a call so that tests can put a fake in its place.
class CPhotoCdLibrary {
public:
    virtual ~CPhotoCdLibrary() = default;
    virtual int Open(const QString& path, PcdImage& image) = 0;
    virtual int QueryResolutions(PcdImage image, std::uint32_t& mask, std::uint32_t& other) = 0;
    virtual int SetResolution(PcdImage image, int resolution) = 0;
    virtual int SetFormat(PcdImage image, int format) = 0;
    virtual int Read(PcdImage image, int reserved, CGlobalMem& dib) = 0;
    virtual int Close(PcdImage image) = 0;

    // The library in use: our own decoder unless a test has put another in place (nullptr
    // puts the decoder back).
    static CPhotoCdLibrary& Current();
    static void SetCurrent(CPhotoCdLibrary* library);
};

// Our own decoder of the base resolutions.
class CPhotoCdDecoder : public CPhotoCdLibrary {
public:
    CPhotoCdDecoder();
    ~CPhotoCdDecoder() override;
    int Open(const QString& path, PcdImage& image) override;
    int QueryResolutions(PcdImage image, std::uint32_t& mask, std::uint32_t& other) override;
    int SetResolution(PcdImage image, int resolution) override;
    int SetFormat(PcdImage image, int format) override;
    int Read(PcdImage image, int reserved, CGlobalMem& dib) override;
    int Close(PcdImage image) override;

    // Size of the file sector, and where the base images begin and how large they are.
    static constexpr std::int64_t kSector = 0x800;
    struct BaseImage {
        int resolution;
        int width;  // stored width (landscape)
        int height; // stored height
        std::int64_t offset;
    };
    static const BaseImage* FindBase(int resolution);

private:
    struct Image;
    Image* Find(PcdImage image);
    struct Images;
    Images* m_images;
};
