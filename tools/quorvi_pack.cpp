// Builds a catalogue from folders of pictures: the index file in the catalogue folder and a
// package of thumbnails in every album folder.
//
//   quorvi_pack CATALOGUE-FOLDER INDEX-NAME PACKAGE-NAME ALBUMS-FILE [THUMBNAIL-SIZE]
//
// ALBUMS-FILE holds one album per line, UTF-8: group,subgroup,folder (the subgroup may be
// empty; the folder is relative to the catalogue folder, "\" or "/" separated). Lines starting
// with "#" are ignored. Example:
//   quorvi_pack data/ILLUST illust.idx MISVIEW.MV1 tools/sample/illust.txt 120
#include "catalog/CataloguePacker.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 5) {
        std::fprintf(stderr,
                     "usage: quorvi_pack FOLDER INDEX-NAME PACKAGE-NAME ALBUMS-FILE "
                     "[THUMBNAIL-SIZE]\n");
        return 2;
    }
    QFile albums(args[4]);
    if (!albums.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(args[4]));
        return 1;
    }
    std::vector<catalogue::IndexLine> lines;
    for (const QByteArray& raw : albums.readAll().split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const qsizetype first = line.indexOf(',');
        const qsizetype last = line.lastIndexOf(',');
        if (first <= 0 || last <= first) {
            std::fprintf(stderr, "skipped line: %s\n", line.constData());
            continue;
        }
        lines.push_back({line.left(first).toStdString(),
                         line.mid(first + 1, last - first - 1).toStdString(),
                         line.mid(last + 1).toStdString()});
    }
    const int size = args.size() > 5 ? args[5].toInt() : 120;
    QStringList report;
    const bool ok =
        catalogue::PackCatalogue(args[1], args[2], args[3], lines, size > 0 ? size : 120, &report);
    for (const QString& r : report)
        std::printf("%s\n", qPrintable(r));
    if (!ok) {
        std::fprintf(stderr, "cannot write the catalogue in %s\n", qPrintable(args[1]));
        return 1;
    }
    return 0;
}
