// Opening an album of 500 pictures in the catalogue pages, thumbnails shown: a folder listed
// cold (every picture decoded and shrunk, the thumbnail cache written) and warm (the cache
// read, nothing decoded), and a catalogue album read from its package.
#include "catalog/CDriveList.h"
#include "catalog/CThumbnailArea.h"
#include "catalog/CViewerFilePage.h"
#include "catalog/CViewerThumbPage.h"
#include "catalog/CataloguePacker.h"
#include "catalog/ThumbCache.h"
#include "platform/Profile.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

namespace {

constexpr int kPictures = 500;

// 500 photographs of 640 x 480 in a folder, made once.
const QString& Album()
{
    // Static, so the folder outlives every benchmark that uses it and is removed when the program
    // ends.
    static QTemporaryDir dir;
    static bool made = false;
    if (!made) {
        made = true;
        // Settings are pointed at a file inside the temporary folder before any page is created.
        CProfile::SetFileName(dir.filePath(QStringLiteral("settings.ini")));
        CDriveList::SetListHome(false);
        const QString album = dir.filePath(QStringLiteral("album"));
        QDir().mkpath(album);
        QImage picture(640, 480, QImage::Format_RGB32);
        // One image serves for all pictures, since the fill covers the one before. The remainders
        // keep hues below 360 and the ellipse inside the frame: picture 400 has a background hue
        // of 40 and a brush hue of 280, and the radii stay within 199 and 139.
        for (int i = 0; i < kPictures; ++i) {
            QPainter p(&picture);
            p.fillRect(picture.rect(), QColor::fromHsv(i % 360, 120, 230));
            p.setBrush(QColor::fromHsv((i * 7) % 360, 200, 160));
            p.drawEllipse(QPoint(320, 240), 100 + i % 100, 80 + i % 60);
            p.end();
            // Three padded digits, photo000.jpg to photo499.jpg, make the order by name the order
            // by number.
            picture.save(album + QStringLiteral("/photo%1.jpg").arg(i, 3, 10, QLatin1Char('0')),
                         "JPG", 85);
        }
        // Packing comes after the loop because it needs the finished pictures on disk. The index
        // name and the album name given here are the ones BM_CatalogueAlbumFromPackage asks for.
        catalogue::PackCatalogue(dir.path(), QStringLiteral("illust.idx"),
                                 QStringLiteral("MISVIEW.MV1"), {{"album", "", "album"}}, 120,
                                 nullptr);
    }
    static const QString path = dir.filePath(QStringLiteral("album"));
    return path;
}

// Grabbing the area makes it paint into a pixmap without a window on the screen, so the drawing of
// the thumbnails counts in the time as well as the listing.
void Show(CViewerPage& page)
{
    const QImage shot = page.Area()->grab().toImage();
    benchmark::DoNotOptimize(shot.constBits());
}

void BM_FolderAlbumCold(benchmark::State& state)
{
    const QString album = Album();
    CViewerFilePage page;
    page.resize(400, 700);
    page.Initialise();
    for (auto _ : state) {
        // Without this removal the second pass would find the cache written by the first and
        // measure the warm case.
        QFile::remove(catalogue::ThumbCachePath(album));
        page.ShowFolder(album);
        Show(page);
    }
    state.counters["pictures"] = double(page.Items().size());
}
BENCHMARK(BM_FolderAlbumCold)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_FolderAlbumWarm(benchmark::State& state)
{
    const QString album = Album();
    // The page is built, sized and initialised outside the loop; only listing and painting are
    // timed.
    CViewerFilePage page;
    page.resize(400, 700);
    page.Initialise();
    page.ShowFolder(album); // writes the cache
    for (auto _ : state) {
        page.ShowFolder(album);
        Show(page);
    }
    state.counters["pictures"] = double(page.Items().size());
}
BENCHMARK(BM_FolderAlbumWarm)->Unit(benchmark::kMillisecond);

void BM_CatalogueAlbumFromPackage(benchmark::State& state)
{
    const QString album = Album();
    CViewerThumbPage page;
    page.resize(400, 700);
    // The album's parent folder is the one the package was written to, so the index is found
    // there. The folders are set before browsing starts.
    page.SetCatalogFolders(QFileInfo(album).absolutePath(), QString(),
                           QStringLiteral("illust.idx"));
    page.StartBrowsing();
    for (auto _ : state) {
        page.SelectAlbum(QStringLiteral("album"));
        Show(page);
    }
    state.counters["pictures"] = double(page.Items().size());
}
BENCHMARK(BM_CatalogueAlbumFromPackage)->Unit(benchmark::kMillisecond);

} // namespace
