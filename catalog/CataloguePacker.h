// Building a catalogue from folders of pictures: the package of every album folder (a
// thumbnail of each picture) and the index naming the albums. The program only reads
// catalogues; the packer tool (tools/) and the tests write them.
#pragma once

#include "CatalogueIndex.h"

#include <QString>
#include <QStringList>

namespace catalogue {

// Packs the pictures of folder (accepted names, in the order the file pages list them) into
// folder/packageName with thumbnails of at most thumbSize pixels. Answers the number of pictures
// packed, -1 when the package cannot be written; pictures that cannot be read are named in
// skipped.
int PackFolder(const QString& folder, const QString& packageName, int thumbSize,
               QStringList* skipped = nullptr);

// Writes the index name into root and a package into every album folder the lines name (each
// folder once). Album texts are UTF-8 here and written as CP932. false when a file cannot be
// written.
bool PackCatalogue(const QString& root, const QString& indexName, const QString& packageName,
                   const std::vector<IndexLine>& lines, int thumbSize, QStringList* report);

} // namespace catalogue
