// Bold for faces that have no bold form of their own (most Japanese faces on Linux): the way
// the font mapper makes it, every glyph's outline is emboldened by a 24th of the em and its
// advance widened by as much. The drawing context measures and draws such text through here,
// as filled outlines, so that the screen, bitmap printing and vector printing (PDF) show the
// same weight and the same advances as the glyph metrics the layouts are measured with.
#pragma once

#include "VerticalText.h"

#include <QPainterPath>
#include <QString>
#include <vector>

class QFont;

namespace syntheticbold {

// True when the prepared Qt font asks for bold and the installed face found for it has no
// bold form.
bool Wanted(const QFont& font);
// How much each character widens, in pixels of the font.
double Widening(const QFont& font);
// The advance of one character: the regular face's advance plus the widening.
double Advance(const QFont& font, QChar ch);
// The emboldened outlines of a horizontal run: character i starts at start plus the advances
// before it, on the base line at y = baseline (y down). Italic without an italic face slants.
QPainterPath RunOutline(const QFont& font, const QString& text, const std::vector<double>& advances,
                        double start, double baseline);
// The same glyph by glyph (outlines in font units).
std::vector<verticaltext::PlacedGlyph> RunGlyphs(const QFont& font, const QString& text,
                                                 const std::vector<double>& advances,
                                                 double start, double baseline);

} // namespace syntheticbold
