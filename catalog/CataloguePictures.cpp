// Turning a chosen catalogue file into a picture part or the card's background.
#include "CatalogueTarget.h"

#include "model/CTxBackGround.h"
#include "model/CTxImageParts.h"
#include "platform/Cp932.h"
#include "platform/MessageBox.h"
#include "platform/WaitCursor.h"
#include "res/StringTable.h"

#include <QFileInfo>
#include <memory>

namespace catalogue {

int InsertPictureFile(const CatalogueTarget& target, const QString& path)
{
    if (path.isEmpty()) {
        ShowMessageBox(ResString(42160), MB_OK, 42160);
        return 0;
    }
    auto part = std::make_unique<CTxImageParts>();
    part->SetPath(cp932::FromQString(path));
    // The document reads the picture (a metafile becomes a metafile part) and sizes it to its
    // natural size within the label.
    if (!target.insertImage || !target.insertImage(part.get()))
        return 0; // refused: the part goes with the unique_ptr
    part.release();
    return 1;
}

int ApplyBackgroundFile(const CatalogueTarget& target, const QString& path)
{
    if (path.isEmpty() || !target.setBackGround)
        return 0;
    std::unique_ptr<CTxBackGround> background;
    CTxParts* current = target.getBackGround ? target.getBackGround() : nullptr;
    if (auto* bg = dynamic_cast<CTxBackGround*>(current)) {
        background.reset(static_cast<CTxBackGround*>(bg->Clone(0)));
    } else {
        if (!target.labelRect)
            return 0;
        background = std::make_unique<CTxBackGround>();
        background->SetArea(target.labelRect());
    }
    {
        CWaitCursor wait;
        if (!background->SetPictureFile(path)) {
            AfxMessageBox(QStringLiteral("%1 を読み込めません。").arg(QFileInfo(path).fileName()),
                          MB_OK);
            return 0;
        }
    }
    if (target.saveUndo)
        target.saveUndo();
    if (!target.setBackGround(background.get()))
        return 0;
    background.release();
    return 1;
}

} // namespace catalogue
