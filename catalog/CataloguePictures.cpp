// Turning a chosen catalogue file into a picture part.
#include "CatalogueTarget.h"

#include "model/CTxImageParts.h"
#include "platform/MessageBox.h"
#include "res/StringTable.h"

#include <memory>

namespace catalogue {

int InsertPictureFile(const CatalogueTarget& target, const QString& path)
{
    if (path.isEmpty()) {
        ShowMessageBox(ResString(42160), MB_OK, 42160);
        return 0;
    }
    auto part = std::make_unique<CTxImageParts>();
    part->SetSourceFile(path);
    // The document reads the picture (a metafile becomes a metafile part) and sizes it to its
    // natural size within the label.
    if (!target.insertImage || !target.insertImage(part.get()))
        return 0; // refused: the part goes with the unique_ptr
    part.release();
    return 1;
}

} // namespace catalogue
