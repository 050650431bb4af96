// Vertical writing for the vertical faces ("@" before the family name, used at an escapement of
// -900 so that the line runs down the page).
//
// A line of vertical text is drawn in the turned line frame: x runs along the line (down the
// page), y runs across it (towards the left of the page), with the base line of the turned cell
// at some y. Characters of two bytes in code page 932 (full width) stand upright on the page:
// they take the font's vertical alternates (OpenType 'vert' and 'vrt2', through HarfBuzz), the
// font's vertical advance, and their vertical origin on the middle line of the column.
// Characters of one byte (ASCII, half-width katakana) lie along the line, turned a quarter
// with it, on the base line, with their horizontal advance.
//
// One place for every caller: the drawing context draws and measures vertical faces through it,
// and glyph outlines of vertical faces use the same alternates and metrics.
#pragma once

#include <QPainterPath>
#include <QTransform>
#include <QString>
#include <vector>

class QFont;

namespace verticaltext {

// True when the character stands upright in a vertical line (it is a full-width character of
// code page 932); false for the one-byte characters, which turn with the line.
bool IsUpright(char32_t ch);

// The metrics of one character in a vertical line, in font units (y up).
struct GlyphPlacement {
    unsigned glyph = 0; // glyph index in the font (the vertical alternate when there is one)
    double advance = 0; // along the line
    double offsetX = 0; // horizontal origin of the glyph relative to its vertical origin
    double offsetY = 0; //   (upright characters; 0 for the others)
    bool upright = false;
};

// An installed font file opened for vertical layout.
class Font {
public:
    // The file that fontconfig finds for the family, weight (FW_ scale) and slant.
    Font(const QString& family, int weight, bool italic);
    // A font file directly (tests).
    explicit Font(const QString& file, int faceIndex = 0);

    bool IsValid() const { return m_face != nullptr; }
    double UnitsPerEm() const;
    // Whether the file is an italic or a bold face of its own.
    bool HasItalicForm() const;
    bool HasBoldForm() const;
    // The placement of a character; false when the font has no glyph for it.
    bool Place(char32_t ch, GlyphPlacement& out) const;
    // The glyph index of the vertical alternate of ch (the plain glyph when the font has none);
    // 0 when the font lacks the character.
    unsigned VerticalGlyph(char32_t ch) const;
    // The glyph index of ch for horizontal text; 0 when the font lacks it.
    unsigned HorizontalGlyph(char32_t ch) const;
    // Outline of a glyph in font units (y up), emboldened when asked; empty for a space.
    QPainterPath GlyphOutline(unsigned glyph, bool embolden) const;

    struct Face; // shared, cached per file

private:
    Face* m_face = nullptr;
};

// A run of characters laid out in the line frame (y grows across the line, away from the
// upper side of the turned cell), for a font of em pixels.
//   stretch  scales lengths along the line (a font width other than the natural one);
//   shear    slants the characters (italic without an italic face), 0 for none.
struct RunStyle {
    double em = 16;
    double stretch = 1.0;
    double shear = 0.0;
    bool embolden = false;
};

// The advance along the line of a character, in pixels (0 when the font lacks it).
double Advance(const Font& font, const RunStyle& style, char32_t ch);

// A glyph of a run: its outline in font units (y up) and the transform that puts it in place.
struct PlacedGlyph {
    QPainterPath outline;
    QTransform place;
};
// The outlines of placed glyphs as one path (filled with the winding rule).
QPainterPath JoinGlyphs(const std::vector<PlacedGlyph>& glyphs);

// The glyphs of a run: character i starts at along[i]; turned characters stand on the base
// line (y = baseline); upright ones have their vertical origin on y = centre, the middle line of
// the column. RunOutline: the same joined.
std::vector<PlacedGlyph> RunGlyphs(const Font& font, const RunStyle& style, const QString& text,
                                   const std::vector<double>& along, double baseline,
                                   double centre);
QPainterPath RunOutline(const Font& font, const RunStyle& style, const QString& text,
                        const std::vector<double>& along, double baseline, double centre);

// The font of a Qt font prepared by the drawing context (family, weight, italic), shared.
const Font& FontFor(const QFont& font);
// The run style of such a font: its pixel size, its stretch, and synthetic bold and slant when
// the face has no such form of its own.
RunStyle StyleFor(const QFont& font);

// For the drawing context, on its prepared Qt font (pixel sizes of the device):
// the advance of one character along the line, and the outlines of a run whose first character
// starts at start, with per-character advances, on the base line of a turned cell of the given
// ascent and descent (the column's middle line lies halfway between the cell's sides).
double AdvanceFor(const QFont& font, QChar ch);
QPainterPath RunOutlineFor(const QFont& font, const QString& text,
                           const std::vector<double>& advances, double start, double baseline,
                           double ascent, double descent);
std::vector<PlacedGlyph> RunGlyphsFor(const QFont& font, const QString& text,
                                      const std::vector<double>& advances, double start,
                                      double baseline, double ascent, double descent);

} // namespace verticaltext
