// The QR code control: the one component that encodes and draws QR codes for the whole program,
// driven as its callers drive it, by numbered properties and two methods. It encodes with
// libqrencode (model 2, the version and error-correction level set, two-byte characters of the
// CP932 data in Kanji mode where they fit it) and draws the dark modules through the device
// context.
//
// Properties (all integers; the data is set as a CP932 text):
//   3 data, 6 model code + 1 (2 = model 2, the only model made), 7 size factor and 9 size addend
//   (the side of the code in dots is addend + dots per cell x factor: the factor is the cell
//   count 4 x version + 17 of the version set, the addend 0), 10 device dots per cell, 11
//   resolution in dots per inch (10 and 11 give the side callers size the code by), 14 status of the last method (read only), 17 error-correction level 0..3,
//   18 unused (0), 19 rotation in quarter turns counter-clockwise, 35 version 1..40.
//
// Status: 0 the data fits the version set; -1 it does not (also when no version can hold it);
// kStatusError for settings the control cannot use (model, level, version out of range, empty
// data).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CDC;

class CQRmakerPro {
public:
    enum : int {
        kPropData = 3,
        kPropModel = 6,
        kPropSizeFactor = 7,
        kPropSizeAddend = 9,
        kPropCellDots = 10,
        kPropResolution = 11,
        kPropStatus = 14,
        kPropLevel = 17,
        kPropOption = 18,
        kPropRotation = 19,
        kPropVersion = 35,
    };
    static constexpr int kStatusFits = 0;
    static constexpr int kStatusTooLong = -1;
    static constexpr int kStatusError = 3;

    CQRmakerPro() = default;
    ~CQRmakerPro();
    CQRmakerPro(const CQRmakerPro&) = delete;
    CQRmakerPro& operator=(const CQRmakerPro&) = delete;

    // Integer properties; unknown ids are ignored and read as 0.
    void SetProperty(int id, int value);
    int GetProperty(int id) const;
    // Property 3.
    void SetData(const std::string& cp932);
    const std::string& GetData() const { return m_data; }

    // Method 49: tries the data against the model, version and level set and answers the status
    // (also left in property 14). The stand-in keeps no picture of the code: no file is written
    // and path is not used.
    int MakeMetafile(CDC* dc, const std::string& path, int reserved);
    // Method 50: draws the dark modules over the device context's viewport (origin: the top-left
    // corner; extent: the size in device pixels), turned by the rotation set. Data too long for
    // the version set is drawn at the version that holds it, over the same square; data no
    // version holds draws nothing. Answers 1 when it drew, 0 when not; the status is in property
    // 14. (Dots per cell and resolution serve the size the control reports.)
    int Draw(CDC* dc, int reserved1, int reserved2);
    // Draws a symbol's modules (GetModules, GetSymbolWidth) as Draw does, turned by quarter
    // turns; needs no control, so that labels printed at once draw their codes at once.
    static int DrawModules(CDC* dc, const std::vector<std::uint8_t>& modules, int width,
                           int rotation);

    // The modules of the symbol for the properties set (row by row, 1 = dark) and its width in
    // cells; empty when the status is an error or no version holds the data.
    const std::vector<std::uint8_t>& GetModules();
    int GetSymbolWidth();

    // The application's control (null when there is none): every QR operation starts from it.
    static CQRmakerPro* GetAppControl();
    static void SetAppControl(CQRmakerPro* control);

private:
    // Encodes the data for the current properties when they changed; sets the status.
    void Encode();

    std::string m_data;
    int m_model = 2;
    int m_cellDots = 1;
    int m_resolution = 1000;
    int m_level = 1;
    int m_option = 0;
    int m_rotation = 0;
    int m_version = 1;
    int m_status = 0;

    // The last symbol and what it was made from.
    bool m_encoded = false;
    std::string m_encData;
    int m_encModel = 0, m_encLevel = 0, m_encVersion = 0;
    std::vector<std::uint8_t> m_modules;
    int m_width = 0;
};
