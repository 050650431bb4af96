// The photo page of photo cards listing a folder of 300 photographs: cold (every photo decoded
// and shrunk, the thumbnail cache written) and warm (the cache read, nothing decoded), with the
// thumbnails drawn.
#include "catalog/CAlbumButtonGrid.h"
#include "catalog/CDriveList.h"
#include "catalog/CPhotoFilePage.h"
#include "platform/Cp932.h"
#include "platform/Profile.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Below 360, so every photo gets a background hue of its own.
constexpr int kPhotos = 300;

// 300 photographs of 800 x 600 in a folder on a (declared) fixed disk, made once.
const QString& Photos()
{
    // The folder must last until the program ends, as all benchmarks here share it. An empty path
    // marks that it has not been made yet.
    static QTemporaryDir dir;
    static QString path;
    if (path.isEmpty()) {
        CProfile::SetFileName(dir.filePath(QStringLiteral("settings.ini")));
        CDriveList::SetListHome(false);
        // A one-line table in the layout of Linux's mounts file: device, mount point, file system,
        // options. It names the temporary folder as an ext4 mount, and is closed before its path
        // is passed on so that the text is on disk.
        QFile table(dir.filePath(QStringLiteral("mounts")));
        if (table.open(QIODevice::WriteOnly))
            table.write("/dev/sda1 " + dir.path().toUtf8() + " ext4 rw 0 0\n");
        table.close();
        CDriveList::SetMountTable(dir.filePath(QStringLiteral("mounts")));
        path = dir.filePath(QStringLiteral("photos"));
        QDir().mkpath(path);
        QImage picture(800, 600, QImage::Format_RGB32);
        for (int i = 0; i < kPhotos; ++i) {
            QPainter p(&picture);
            p.fillRect(picture.rect(), QColor::fromHsv(i % 360, 100, 220));
            p.setBrush(QColor::fromHsv((i * 11) % 360, 200, 150));
            // The radii reach at most 269 and 179, which keeps the ellipse inside the 800 x 600
            // frame.
            p.drawEllipse(QPoint(400, 300), 120 + i % 150, 90 + i % 90);
            p.end();
            picture.save(path + QStringLiteral("/IMG_%1.JPG").arg(i, 4, 10, QLatin1Char('0')),
                         "JPG", 85);
        }
        // Has to come after SetFileName above, so that the entry lands in the temporary settings
        // file.
        CProfile::WriteProfileString(QStringLiteral("Inport"), QStringLiteral("BackgrdFile01"),
                                     cp932::FromQString(path));
    }
    return path;
}

// Grabbing paints the grid off screen, which brings the drawing of the thumbnails into the
// measured time.
void Show(CPhotoFilePage& page)
{
    const QImage shot = page.Grid()->grab().toImage();
    benchmark::DoNotOptimize(shot.constBits());
}

void BM_PhotoFolderCold(benchmark::State& state)
{
    // Photos() runs before the page exists, so the profile and the mount table are in place when
    // the page initialises.
    const QString photos = Photos();
    CPhotoFilePage page;
    page.Initialise();
    for (auto _ : state) {
        // Each pass must start without a cache, or the second would measure the warm case.
        QFile::remove(CPhotoFilePage::CachePath(photos));
        page.ShowFolder(photos, true);
        Show(page);
    }
    state.counters["photos"] = double(page.Entries().size());
}
BENCHMARK(BM_PhotoFolderCold)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_PhotoFolderWarm(benchmark::State& state)
{
    const QString photos = Photos();
    CPhotoFilePage page;
    page.Initialise();
    page.ShowFolder(photos, true); // writes the cache
    for (auto _ : state) {
        page.ShowFolder(photos, true);
        Show(page);
    }
    state.counters["photos"] = double(page.Entries().size());
}
BENCHMARK(BM_PhotoFolderWarm)->Unit(benchmark::kMillisecond);

} // namespace
