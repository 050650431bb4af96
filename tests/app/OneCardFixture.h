// The main frame on a card of 91 x 55 mm alone on a sheet of 100 x 70 mm (its centre at
// (500, 350) on the sheet), printed without card records; pictures are put on it by
// 作成 → イメージファイルの挿入, and the canvas is read as it is shown.
#pragma once

#include "FrameTestSupport.h"
#include "SheetTestSupport.h"
#include "WindowInput.h"

#include "app/CPreviewFileDialog.h"
#include "model/CTxImageParts.h"
#include "print/CPrintSettings.h"
#include "res/CommandIds.h"

#include <QAction>
#include <QImage>

class OneCardFixture : public FrameFixture {
protected:
    void SetUp() override
    {
        FrameFixture::SetUp();
        sheettest::SetFixedPaper(Doc(), 1000, 700, {sheettest::Block(1, 1, 910, 550, 45, 75)});
        Doc().SetPrintSettings(CPrintSettings(Doc().GetPrintSettings()).SetUseCardData(0));
    }
    void TearDown() override { CPreviewFileDialog::SetRunner({}); }

    // The picture file put on the card by the insert command, as the menu offers it (enabled by
    // the frame's update of its commands); null when no picture part came.
    CTxImageParts* InsertPicture(const QString& file)
    {
        CPreviewFileDialog::SetRunner([file](CPreviewFileDialog& dialog) {
            dialog.selectFile(file);
            return int(QDialog::Accepted);
        });
        CTxPage* card = View().GetCurrentPage();
        const int before = card->GetPartsCount();
        Frame().UpdateCommandUI();
        Frame().FindAction(ID_INSERT_PICTURE)->trigger();
        EXPECT_TRUE(windowinput::WaitFor([&] { return card->GetPartsCount() > before; }));
        if (card->GetPartsCount() <= before)
            return nullptr;
        return dynamic_cast<CTxImageParts*>(card->GetPartsList().front());
    }
    QImage Canvas()
    {
        ProcessEvents();
        return View().viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
};
