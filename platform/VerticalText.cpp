/*
 * Finds the glyphs of vertical text and gives them as Qt paths placed along a line. A QFont goes
 * through FontFor to a cached Font and through StyleFor to its size, stretch, slant and
 * emboldening; Place then chooses glyph and origin with HarfBuzz, GlyphOutline fetches the shape
 * with FreeType, and RunGlyphs joins both in a transform per character. Opened files and what was
 * asked of them sit in one Registry shared by all threads. Its mutex is not recursive, so code
 * holding it must not call a function that locks it again.
 */
#include "VerticalText.h"

#include "FaceNames.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <hb.h>

#include <QFont>
#include <QTransform>

#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <unordered_map>

namespace verticaltext {

// One font file: HarfBuzz for the alternates and vertical metrics, FreeType for outlines, and
// what has been asked of it so far.
struct Font::Face {
    hb_blob_t* blob = nullptr;
    hb_face_t* hbFace = nullptr;
    hb_font_t* hbFont = nullptr;
    FT_Face ftFace = nullptr;
    // Font units per em, also set as the HarfBuzz scale, so that advances, offsets and outlines
    // share one unit.
    double upem = 1000;
    bool hasItalic = false;
    bool hasBold = false;
    std::unordered_map<char32_t, GlyphPlacement> placements;
    // Characters without a glyph in this face, remembered so that they are not looked up again;
    // only the presence of the key counts.
    std::unordered_map<char32_t, bool> missing;
    // Keyed by glyph and whether it is emboldened, in font units, so one entry serves all sizes.
    std::map<std::pair<unsigned, bool>, QPainterPath> outlines;

    // The HarfBuzz objects are reference counted and hold on to what they were made from; each
    // call here gives up only this struct's own reference.
    ~Face()
    {
        if (hbFont)
            hb_font_destroy(hbFont);
        if (hbFace)
            hb_face_destroy(hbFace);
        if (blob)
            hb_blob_destroy(blob);
        if (ftFace)
            FT_Done_Face(ftFace);
    }
};

namespace {

struct Registry {
    std::mutex mutex;
    FT_Library library = nullptr;
    // Keyed by path and face index. A null entry marks a file that could not be used, so it is not
    // opened again.
    std::map<std::pair<std::string, int>, std::unique_ptr<Font::Face>> faces;
    std::map<std::tuple<QString, int, bool>, std::pair<QString, int>> files;
    // Held by pointer and not erased while the program runs, because FontFor hands out references
    // to them.
    std::map<std::tuple<QString, int, bool>, std::unique_ptr<Font>> fonts;

    ~Registry()
    {
        // The faces must go before the library they belong to. Left to the members' own
        // destruction, they would be closed after FT_Done_FreeType.
        faces.clear();
        if (library)
            FT_Done_FreeType(library);
    }
};

Registry& Reg()
{
    static Registry registry;
    return registry;
}

// Opens (once) the face of a file; null when it cannot be read. Caller holds the lock.
Font::Face* OpenFace(const QString& file, int index)
{
    Registry& r = Reg();
    if (file.isEmpty())
        return nullptr;
    const auto key = std::make_pair(file.toStdString(), index);
    auto it = r.faces.find(key);
    if (it != r.faces.end())
        return it->second.get();
    std::unique_ptr<Font::Face> face;
    if (!r.library && FT_Init_FreeType(&r.library) != 0)
        r.library = nullptr;
    FT_Face ft = nullptr;
    // Faces holding only bitmaps are refused, since they have no outlines to draw.
    if (r.library && FT_New_Face(r.library, key.first.c_str(), index, &ft) == 0 &&
        FT_IS_SCALABLE(ft)) {
        face = std::make_unique<Font::Face>();
        face->ftFace = ft;
        face->upem = ft->units_per_EM > 0 ? ft->units_per_EM : 1000;
        face->hasItalic = (ft->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
        face->hasBold = (ft->style_flags & FT_STYLE_FLAG_BOLD) != 0;
        face->blob = hb_blob_create_from_file(key.first.c_str());
        face->hbFace = hb_face_create(face->blob, unsigned(index));
        face->hbFont = hb_font_create(face->hbFace);
        hb_font_set_scale(face->hbFont, int(face->upem), int(face->upem));
    } else if (ft) {
        // Opened but not scalable: no Face has taken it over, so it is closed here.
        FT_Done_Face(ft);
    }
    Font::Face* raw = face.get();
    // Stored even when null, which is how a failure is remembered.
    r.faces.emplace(key, std::move(face));
    return raw;
}

// FreeType outline (font units) to a path.
struct PathSink {
    QPainterPath path;
    bool open = false;
};

// FreeType does not report the end of a contour, so each new one closes the one before, and
// GlyphOutline closes the last. Answering 0 lets the decomposition go on; another value would stop
// it.
int MoveTo(const FT_Vector* to, void* user)
{
    auto* s = static_cast<PathSink*>(user);
    if (s->open)
        s->path.closeSubpath();
    s->path.moveTo(double(to->x), double(to->y));
    s->open = true;
    return 0;
}

int LineTo(const FT_Vector* to, void* user)
{
    static_cast<PathSink*>(user)->path.lineTo(double(to->x), double(to->y));
    return 0;
}

int ConicTo(const FT_Vector* c, const FT_Vector* to, void* user)
{
    static_cast<PathSink*>(user)->path.quadTo(double(c->x), double(c->y), double(to->x),
                                              double(to->y));
    return 0;
}

int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user)
{
    static_cast<PathSink*>(user)->path.cubicTo(double(c1->x), double(c1->y), double(c2->x),
                                               double(c2->y), double(to->x), double(to->y));
    return 0;
}

} // namespace

// Place and RunGlyphs follow this answer: true stands the character upright in the line, false
// lays it on its side with its horizontal advance. U+3042 gives true, U+FF71 and "A" give false.
bool IsUpright(char32_t ch)
{
    // The one-byte characters of code page 932: ASCII (with the yen sign and overline that
    // stand at 0x5C and 0x7E in some mappings) and the half-width katakana.
    if (ch < 0x80 || ch == 0xA5 || ch == 0x203E)
        return false;
    if (ch >= 0xFF61 && ch <= 0xFF9F)
        return false;
    return true;
}

// The file search runs once per family, weight and slant, and an empty result is kept too. The
// Font then has no face: lookups fail, outlines are empty and UnitsPerEm is 1000. The lock is held
// here because OpenFace does not take it.
Font::Font(const QString& family, int weight, bool italic)
{
    Registry& r = Reg();
    std::lock_guard<std::mutex> lock(r.mutex);
    const auto key = std::make_tuple(family, weight, italic);
    auto it = r.files.find(key);
    if (it == r.files.end()) {
        int index = 0;
        const QString file = FindFontFile(family, weight, italic, &index);
        it = r.files.emplace(key, std::make_pair(file, index)).first;
    }
    m_face = OpenFace(it->second.first, it->second.second);
}

Font::Font(const QString& file, int faceIndex)
{
    Registry& r = Reg();
    std::lock_guard<std::mutex> lock(r.mutex);
    m_face = OpenFace(file, faceIndex);
}

// Read without the lock, as is the bold flag: both are set before the face is shared and do not
// change afterwards.
bool Font::HasItalicForm() const
{
    return m_face && m_face->hasItalic;
}

bool Font::HasBoldForm() const
{
    return m_face && m_face->hasBold;
}

// Not zero even without a face, so callers may divide by it.
double Font::UnitsPerEm() const
{
    return m_face ? m_face->upem : 1000.0;
}

// Gives the glyph, advance and offsets in font units, from the cache when the character was asked
// before. On false, out holds the defaults.
bool Font::Place(char32_t ch, GlyphPlacement& out) const
{
    out = GlyphPlacement{};
    if (!m_face)
        return false;
    std::lock_guard<std::mutex> lock(Reg().mutex);
    auto known = m_face->placements.find(ch);
    if (known != m_face->placements.end()) {
        out = known->second;
        return true;
    }
    if (m_face->missing.count(ch))
        return false;
    FT_UInt plain = FT_Get_Char_Index(m_face->ftFace, FT_ULong(ch));
    if (plain == 0) {
        m_face->missing.emplace(ch, true);
        return false;
    }
    GlyphPlacement p;
    p.upright = IsUpright(ch);
    if (p.upright) {
        // The character is shaped alone, so the result does not depend on its neighbours and can
        // be cached by character. The vertical direction and the two features bring the upright
        // forms of brackets and the like where the font has them.
        hb_buffer_t* buffer = hb_buffer_create();
        const uint32_t text[1] = {uint32_t(ch)};
        hb_buffer_add_utf32(buffer, text, 1, 0, 1);
        hb_buffer_set_direction(buffer, HB_DIRECTION_TTB);
        hb_buffer_set_script(buffer, HB_SCRIPT_HAN);
        hb_buffer_set_language(buffer, hb_language_from_string("ja", -1));
        hb_feature_t features[2];
        hb_feature_from_string("vert", -1, &features[0]);
        hb_feature_from_string("vrt2", -1, &features[1]);
        hb_shape(m_face->hbFont, buffer, features, 2);
        unsigned count = 0;
        const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
        const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, nullptr);
        if (count >= 1 && info[0].codepoint != 0) {
            p.glyph = info[0].codepoint;
            // HarfBuzz counts y upwards, so going down the line is negative: -1000 becomes an
            // advance of 1000.
            p.advance = -double(pos[0].y_advance);
            p.offsetX = double(pos[0].x_offset);
            p.offsetY = double(pos[0].y_offset);
        } else {
            p.glyph = plain;
            p.advance = m_face->upem;
            // Without a shaped glyph the origin is set at half the width and 0.88 em above the
            // base line: a glyph 1000 wide at 1000 units per em gets the offsets -500 and -880.
            p.offsetX = -double(hb_font_get_glyph_h_advance(m_face->hbFont, plain)) / 2;
            p.offsetY = -m_face->upem * 0.88;
        }
        // An advance of zero or less would set the next character on top of this one.
        if (p.advance <= 0)
            p.advance = m_face->upem;
        hb_buffer_destroy(buffer);
    } else {
        p.glyph = plain;
        p.advance = double(hb_font_get_glyph_h_advance(m_face->hbFont, plain));
    }
    m_face->placements.emplace(ch, p);
    out = p;
    return true;
}

unsigned Font::VerticalGlyph(char32_t ch) const
{
    GlyphPlacement p;
    return Place(ch, p) ? p.glyph : 0;
}

// The plain glyph from the character map, without vertical forms; 0 when there is none. The lock
// is needed because a FreeType face must not be used by two threads at once.
unsigned Font::HorizontalGlyph(char32_t ch) const
{
    if (!m_face)
        return 0;
    std::lock_guard<std::mutex> lock(Reg().mutex);
    return FT_Get_Char_Index(m_face->ftFace, FT_ULong(ch));
}

QPainterPath Font::GlyphOutline(unsigned glyph, bool embolden) const
{
    if (!m_face)
        return QPainterPath();
    std::lock_guard<std::mutex> lock(Reg().mutex);
    const auto key = std::make_pair(glyph, embolden);
    auto it = m_face->outlines.find(key);
    if (it != m_face->outlines.end())
        return it->second;
    PathSink sink;
    // Unscaled loading gives font units, which RunGlyphs scales to the wanted size.
    if (FT_Load_Glyph(m_face->ftFace, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP) == 0 &&
        m_face->ftFace->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
        FT_Outline& outline = m_face->ftFace->glyph->outline;
        if (embolden) {
            // A 24th of the em, rounded to whole units: 42 for 1000 units, 85 for 2048. This
            // changes only the loaded glyph, which the next load replaces, so the regular outline
            // is unaffected.
            const FT_Pos strength = FT_Pos(std::lround(m_face->upem / 24));
            FT_Outline_EmboldenXY(&outline, strength, strength);
        }
        FT_Outline_Funcs funcs{};
        funcs.move_to = MoveTo;
        funcs.line_to = LineTo;
        funcs.conic_to = ConicTo;
        funcs.cubic_to = CubicTo;
        FT_Outline_Decompose(&outline, &funcs, &sink);
        if (sink.open)
            sink.path.closeSubpath();
    }
    // With the winding rule, overlapping contours, which emboldening can bring about, stay filled
    // instead of cutting holes.
    sink.path.setFillRule(Qt::WindingFill);
    // An empty path is cached too, for a blank glyph or one that failed to load.
    m_face->outlines.emplace(key, sink.path);
    return sink.path;
}

double Advance(const Font& font, const RunStyle& style, char32_t ch)
{
    GlyphPlacement p;
    if (!font.Place(ch, p))
        return 0.0;
    // An advance of 1000 in a face of 1000 units, at em 24 and stretch 0.5, gives 12 pixels.
    double a = p.advance * style.em / font.UnitsPerEm() * style.stretch;
    // Only characters on their side widen, here by 1 pixel at em 24; upright ones keep their
    // advance.
    if (style.embolden && !p.upright)
        a += style.em / 24;
    return a;
}

QPainterPath JoinGlyphs(const std::vector<PlacedGlyph>& glyphs)
{
    QPainterPath run;
    run.setFillRule(Qt::WindingFill);
    for (const PlacedGlyph& g : glyphs)
        run.addPath(g.place.map(g.outline));
    return run;
}

QPainterPath RunOutline(const Font& font, const RunStyle& style, const QString& text,
                        const std::vector<double>& along, double baseline, double centre)
{
    return JoinGlyphs(RunGlyphs(font, style, text, along, baseline, centre));
}

std::vector<PlacedGlyph> RunGlyphs(const Font& font, const RunStyle& style, const QString& text,
                                   const std::vector<double>& along, double baseline,
                                   double centre)
{
    std::vector<PlacedGlyph> run;
    const double k = style.em / font.UnitsPerEm();
    // Taken by code point, so a surrogate pair uses a single entry of along. The loop ends with
    // the shorter of the two.
    const QList<uint> chars = text.toUcs4();
    for (qsizetype i = 0; i < chars.size() && std::size_t(i) < along.size(); ++i) {
        GlyphPlacement p;
        if (!font.Place(char32_t(chars[i]), p))
            continue;
        const QPainterPath glyph = font.GlyphOutline(p.glyph, style.embolden);
        // A missing or blank glyph leaves the others in place, since positions come from along and
        // not from a running sum here.
        if (glyph.isEmpty())
            continue;
        const double u = along[std::size_t(i)];
        QTransform t;
        // With em 20 in 1000 units k is 0.02; at stretch 1 and offsets -500 and -880, the glyph
        // point (500, 880) lands at u - 17.6 + 17.6 = u along and centre - 10 + 10 = centre
        // across.
        if (p.upright) {
            // Font point (gx, gy) relative to the vertical origin: along = u - gy, across =
            // centre - gx; the slant leans the character along the line.
            t = QTransform(0, -k, -k * style.stretch, 0, u - k * style.stretch * p.offsetY,
                           centre - k * p.offsetX);
            // Applied after the placement. The shift is shear * (x - u), zero at the character's
            // own start, so the slant does not add up along the line.
            if (style.shear != 0.0) // higher parts lean to the right of the page
                t = t * QTransform(1, style.shear, 0, 1, 0, -style.shear * u);
        } else {
            // Along the line as in horizontal text: (u + gx, baseline - gy).
            t = QTransform(k * style.stretch, 0, k * style.shear * style.stretch, -k, u, baseline);
        }
        run.push_back({glyph, t});
    }
    return run;
}

const Font& FontFor(const QFont& font)
{
    // The drawing context names installed families (through the face-name table).
    const QString family = font.family();
    // Weights fold into two, so all from DemiBold up share one cached Font.
    const int weight = font.weight() >= QFont::DemiBold ? 700 : 400;
    const bool italic = font.italic();
    Registry& r = Reg();
    const auto key = std::make_tuple(family, weight, italic);
    {
        // The lock ends with this block because the Font constructor below takes the same mutex
        // and would otherwise wait for itself.
        std::lock_guard<std::mutex> lock(r.mutex);
        auto it = r.fonts.find(key);
        if (it != r.fonts.end())
            return *it->second;
    }
    auto made = std::make_unique<Font>(family, weight, italic);
    std::lock_guard<std::mutex> lock(r.mutex);
    // If another thread has added the same key meanwhile, emplace keeps that entry and the new
    // Font is dropped; both point to the same Face.
    auto it = r.fonts.emplace(key, std::move(made)).first;
    return *it->second;
}

RunStyle StyleFor(const QFont& font)
{
    RunStyle style;
    // A font sized in points has no pixel size and is converted at 96 dots per inch: 9 points give
    // 12 pixels.
    style.em = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * 96.0 / 72.0;
    const int stretch = font.stretch();
    style.stretch = stretch > 0 && stretch != QFont::AnyStretch ? stretch / 100.0 : 1.0;
    const Font& f = FontFor(font);
    const bool faceItalic = f.HasItalicForm();
    const bool faceBold = f.HasBoldForm();
    // Slant and emboldening are made only where the face found lacks the form, so a real italic or
    // bold face is not altered a second time.
    style.shear = font.italic() && !faceItalic ? 0.2126 : 0.0;
    style.embolden = font.weight() >= QFont::DemiBold && !faceBold;
    return style;
}

double AdvanceFor(const QFont& font, QChar ch)
{
    return Advance(FontFor(font), StyleFor(font), char32_t(ch.unicode()));
}

QPainterPath RunOutlineFor(const QFont& font, const QString& text,
                           const std::vector<double>& advances, double start, double baseline,
                           double ascent, double descent)
{
    return JoinGlyphs(RunGlyphsFor(font, text, advances, start, baseline, ascent, descent));
}

std::vector<PlacedGlyph> RunGlyphsFor(const QFont& font, const QString& text,
                                      const std::vector<double>& advances, double start,
                                      double baseline, double ascent, double descent)
{
    std::vector<double> along;
    along.reserve(advances.size());
    double pos = start;
    for (double a : advances) {
        // Each position is the sum before its advance is added: start 10 with advances 20 and 20
        // gives 10 and 30.
        along.push_back(pos);
        pos += a;
    }
    // The centre is the middle between ascent and descent, with y downwards: baseline 100, ascent
    // 16 and descent 4 give 94, halfway between 84 and 104.
    return RunGlyphs(FontFor(font), StyleFor(font), text, along, baseline,
                     baseline + (descent - ascent) / 2);
}

} // namespace verticaltext
