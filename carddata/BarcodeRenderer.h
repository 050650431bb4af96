// Bars of the one-dimensional barcodes and of the postal customer barcode, encoded by libzint
// (CODE 128 by our own encoder, which writes every function character) and drawn through the
// device context. The encoder's output (bar rectangles and the
// human-readable strings) is laid out in the code's own frame in design units, with the element
// widths the part computed (module width, or narrow and wide widths), then mapped through the
// part's mirror and turn to logical units and from there to device pixels: every bar edge is
// rounded once on the device, so screen, printer bands and PDF get bars without accumulated
// error.
#pragma once

#include "Code128Encoder.h"

#include "model/MirrorGeometry.h"

#include <string>
#include <vector>

class CDC;

namespace barcode {

// A bar of a laid-out code: a rectangle of the code's own frame (x right, y down).
struct Bar {
    double left = 0, top = 0, right = 0, bottom = 0;
};

// A human-readable string: its anchor (x by alignment, y the top of the text), UTF-8 text and
// alignment (0 centre, 1 left, 2 right).
struct Text {
    double x = 0, y = 0;
    std::string utf8;
    int align = 0;
    double maxWidth = 0; // the room the string has beside the bars (0: no limit)
};

struct Layout {
    std::vector<Bar> bars;
    std::vector<Text> texts;
    double width = 0, height = 0;
};

// What a one-dimensional code is drawn from (widths in design units, from the part's metrics).
struct LinearInput {
    int symbology = 1;                // 0 JAN-8, 1 JAN-13, 2 CODE 39, 3 CODE 128, 4 UPC-A, 5 UPC-E,
                                      // 6 NW-7, 7 ITF
    std::string data;                 // the checked and cut data (not for CODE 128)
    std::vector<code128::Item> items; // CODE 128: the data with its control and function codes
    bool checkChar = true;            // CODE 39 and ITF add their check character
    bool showDigits = true;
    double module = 3.3;             // JAN, UPC, CODE 128
    double narrow = 2.0, wide = 5.0; // CODE 39, NW-7, ITF
    int barsWidth = 0;               // width the part counts for the bars
    int quiet = 0;                   // each side
    int leftPad = 0, rightPad = 0;
    int barHeight = 0;
    int textHeight = 0;
};

// Lays out a one-dimensional code: CODE 128 through our own encoder, the others through libzint.
// Answers false (and leaves the layout empty) when the encoder refuses the data.
bool LayoutLinear(const LinearInput& in, Layout* out);

// The 67 bars of a customer barcode: the data (7-digit postal code and address characters),
// the width of one bar and the height of a long bar in design units, and the margin before the
// first bar and above the bars.
bool LayoutCustomer(const std::string& data, double barWidth, double barHeight, double margin,
                    Layout* out);

// The bar kinds of a customer barcode from left to right: 1 long, 2 upper semi-long, 3 lower
// semi-long, 4 timing; empty when the encoder refuses the data.
std::vector<int> CustomerBarKinds(const std::string& data);

// Draws the layout with its top-left at origin of the content frame, mapped through transform:
// bars filled black on whole device pixels, strings in the given face and height (logical units)
// turned by escapement (tenths of a degree), lowered so that every string keeps to its room.
// The height of the strings: fontHeight, or less where a string would pass its room.
int FitTextHeight(const Layout& layout, const char* face, int fontHeight);

void DrawLayout(CDC& dc, const Layout& layout, const DPoint& origin,
                const mirror::ContentTransform& transform, const char* face, int fontHeight,
                int escapement);

} // namespace barcode
