// The bitmap readers on arbitrary bytes: a .BMP file, a packed bitmap handed to SetBits, and
// the raw and compressed stored forms. The first byte chooses the reader. Every input must end
// in a loader result or one of the archive's errors; a bitmap that loads has its first and last
// rows and columns read and is copied whole, so that a block smaller than its header says shows
// up as an overrun (reading every pixel of a picture of many megapixels would take longer than
// loading it).
#include "FuzzSupport.h"

#include "graphics/CArchive.h"
#include "graphics/CDIB.h"
#include "graphics/CException.h"

#include <QDir>
#include <QFile>
#include <cstddef>
#include <cstdint>
#include <unistd.h>

namespace {

void Touch(const CDIB& dib)
{
    fuzzsupport::TouchEdges(dib);
    CDIB copy;
    copy.Copy(dib);
}

const QString& ScratchFile()
{
    static const QString path =
        QDir::temp().filePath(QStringLiteral("fuzz_bitmap_%1.bmp").arg(::getpid()));
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const int mode = data[0] % 4;
    ++data;
    --size;
    CDIB dib;
    switch (mode) {
    case 0: {
        QFile f(ScratchFile());
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char*>(data), qint64(size));
        f.close();
        if (dib.LoadBMP(ScratchFile()) == 0)
            Touch(dib);
        break;
    }
    case 1: {
        CGlobalMem block = CGlobalMem::FromBytes(data, size);
        if (dib.SetBits(block) == 0)
            Touch(dib);
        break;
    }
    default:
        try {
            CArchive ar(data, size);
            mode == 2 ? dib.Serialize(ar) : dib.SerializeCompressed(ar);
            Touch(dib);
        } catch (const CException&) {
            if (!dib.IsEmpty())
                __builtin_trap(); // a refused bitmap must be left empty
        }
        break;
    }
    return 0;
}
