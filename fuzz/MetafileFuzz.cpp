// Metafile loading and playing on arbitrary bytes. The first byte chooses: 0 and 1 play the rest
// as a Windows metafile or an enhanced metafile straight through the record player; 2 and 3
// load it as a .WMF or .EMF file through CWMF and play what loaded; 4 reads it as the stored
// form of CWMF and plays it; 5 converts it as a native glyph outline. Nothing may read outside
// the input or allocate without limit.
#include "FuzzSupport.h"

#include "graphics/CArchive.h"
#include "graphics/CException.h"
#include "graphics/CGlyphOutline.h"
#include "graphics/CWMF.h"
#include "platform/CDC.h"
#include "platform/GlobalMem.h"
#include "platform/MetafilePlayer.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <unistd.h>

namespace {

const QString& ScratchFile(const char* ext)
{
    static const QString wmf =
        QDir::temp().filePath(QStringLiteral("fuzz_metafile_%1.wmf").arg(::getpid()));
    static const QString emf =
        QDir::temp().filePath(QStringLiteral("fuzz_metafile_%1.emf").arg(::getpid()));
    return ext[0] == 'w' ? wmf : emf;
}

void PlayInto(const CWMF& w)
{
    QImage image(48, 48, QImage::Format_RGB32);
    image.fill(Qt::white);
    CDC dc;
    dc.AttachImage(&image);
    dc.IntersectClipRect(4, 4, 44, 44);
    w.Play(dc, RECT{2, 2, 46, 46});
    dc.DeleteDC();
    CGlobalMem dib;
    if (w.GetUnitsPerInch() >= 254 && std::abs(w.GetWidth()) <= 5080 &&
        std::abs(w.GetHeight()) <= 5080) // keeps the rendered bitmaps small
        w.RenderToDIB(24, 24, dib);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzsupport::StartApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const int mode = data[0] % 6;
    const BYTE* body = data + 1;
    const std::size_t n = size - 1;
    switch (mode) {
    case 0:
    case 1: {
        QImage image(48, 48, QImage::Format_RGB32);
        image.fill(Qt::white);
        CDC dc;
        dc.AttachImage(&image);
        if (mode == 0)
            CMetafilePlayer::PlayWindowsMetafile(dc, body, n, RECT{0, 0, 48, 48},
                                                 RECT{0, 0, 254, 254});
        else
            CMetafilePlayer::PlayEnhancedMetafile(dc, body, n, RECT{0, 0, 48, 48});
        dc.DeleteDC();
        break;
    }
    case 2:
    case 3: {
        const QString& path = ScratchFile(mode == 2 ? "wmf" : "emf");
        {
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly))
                return 0;
            f.write(reinterpret_cast<const char*>(body), qint64(n));
        }
        CWMF w;
        if (w.Load(path) == 0) {
            PlayInto(w);
            CWMF copy;
            copy.Copy(w);
        }
        break;
    }
    case 4: {
        try {
            CArchive ar(body, n);
            CWMF w;
            w.Serialize(ar);
            PlayInto(w);
        } catch (const CException&) {
        }
        break;
    }
    case 5: {
        CGlyphOutline g;
        const GlyphContour* first = nullptr;
        DRect box;
        const int count = g.ConvertNative(body, n, &first, &box);
        volatile double sink = 0;
        for (int i = 0; i < count; ++i) {
            const GlyphContour* c = g.GetContour(i);
            for (DWORD k = 0; k < c->count; ++k)
                sink = sink + c->Points()[k].x;
        }
        break;
    }
    }
    return 0;
}
