#include "FaceNames.h"

#include "Cp932.h"

#include <fontconfig/fontconfig.h>

#include <map>
#include <mutex>
#include <tuple>

namespace {

// The file of the best match for a family in fontconfig's weight and slant; the caller holds
// FontConfigMutex().
QString MatchFile(const QString& family, int fcWeight, bool italic, int* faceIndex)
{
    QString file;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern)
        return file;
    const QByteArray utf8 = family.toUtf8();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(utf8.constData()));
    FcPatternAddInteger(pattern, FC_WEIGHT, fcWeight);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    if (match) {
        FcChar8* path = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path)
            file = QString::fromUtf8(reinterpret_cast<const char*>(path));
        int index = 0;
        if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch)
            *faceIndex = index;
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return file;
}

// Best-matching installed family for a face, through fontconfig; the caller holds
// FontConfigMutex().
QString MatchFamily(const QString& face)
{
    QString family;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern)
        return family;
    const QByteArray utf8 = face.toUtf8();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(utf8.constData()));
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    if (match) {
        FcChar8* name = nullptr;
        if (FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch && name)
            family = QString::fromUtf8(reinterpret_cast<const char*>(name));
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return family;
}

} // namespace

const std::vector<std::pair<QString, QString>>& FaceNameTable()
{
    static const std::vector<std::pair<QString, QString>> table = {
        {QStringLiteral("ＭＳ 明朝"), QStringLiteral("IPAMincho")},
        {QStringLiteral("ＭＳ ゴシック"), QStringLiteral("IPAGothic")},
        {QStringLiteral("ＭＳ Ｐ明朝"), QStringLiteral("IPAPMincho")},
        {QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic")},
        {QStringLiteral("MS Mincho"), QStringLiteral("IPAMincho")},
        {QStringLiteral("MS Gothic"), QStringLiteral("IPAGothic")},
        {QStringLiteral("MS PMincho"), QStringLiteral("IPAPMincho")},
        {QStringLiteral("MS PGothic"), QStringLiteral("IPAPGothic")},
    };
    return table;
}

bool IsVerticalFace(const QString& face)
{
    return face.startsWith(QLatin1Char('@'));
}

bool IsVerticalFace(const std::string& cp932Face)
{
    return !cp932Face.empty() && cp932Face[0] == '@';
}

QString HorizontalFace(const QString& face)
{
    return IsVerticalFace(face) ? face.mid(1) : face;
}

QString MapFaceName(const QString& windowsFace)
{
    const QString face = HorizontalFace(windowsFace).trimmed();
    if (face.isEmpty())
        return QStringLiteral("IPAGothic");
    for (const auto& [windows, family] : FaceNameTable())
        if (face == windows)
            return family;
    std::lock_guard lock(FontConfigMutex());
    static std::map<QString, QString> cache;
    auto it = cache.find(face);
    if (it != cache.end())
        return it->second;
    QString family = MatchFamily(face);
    if (family.isEmpty())
        family = face;
    cache.emplace(face, family);
    return family;
}

QString MapFaceName(const std::string& cp932Face)
{
    return MapFaceName(cp932::ToQString(cp932Face));
}

std::mutex& FontConfigMutex()
{
    static std::mutex mutex;
    return mutex;
}

QString FindFontFile(const QString& family, int weight, bool italic, int* faceIndex)
{
    if (faceIndex)
        *faceIndex = 0;
    // FW_ weights to fontconfig's scale.
    int fcWeight = FC_WEIGHT_REGULAR;
    if (weight >= 800)
        fcWeight = FC_WEIGHT_EXTRABOLD;
    else if (weight >= 700)
        fcWeight = FC_WEIGHT_BOLD;
    else if (weight >= 600)
        fcWeight = FC_WEIGHT_DEMIBOLD;
    else if (weight >= 500)
        fcWeight = FC_WEIGHT_MEDIUM;
    else if (weight > 0 && weight <= 300)
        fcWeight = FC_WEIGHT_LIGHT;
    struct Found {
        QString file;
        int index = 0;
    };
    std::lock_guard lock(FontConfigMutex());
    static std::map<std::tuple<QString, int, bool>, Found> cache;
    const auto key = std::make_tuple(family, fcWeight, italic);
    auto it = cache.find(key);
    if (it == cache.end()) {
        Found found;
        found.file = MatchFile(family, fcWeight, italic, &found.index);
        it = cache.emplace(key, found).first;
    }
    if (faceIndex)
        *faceIndex = it->second.index;
    return it->second.file;
}

