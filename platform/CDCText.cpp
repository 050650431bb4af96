// The drawing context's text: the selected font prepared for the device, CP932 and UTF-16
// strings measured and drawn (horizontal or vertical, with advances), text metrics and
// DrawText's single-line and word-wrapped layout.

#include "CDCInternal.h"

#include "CPrintedPictures.h"
#include "Cp932.h"
#include "FaceNames.h"
#include "SyntheticBold.h"
#include "VerticalText.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QTextLayout>

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

using namespace cdcdetail;

namespace cdcdetail {

// The size every font is measured at (pixels of the em).
constexpr int kMeasurePixels = 1024;

// The advances of one face's characters at the measuring size, shared by every size of the face
// measured on this thread: along the line, or down the column for a vertical face.
struct ReferenceAdvances {
    QFont font; // at kMeasurePixels
    bool vertical = false;
    std::unordered_map<char16_t, double> advances;

    double Advance(QChar ch)
    {
        const auto [at, added] = advances.try_emplace(ch.unicode(), 0.0);
        if (added)
            at->second = vertical ? verticaltext::AdvanceFor(font, ch)
                                  : QFontMetricsF(font).horizontalAdvance(ch);
        return at->second;
    }
};

// What text is measured with, worked out once per prepared font and thread: Qt answers each
// metrics question under its font database's lock, which print workers measuring every
// character of every label would otherwise take turns at.
//
// Text is measured in logical units, from the font at a fixed size scaled to its height in
// logical units, never from the font rounded to the device's pixels: a text then measures the
// same on the screen at any zoom, in the bands of bitmap printing and on the printer, and what
// is laid out with these measures (a frame's text fitted to its box, the digits of a number)
// comes out the same on each of them.
struct FontMeasures {
    std::shared_ptr<ReferenceAdvances> advances; // at kMeasurePixels, in pixels of that size
    double toLogical = 0;                        // logical units a pixel of the measuring size
    double stretch = 1;  // the width asked for against the natural one (LOGFONT width)
    double widening = 0; // what synthetic bold adds to each horizontal advance (logical)
    double em = 0;       // the height of the em in logical units
    // Logical metrics: ascent and descent place the base line, the others go to the metrics.
    double ascent = 0, descent = 0, leading = 0, averageCharWidth = 0, maxWidth = 0;
    bool fixedPitch = false;
    // The glyphs Qt lays each character out with (fallback faces included), baseline at 0.
    std::unordered_map<char16_t, QList<QGlyphRun>> glyphs;
};

} // namespace cdcdetail

// ---- Text ------------------------------------------------------------------------------------------

namespace {

// A printer with printed pictures gets each glyph of a run drawn through outlines as a shape of
// its own (CPrintedPictures::ShapeStandIn), which the PDF holds once however often it is drawn:
// the glyphs of a bold name on every label. frame takes the run to the device, and glyphs
// wholly outside shown (the run's coordinates) are left out. False, with nothing drawn, when
// the printer has no printed pictures or they cannot take a glyph.
bool DrawGlyphShapes(QPainter* painter, CPrintedPictures* pictures,
                     const std::vector<verticaltext::PlacedGlyph>& placed, const QTransform& frame,
                     const QRectF& shown, QRgb color)
{
    if (!pictures)
        return false;
    struct Shape {
        QTransform place;
        QRectF box;
        QImage standIn;
    };
    std::vector<Shape> shapes;
    shapes.reserve(placed.size());
    for (const verticaltext::PlacedGlyph& g : placed) {
        if (g.outline.isEmpty())
            continue;
        const QRectF outline = g.outline.controlPointRect();
        const QRectF placed = g.place.mapRect(outline);
        if (!placed.intersects(shown))
            continue;
        // A glyph far larger than any page is left to the outlines cut to what shows.
        const QRectF device = frame.mapRect(placed);
        if (device.width() > 1e6 || device.height() > 1e6)
            return false;
        // The box a little larger than the outline: its edges clip nothing of it.
        const double margin = std::max(outline.width(), outline.height()) / 32 + 1;
        const QRectF box = outline.adjusted(-margin, -margin, margin, margin);
        const QImage standIn =
            pictures->ShapeStandIn(CPrintedPictures::PathContent(g.outline), box, color);
        if (standIn.isNull())
            return false;
        shapes.push_back({g.place, box, standIn});
    }
    for (const Shape& shape : shapes) {
        painter->setTransform(shape.place * frame);
        painter->drawImage(shape.box, shape.standIn);
    }
    painter->setTransform(frame);
    return true;
}

// Fonts prepared lately on this thread, by what they were made from: a frame that fits its
// text tries sizes again and again, and every label of a job asks for the same fonts. Qt's
// font objects stay on the thread that made them.
struct PreparedFont {
    LOGFONT log;
    double sx = 0, sy = 0;
    int dpiY = 0;
    bool mono = false;
    QFont font;
    double ascent = 0, descent = 0, leading = 0, em = 0;
    bool vertical = false;
    bool syntheticBold = false;
    std::shared_ptr<FontMeasures> measures;
};

std::vector<PreparedFont>& PreparedFonts()
{
    thread_local std::vector<PreparedFont> kept; // the most recent first
    return kept;
}

const PreparedFont* FindPrepared(const LOGFONT& lf, double sx, double sy, int dpiY, bool mono)
{
    auto& kept = PreparedFonts();
    for (std::size_t i = 0; i < kept.size(); ++i) {
        const PreparedFont& f = kept[i];
        if (f.sx == sx && f.sy == sy && f.dpiY == dpiY && f.mono == mono &&
            std::memcmp(&f.log, &lf, sizeof lf) == 0) {
            std::rotate(kept.begin(), kept.begin() + std::ptrdiff_t(i),
                        kept.begin() + std::ptrdiff_t(i) + 1);
            return &kept.front();
        }
    }
    return nullptr;
}

void KeepPrepared(PreparedFont font)
{
    constexpr std::size_t kKept = 32;
    auto& kept = PreparedFonts();
    if (kept.size() >= kKept)
        kept.pop_back();
    kept.insert(kept.begin(), std::move(font));
}

// The advances of a face at the measuring size, kept on this thread for every size of it.
std::shared_ptr<ReferenceAdvances> FaceAdvances(const QFont& font, bool vertical)
{
    struct Kept {
        QString key;
        bool vertical;
        std::shared_ptr<ReferenceAdvances> advances;
    };
    thread_local std::vector<Kept> kept; // the most recent first
    const QString key = font.key();
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (kept[i].vertical == vertical && kept[i].key == key) {
            std::rotate(kept.begin(), kept.begin() + std::ptrdiff_t(i),
                        kept.begin() + std::ptrdiff_t(i) + 1);
            return kept.front().advances;
        }
    }
    constexpr std::size_t kKept = 32;
    if (kept.size() >= kKept)
        kept.pop_back();
    auto advances = std::make_shared<ReferenceAdvances>();
    advances->font = font;
    advances->vertical = vertical;
    kept.insert(kept.begin(), Kept{key, vertical, advances});
    return advances;
}

const DcData::FontCache& PrepareFont(DcData* d)
{
    auto& c = d->fontCache;
    const auto* data = static_cast<const FontData*>(d->s.font.get());
    const double sx = ScaleX(d->s), sy = ScaleY(d->s);
    if (c.data && c.data == data && c.sx == sx && c.sy == sy)
        return c;
    const double ky = sy > 0 ? sy : 1.0, kx = sx > 0 ? sx : 1.0;
    LOGFONT lf = data ? data->log : LOGFONT();
    if (const PreparedFont* f = FindPrepared(lf, sx, sy, d->dpiY, d->Mono())) {
        c.ref = d->s.font;
        c.data = data;
        c.sx = sx;
        c.sy = sy;
        c.font = f->font;
        c.ascent = f->ascent;
        c.descent = f->descent;
        c.leading = f->leading;
        c.em = f->em;
        c.vertical = f->vertical;
        c.syntheticBold = f->syntheticBold;
        c.measures = f->measures;
        return c;
    }
    const std::string face(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE));
    QFont font(MapFaceName(face));
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(false);
    font.setStyleStrategy(lf.lfQuality == NONANTIALIASED_QUALITY || d->Mono()
                              ? QFont::NoAntialias
                              : QFont::PreferAntialias);
    font.setWeight(lf.lfWeight > 0 ? QFont::Weight(std::clamp<int>(lf.lfWeight, 1, 1000))
                                   : QFont::Normal);
    font.setItalic(lf.lfItalic != 0);
    font.setUnderline(lf.lfUnderline != 0);
    font.setStrikeOut(lf.lfStrikeOut != 0);
    const bool vertical = IsVerticalFace(face);
    QFont reference = font;
    reference.setPixelSize(kMeasurePixels);
    const QFontMetricsF rm(reference);
    // The em in logical units: a negative height is the em, a positive one the cell, none the
    // system's 16 pixels (of a 96 dpi device).
    double em;
    if (lf.lfHeight < 0) {
        em = -double(lf.lfHeight);
    } else {
        const double cell = lf.lfHeight > 0 ? double(lf.lfHeight) : 16.0 * d->dpiY / 96.0 / ky;
        const double height = rm.ascent() + rm.descent();
        em = height > 0 ? cell * kMeasurePixels / height : cell;
    }
    // A font larger than the device can show is measured as large as it is drawn.
    em = std::min(em, 16384.0 / ky);
    const int pixels = int(std::clamp(RoundHalfAway(em * ky), 1.0, 16384.0));
    font.setPixelSize(pixels);
    const double toLogical = em / kMeasurePixels;
    // A width asked for: the natural average width stretched to it, in whole percents.
    int stretch = 100;
    if (lf.lfWidth != 0) {
        const double natural = rm.averageCharWidth() * toLogical;
        if (natural > 0)
            stretch = int(std::clamp(RoundHalfAway(100.0 * std::abs(double(lf.lfWidth)) / natural),
                                     1.0, 4000.0));
    }
    // On the device the glyphs take the mapping's x scale as their positions do.
    const int deviceStretch = int(std::clamp(RoundHalfAway(stretch * kx / ky), 1.0, 4000.0));
    if (lf.lfWidth != 0 || deviceStretch != 100)
        font.setStretch(deviceStretch);
    c.ref = d->s.font;
    c.data = data;
    c.sx = sx;
    c.sy = sy;
    c.font = font;
    c.em = pixels;
    c.vertical = vertical;
    c.syntheticBold = syntheticbold::Wanted(font);
    auto& m = *(c.measures = std::make_shared<FontMeasures>());
    m.toLogical = toLogical;
    m.stretch = stretch / 100.0;
    m.em = em;
    if (vertical) { // advances down the column, of the stretched and perhaps emboldened face
        QFont measured = reference;
        if (stretch != 100)
            measured.setStretch(stretch);
        m.advances = FaceAdvances(measured, true);
    } else { // the regular face's advances for synthetic bold, widened as drawn
        QFont measured = reference;
        if (c.syntheticBold) {
            measured.setWeight(QFont::Normal);
            m.widening = syntheticbold::Widening(reference) * toLogical;
        }
        m.advances = FaceAdvances(measured, false);
    }
    m.ascent = rm.ascent() * toLogical;
    m.descent = rm.descent() * toLogical;
    m.leading = rm.leading() * toLogical;
    m.averageCharWidth = rm.averageCharWidth() * toLogical * m.stretch;
    m.maxWidth = rm.maxWidth() * toLogical * m.stretch;
    m.fixedPitch = QFontInfo(reference).fixedPitch();
    c.ascent = m.ascent * sy;
    c.descent = m.descent * sy;
    c.leading = m.leading * sy;
    PreparedFont kept;
    kept.log = lf;
    kept.sx = sx;
    kept.sy = sy;
    kept.dpiY = d->dpiY;
    kept.mono = d->Mono();
    kept.font = c.font;
    kept.ascent = c.ascent;
    kept.descent = c.descent;
    kept.leading = c.leading;
    kept.em = c.em;
    kept.vertical = c.vertical;
    kept.syntheticBold = c.syntheticBold;
    kept.measures = c.measures;
    KeepPrepared(std::move(kept));
    return c;
}

// The advance of a character in logical units, along the line or down the column.
double LogicalAdvance(const FontMeasures& m, QChar ch)
{
    const double a = m.advances->Advance(ch) * m.toLogical;
    return m.advances->vertical ? a : a * m.stretch;
}

// The glyph runs of a character in the prepared font, laid out once per font and thread. A
// printer draws them as it would draw the character's text, without asking Qt's font database
// (and taking its lock) for every character.
const QList<QGlyphRun>& GlyphRuns(const DcData::FontCache& fc, QChar ch)
{
    const auto [at, added] = fc.measures->glyphs.try_emplace(ch.unicode());
    if (added) {
        QTextLayout layout(QString(ch), fc.font);
        layout.beginLayout();
        const QTextLine line = layout.createLine();
        layout.endLayout();
        QList<QGlyphRun> runs = line.glyphRuns();
        for (QGlyphRun& run : runs) {
            QList<QPointF> positions = run.positions();
            for (QPointF& p : positions)
                p.ry() -= line.ascent();
            run.setPositions(positions);
        }
        at->second = std::move(runs);
    }
    return at->second;
}

// Text whose em is taller than this (device pixels) is drawn as outlines built at this size and
// scaled up, never through a Qt font that large: Qt renders and caches glyph images of some
// fonts whatever their size, and a damaged file's absurd font size would make it allocate
// gigabytes.
constexpr int kMaxGlyphPixels = 256;

bool DrawsOutlines(const DcData::FontCache& fc)
{
    return fc.em > kMaxGlyphPixels;
}

// Adds the outline of a character with its baseline origin at the point.
void AddGlyph(QPainterPath* path, const DcData::FontCache& fc, const QPointF& at, QChar ch)
{
    if (!DrawsOutlines(fc)) {
        path->addText(at, fc.font, QString(ch));
        return;
    }
    QFont capped = fc.font;
    capped.setPixelSize(kMaxGlyphPixels);
    QPainterPath glyph;
    glyph.addText(QPointF(), capped, QString(ch));
    const double k = fc.em / kMaxGlyphPixels;
    path->addPath(QTransform(k, 0, 0, k, at.x(), at.y()).map(glyph));
}

struct TextRun {
    QString text;
    std::vector<double> advances; // device pixels per character
    double width = 0;
    double logicalWidth = 0; // what the text measures (logical units)
};

TextRun MeasureRun(DcData* d, const QString& text, const std::vector<int>* dx)
{
    const auto& fc = PrepareFont(d);
    const FontMeasures& m = *fc.measures;
    TextRun run;
    run.text = text;
    const double sx = ScaleX(d->s);
    const double extra = d->s.charExtra + m.widening;
    run.advances.resize(std::size_t(text.size()));
    for (int i = 0; i < text.size(); ++i) {
        const double a = dx && std::size_t(i) < dx->size() ? double((*dx)[std::size_t(i)])
                                                           : LogicalAdvance(m, text[i]) + extra;
        run.advances[std::size_t(i)] = a * sx;
        run.width += a * sx;
        run.logicalWidth += a;
    }
    return run;
}

// Per-character logical advances of CP932 text from per-byte ones (a pair adds both).
std::vector<int> CharAdvances(const char* text, int count, const int* dx)
{
    std::vector<int> out;
    const std::string_view s(text, std::size_t(count));
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = cp932::CharLength(s, i);
        int a = 0;
        for (std::size_t k = 0; k < n; ++k)
            a += dx[i + k];
        out.push_back(a);
        i += n;
    }
    return out;
}

bool DrawRun(DcData* d, int x, int y, UINT options, const RECT* rect, const TextRun& run)
{
    const auto& fc = PrepareFont(d);
    DcState& s = d->s;
    const bool updateCp = (s.textAlign & TA_UPDATECP) != 0;
    const POINT ref = updateCp ? s.current : POINT{x, y};
    const QPointF origin(ToDevice(s, ref.x, ref.y));
    const auto* fontData = static_cast<const FontData*>(s.font.get());
    const double angle = fontData ? fontData->log.lfEscapement / 10.0 : 0.0;
    const UINT horizontal = s.textAlign & (TA_CENTER | TA_RIGHT | TA_LEFT);
    double ox = 0;
    if (horizontal == TA_CENTER)
        ox = -run.width / 2;
    else if (horizontal == TA_RIGHT)
        ox = -run.width;
    double oy;
    if ((s.textAlign & TA_BASELINE) == TA_BASELINE)
        oy = 0;
    else if (s.textAlign & TA_BOTTOM)
        oy = -fc.descent;
    else
        oy = fc.ascent;
    const double radians = angle * M_PI / 180.0;
    if (updateCp) {
        double move = 0;
        if (horizontal == TA_LEFT)
            move = run.width;
        else if (horizontal == TA_RIGHT)
            move = -run.width;
        const QPointF end = origin + QPointF(std::cos(radians) * move, -std::sin(radians) * move);
        const QPointF logical = ToLogicalF(s, end.x(), end.y());
        s.current =
            POINT{ClampToInt(RoundHalfAway(logical.x())), ClampToInt(RoundHalfAway(logical.y()))};
    }
    QTransform frame;
    frame.translate(origin.x(), origin.y());
    frame.rotate(-angle);

    // Glyph outlines into an open path.
    if (d->pathOpen) {
        if (fc.vertical) { // upright and turned characters down the column
            d->path.addPath(frame.map(verticaltext::RunOutlineFor(fc.font, run.text, run.advances,
                                                                  ox, oy, fc.ascent, fc.descent)));
            return true;
        }
        QPainterPath glyphs;
        if (fc.syntheticBold) {
            glyphs = syntheticbold::RunOutline(fc.font, run.text, run.advances, ox, oy);
        } else {
            double pos = ox;
            for (int i = 0; i < run.text.size(); ++i) {
                AddGlyph(&glyphs, fc, QPointF(pos, oy), run.text[i]);
                pos += run.advances[std::size_t(i)];
            }
        }
        d->path.addPath(frame.map(glyphs));
        return true;
    }

    QRect opaqueRect;
    if (rect && (options & (ETO_OPAQUE | ETO_CLIPPED)))
        opaqueRect = DeviceRect(s, rect->left, rect->top, rect->right, rect->bottom);
    QRegion visible = d->Visible();
    if ((options & ETO_CLIPPED) && rect)
        visible = visible.intersected(opaqueRect);

    QPainter* painter = nullptr;
    std::unique_ptr<QPainter> own;
    if (d->kind == Target::Printer) {
        painter = d->ClippedPrinter();
        if (!painter)
            return false;
        painter->save();
    } else {
        QImage* image = d->TargetImage();
        if (!image || image->isNull())
            return false;
        own = std::make_unique<QPainter>(image);
        painter = own.get();
    }
    // A printer's painter holds the DC's clip already.
    if (d->kind != Target::Printer || (options & ETO_CLIPPED))
        painter->setClipRegion(visible);
    painter->setRenderHint(QPainter::TextAntialiasing, !d->Mono());
    const QColor back = QColor::fromRgb(d->Color(s.bkColor));
    if ((options & ETO_OPAQUE) && rect && !opaqueRect.isEmpty())
        painter->fillRect(opaqueRect, back);
    painter->setTransform(frame);
    const QRectF cell(ox, oy - fc.ascent, run.width, fc.ascent + fc.descent);
    if (s.bkMode == OPAQUE && run.width > 0)
        painter->fillRect(cell, back);
    painter->setFont(fc.font);
    painter->setPen(QColor::fromRgb(d->Color(s.textColor)));
    double pos = ox;
    const QFontMetricsF m(fc.font);
    const bool outlines = DrawsOutlines(fc);
    // On a printer the character's glyphs come out as its text would; lines under or through
    // the text are left to Qt's own text drawing.
    const bool glyphRuns = d->kind == Target::Printer && !fc.font.underline() &&
        !fc.font.strikeOut() && !fc.font.overline();
    QPainterPath glyphs;
    glyphs.setFillRule(Qt::WindingFill);
    // Vertical faces: upright full-width characters with the font's vertical forms and
    // half-width ones turned along the column, always as outlines.
    // Bold without a bold face: emboldened outlines, as measured.
    QPainterPath lines;
    const bool ownOutlines = fc.vertical || fc.syntheticBold;
    std::vector<verticaltext::PlacedGlyph> placed;
    if (fc.vertical)
        placed = verticaltext::RunGlyphsFor(fc.font, run.text, run.advances, ox, oy, fc.ascent,
                                            fc.descent);
    else if (fc.syntheticBold) {
        placed = syntheticbold::RunGlyphs(fc.font, run.text, run.advances, ox, oy);
        // The lines Qt would draw with its own text.
        const double w = std::max(1.0, m.lineWidth());
        if (fc.font.underline())
            lines.addRect(QRectF(ox, oy + m.underlinePos(), run.width, w));
        if (fc.font.strikeOut())
            lines.addRect(QRectF(ox, oy - m.strikeOutPos(), run.width, w));
    }
    for (int i = 0; !ownOutlines && i < run.text.size(); ++i) {
        const QChar ch = run.text[i];
        const double adv = run.advances[std::size_t(i)];
        if (!ch.isSpace()) {
            if (outlines)
                AddGlyph(&glyphs, fc, QPointF(pos, oy), ch);
            else if (glyphRuns)
                for (const QGlyphRun& run : GlyphRuns(fc, ch))
                    painter->drawGlyphRun(QPointF(pos, oy), run);
            else
                painter->drawText(QPointF(pos, oy), QString(ch));
        }
        pos += adv;
    }
    // Only the part that can show: the outlines of a huge glyph reach far off the surface.
    const QRectF shown = frame.inverted().mapRect(QRectF(visible.boundingRect()));
    bool shapes = false;
    if (!placed.empty()) {
        shapes = DrawGlyphShapes(painter, d->PrintedShapes(), placed, frame,
                                 shown.adjusted(-2, -2, 2, 2), d->Color(s.textColor));
        if (!shapes)
            glyphs = verticaltext::JoinGlyphs(placed);
    }
    if (shapes && !lines.isEmpty()) {
        painter->setRenderHint(QPainter::Antialiasing,
                               !d->Mono() && !(fc.font.styleStrategy() & QFont::NoAntialias));
        painter->fillPath(lines, QColor::fromRgb(d->Color(s.textColor)));
    }
    if (!glyphs.isEmpty()) {
        QPainterPath window;
        window.addRect(shown.adjusted(-2, -2, 2, 2));
        painter->setRenderHint(QPainter::Antialiasing,
                               !d->Mono() && !(fc.font.styleStrategy() & QFont::NoAntialias));
        painter->fillPath(glyphs.intersected(window), QColor::fromRgb(d->Color(s.textColor)));
        if (!lines.isEmpty())
            painter->fillPath(lines, QColor::fromRgb(d->Color(s.textColor)));
    }
    if (d->kind == Target::Printer)
        painter->restore();
    own.reset();
    QRect touched = GrownPixelBounds(frame.mapRect(cell), 2);
    if (!opaqueRect.isEmpty())
        touched |= opaqueRect;
    d->Touch(touched);
    return true;
}

QString FromCp932(const char* text, int count)
{
    if (!text || count <= 0)
        return QString();
    return cp932::ToQString(std::string_view(text, std::size_t(count)));
}

} // namespace

BOOL CDC::TextOut(int x, int y, const char* text, int count)
{
    return ExtTextOut(x, y, 0, nullptr, text, count, nullptr);
}

BOOL CDC::TextOut(int x, int y, const std::string& text)
{
    return TextOut(x, y, text.data(), int(text.size()));
}

BOOL CDC::TextOutW(int x, int y, const QString& text)
{
    return ExtTextOutW(x, y, 0, nullptr, text, nullptr);
}

BOOL CDC::ExtTextOut(int x, int y, UINT options, const RECT* rect, const char* text, int count,
                     const int* dx)
{
    if (!m_hDC || count < 0 || (count > 0 && !text))
        return FALSE;
    const QString s = FromCp932(text, count);
    if (dx && count > 0) {
        const std::vector<int> advances = CharAdvances(text, count, dx);
        return DrawRun(m_hDC, x, y, options, rect, MeasureRun(m_hDC, s, &advances));
    }
    return DrawRun(m_hDC, x, y, options, rect, MeasureRun(m_hDC, s, nullptr));
}

BOOL CDC::ExtTextOutW(int x, int y, UINT options, const RECT* rect, const QString& text,
                      const int* dx)
{
    if (!m_hDC)
        return FALSE;
    if (dx) {
        const std::vector<int> advances(dx, dx + text.size());
        return DrawRun(m_hDC, x, y, options, rect, MeasureRun(m_hDC, text, &advances));
    }
    return DrawRun(m_hDC, x, y, options, rect, MeasureRun(m_hDC, text, nullptr));
}

SIZE CDC::GetTextExtentW(const QString& text) const
{
    if (!m_hDC)
        return SIZE{};
    const TextRun run = MeasureRun(m_hDC, text, nullptr);
    const FontMeasures& m = *PrepareFont(m_hDC).measures;
    return SIZE{ClampToInt(RoundHalfAway(run.logicalWidth)),
                ClampToInt(RoundHalfAway(m.ascent) + RoundHalfAway(m.descent))};
}

SIZE CDC::GetTextExtent(const char* text, int count) const
{
    return GetTextExtentW(FromCp932(text, count));
}

SIZE CDC::GetTextExtent(const std::string& text) const
{
    return GetTextExtent(text.data(), int(text.size()));
}

BOOL CDC::GetTextMetrics(TEXTMETRIC* metrics) const
{
    if (!m_hDC || !metrics)
        return FALSE;
    const FontMeasures& m = *PrepareFont(m_hDC).measures;
    auto round = [](double v) { return LONG(ClampToInt(RoundHalfAway(v))); };
    const auto* data = static_cast<const FontData*>(m_hDC->s.font.get());
    const LOGFONT lf = data ? data->log : LOGFONT();
    TEXTMETRIC tm;
    tm.tmAscent = round(m.ascent);
    tm.tmDescent = round(m.descent);
    tm.tmHeight = tm.tmAscent + tm.tmDescent;
    tm.tmInternalLeading = round(std::max(0.0, m.ascent + m.descent - m.em));
    tm.tmExternalLeading = round(std::max(0.0, m.leading));
    tm.tmAveCharWidth = round(m.averageCharWidth);
    tm.tmMaxCharWidth = round(m.maxWidth);
    tm.tmWeight = lf.lfWeight > 0 ? lf.lfWeight : FW_NORMAL;
    tm.tmOverhang = 0;
    tm.tmDigitizedAspectX = m_hDC->dpiX;
    tm.tmDigitizedAspectY = m_hDC->dpiY;
    tm.tmFirstChar = 0x20;
    tm.tmLastChar = 0xFC;
    tm.tmDefaultChar = 0x81;
    tm.tmBreakChar = 0x20;
    tm.tmItalic = lf.lfItalic ? 1 : 0;
    tm.tmUnderlined = lf.lfUnderline ? 1 : 0;
    tm.tmStruckOut = lf.lfStrikeOut ? 1 : 0;
    const bool fixed = m.fixedPitch;
    tm.tmPitchAndFamily = BYTE((fixed ? 0 : TMPF_FIXED_PITCH) | TMPF_VECTOR | TMPF_TRUETYPE |
                               (lf.lfPitchAndFamily & 0xF0));
    tm.tmCharSet = lf.lfCharSet == DEFAULT_CHARSET ? SHIFTJIS_CHARSET : lf.lfCharSet;
    *metrics = tm;
    return TRUE;
}

int CDC::GetTextFace(int count, char* faceName) const
{
    if (!m_hDC)
        return 0;
    const auto* data = static_cast<const FontData*>(m_hDC->s.font.get());
    const std::string face = data
        ? std::string(data->log.lfFaceName, strnlen(data->log.lfFaceName, LF_FACESIZE))
        : std::string();
    if (!faceName || count <= 0)
        return int(face.size()) + 1;
    const std::size_t n = std::min(face.size(), std::size_t(count - 1));
    std::memcpy(faceName, face.data(), n);
    faceName[n] = 0;
    return int(n);
}

QFont CDC::GetQFont() const
{
    return m_hDC ? PrepareFont(m_hDC).font : QFont();
}

int CDC::DrawText(const std::string& text, RECT* rect, UINT format)
{
    return DrawText(text.data(), int(text.size()), rect, format);
}

int CDC::DrawText(const char* text, int count, RECT* rect, UINT format)
{
    if (!m_hDC || !rect || count < -1)
        return 0;
    if (count == -1)
        count = text ? int(std::strlen(text)) : 0;
    QString all = FromCp932(text, count);
    if (!(format & DT_NOPREFIX)) {
        QString stripped;
        for (int i = 0; i < all.size(); ++i) {
            if (all[i] == QLatin1Char('&') && i + 1 < all.size())
                ++i;
            stripped += all[i];
        }
        all = stripped;
    }
    if (format & DT_EXPANDTABS)
        all.replace(QLatin1Char('\t'), QStringLiteral("        "));
    TEXTMETRIC tm;
    GetTextMetrics(&tm);
    const int lineHeight = std::max<LONG>(1, tm.tmHeight);
    const int width = rect->right - rect->left;
    // Lines: explicit breaks, then wrapping at the width.
    QStringList lines;
    if (format & DT_SINGLELINE) {
        QString one = all;
        one.remove(QLatin1Char('\r'));
        one.replace(QLatin1Char('\n'), QLatin1Char(' '));
        lines << one;
    } else {
        all.remove(QLatin1Char('\r'));
        for (const QString& paragraph : all.split(QLatin1Char('\n'))) {
            if (!(format & DT_WORDBREAK)) {
                lines << paragraph;
                continue;
            }
            QString line;
            for (const QChar ch : paragraph) {
                const QString next = line + ch;
                if (!line.isEmpty() && GetTextExtentW(next).cx > width) {
                    // Break after the last space when there is one, else before this character.
                    const int space = line.lastIndexOf(QLatin1Char(' '));
                    if (ch.unicode() < 0x80 && ch != QLatin1Char(' ') && space > 0) {
                        lines << line.left(space);
                        line = line.mid(space + 1) + ch;
                    } else {
                        lines << line;
                        line = ch == QLatin1Char(' ') ? QString() : QString(ch);
                    }
                } else {
                    line = next;
                }
            }
            lines << line;
        }
    }
    const int total = lineHeight * int(lines.size());
    if (format & DT_CALCRECT) {
        int widest = 0;
        for (const QString& line : lines)
            widest = std::max<int>(widest, GetTextExtentW(line).cx);
        rect->right = rect->left + widest;
        rect->bottom = rect->top + total;
        return total;
    }
    int top = rect->top;
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            top = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
        else if (format & DT_BOTTOM)
            top = rect->bottom - lineHeight;
    }
    const int saved = SaveDC();
    if (!(format & DT_NOCLIP))
        IntersectClipRect(rect);
    SetTextAlign(TA_LEFT | TA_TOP);
    for (const QString& line : lines) {
        const int w = GetTextExtentW(line).cx;
        int x = rect->left;
        if (format & DT_CENTER)
            x = rect->left + (width - w) / 2;
        else if (format & DT_RIGHT)
            x = rect->right - w;
        TextOutW(x, top, line);
        top += lineHeight;
    }
    RestoreDC(saved);
    return total;
}
