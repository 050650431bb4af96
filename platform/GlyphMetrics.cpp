#include "GlyphMetrics.h"

#include "CDC.h"
#include "NativeGlyphOutline.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Metrics already answered, by font (in device units) and character: measuring a text asks
// for the same few fonts over and over.
struct MetricsCache {
    std::mutex mutex;
    std::map<std::string, std::pair<bool, GLYPHMETRICS>> entries; // found, metrics
    static constexpr std::size_t kLimit = 50000;
};

MetricsCache& Cache()
{
    static MetricsCache cache;
    return cache;
}

std::string Key(const LOGFONT& lf, UINT code)
{
    std::string key(sizeof lf + sizeof code, '\0');
    LOGFONT clean = lf;
    const std::size_t faceBytes = strnlen(lf.lfFaceName, LF_FACESIZE);
    std::memset(clean.lfFaceName + faceBytes, 0, LF_FACESIZE - faceBytes);
    std::memcpy(key.data(), &clean, sizeof clean);
    std::memcpy(key.data() + sizeof clean, &code, sizeof code);
    return key;
}

} // namespace

DWORD GetGlyphMetrics(CDC& dc, UINT code, GLYPHMETRICS* metrics)
{
    if (!metrics)
        return GDI_ERROR;
    *metrics = GLYPHMETRICS{};
    CFont* font = dc.GetCurrentFont();
    LOGFONT lf;
    if (!font || !font->GetLogFont(&lf))
        return GDI_ERROR;
    // Height and width in device units.
    SIZE size{std::abs(lf.lfWidth), std::abs(lf.lfHeight)};
    dc.LPtoDP(&size);
    if (lf.lfHeight != 0 && size.cy == 0)
        return GDI_ERROR;
    lf.lfWidth = lf.lfWidth ? size.cx : 0;
    lf.lfHeight = lf.lfHeight < 0 ? -size.cy : size.cy;
    const std::string key = Key(lf, code);
    MetricsCache& cache = Cache();
    {
        std::lock_guard<std::mutex> lock(cache.mutex);
        auto it = cache.entries.find(key);
        if (it != cache.entries.end()) {
            if (!it->second.first)
                return GDI_ERROR;
            *metrics = it->second.second;
            return 0;
        }
    }
    std::vector<BYTE> native;
    GLYPHMETRICS gm;
    const bool found = BuildNativeGlyphOutline(lf, code, gm, native);
    {
        std::lock_guard<std::mutex> lock(cache.mutex);
        if (cache.entries.size() >= MetricsCache::kLimit)
            cache.entries.clear();
        cache.entries.emplace(key, std::make_pair(found, found ? gm : GLYPHMETRICS{}));
    }
    if (!found)
        return GDI_ERROR;
    *metrics = gm;
    return 0;
}
