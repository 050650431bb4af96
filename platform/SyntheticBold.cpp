// Synthetic bold: emboldened outlines and widened advances for bold text in faces without a
// bold form (see SyntheticBold.h). The faces and their outlines come from the cache of the
// vertical-writing layer, which is shared between threads under its lock.

#include "SyntheticBold.h"

#include "VerticalText.h"

#include <QFont>
#include <QFontMetricsF>
#include <QTransform>

namespace syntheticbold {

bool Wanted(const QFont& font)
{
    return font.weight() >= QFont::DemiBold && verticaltext::StyleFor(font).embolden;
}

double Widening(const QFont& font)
{
    return verticaltext::StyleFor(font).em / 24.0;
}

double Advance(const QFont& font, QChar ch)
{
    QFont regular = font;
    regular.setWeight(QFont::Normal);
    return QFontMetricsF(regular).horizontalAdvance(ch) + Widening(font);
}

QPainterPath RunOutline(const QFont& font, const QString& text, const std::vector<double>& advances,
                        double start, double baseline)
{
    return verticaltext::JoinGlyphs(RunGlyphs(font, text, advances, start, baseline));
}

std::vector<verticaltext::PlacedGlyph> RunGlyphs(const QFont& font, const QString& text,
                                                 const std::vector<double>& advances,
                                                 double start, double baseline)
{
    const verticaltext::Font& face = verticaltext::FontFor(font);
    const verticaltext::RunStyle style = verticaltext::StyleFor(font);
    const double k = style.em / face.UnitsPerEm();
    std::vector<verticaltext::PlacedGlyph> run;
    double pos = start;
    for (qsizetype i = 0; i < text.size() && std::size_t(i) < advances.size(); ++i) {
        const unsigned glyph = face.HorizontalGlyph(char32_t(text[i].unicode()));
        if (glyph != 0) {
            // Font units (y up) to the run: (pos + gx, baseline - gy), slanted for italic.
            run.push_back({face.GlyphOutline(glyph, true),
                           QTransform(k * style.stretch, 0, k * style.shear * style.stretch, -k,
                                      pos, baseline)});
        }
        pos += advances[std::size_t(i)];
    }
    return run;
}

} // namespace syntheticbold
