// The designs that come with the program: every branch of the design tree lists its designs with
// their thumbnails, and a design loaded into a label of a card with records shows the record in
// its bound frames. The design panel's frame page lays one decorative frame over the label.
#include "AppTestSupport.h"
#include "FrameTestSupport.h"
#include "TestPictures.h"
#include "quorvi_paths.h"

#include "carddata/CTxFrameParts.h"
#include "catalog/CDesignPanel.h"
#include "catalog/CPhotoFramePage.h"
#include "graphics/StorableClasses.h"
#include "model/CPersonDataList.h"
#include "model/CTxImageParts.h"
#include "platform/Cp932.h"
#include "res/CommandIds.h"
#include "sheets/CDesignSelectDialog.h"
#include "text/CTxStampParts.h"

#include <QFileInfo>

namespace {

std::string Sj(const char* utf8)
{
    return cp932::FromUtf8(utf8);
}

class BundledDesigns : public FrameFixture {
protected:
    void SetUp() override
    {
        RegisterStorableClasses();
        FrameFixture::SetUp();
        CProgramFolder::SetProgramDir(QString::fromUtf8(QUORVI_DATA_DIR));
    }
    // The design panel the frame shows at start-up.
    CDesignPanel* Panel()
    {
        CSidePanelView* shown = Frame().GetPanelView();
        auto* panel = dynamic_cast<CDesignPanel*>(shown);
        if (!panel)
            ADD_FAILURE() << (shown ? typeid(*shown).name() : "none");
        EXPECT_NE(panel, nullptr);
        return panel;
    }
    static int CountFrames(CTxPage* page)
    {
        int n = 0;
        for (CTxParts* p : page->GetPartsList())
            if (auto* image = dynamic_cast<CTxImageParts*>(p); image && image->IsDecorativeFrame())
                ++n;
        return n;
    }
};

TEST_F(BundledDesigns, EveryBranchListsItsDesignsWithThumbnails)
{
    CDesignSelectDialog page;
    page.resize(280, 440);
    for (int category : {CDesignSelectDialog::kPersonal, CDesignSelectDialog::kCompany}) {
        for (int orientation : {CDesignSelectDialog::kLandscape, CDesignSelectDialog::kPortrait}) {
            SCOPED_TRACE(testing::Message()
                         << "category " << category << " orientation " << orientation);
            page.SetCategory(category);
            page.SetOrientation(orientation);
            page.Refresh();
            ASSERT_GE(page.GetEntries().size(), 3u);
            for (const auto& entry : page.GetEntries()) {
                const CDIB& thumb = entry->thumbnail;
                ASSERT_FALSE(thumb.IsEmpty()) << entry->path.toStdString();
                // The thumbnail has the shape of the branch's cards.
                EXPECT_EQ(thumb.GetWidth() > thumb.GetHeight(), orientation == 0)
                    << entry->path.toStdString();
                // Small files: a handful of pictures and a thumbnail.
                EXPECT_LT(QFileInfo(entry->path).size(), 64 * 1024) << entry->path.toStdString();
            }
            // Each cell of the grid shows its design: not the empty grey of the area.
            const QImage grid = page.RenderGrid();
            const QRect area = page.GridArea()->rect().adjusted(2, 2, -2, -2);
            const int w = area.width() / page.GetColumns(), h = area.height() / page.GetRows();
            for (int i = 0; i < int(page.GetEntries().size()) && i < 20; ++i) {
                const QPoint centre(2 + (i % 4) * w + w / 2, 2 + (i / 4) * h + h / 2);
                EXPECT_NE(grid.pixel(centre), qRgb(224, 224, 224)) << i;
            }
        }
    }
}

// Every bundled design loaded into the label of a card with a record shows the record's name in
// its name frame and keeps the frames bound; seals and phone-book codes come along.
TEST_F(BundledDesigns, ALoadedDesignShowsTheRecordInItsBoundFrames)
{
    ScriptedApp app;
    auto record = std::make_unique<CPersonRecord>();
    record->names[0][0] = Sj("鈴木　花子");
    // A phone-book code needs a telephone number.
    record->fields[0][0][3] = "03-9876-5432";
    record->fields[0][0][6] = "hanako@example.jp";
    record->fields[1][0][8] = "03-9876-5432";
    record->fields[1][0][0] = Sj("株式会社テスト");
    record->fields[1][0][11] = "hanako@example.jp";
    record->flags = CPersonRecord::kSelected | CPersonRecord::kCurrent;
    app.m_persons.Add(std::move(record));
    Frame().resize(1024, 768);
    Frame().show();
    ProcessEvents();
    CTxPage* page = View().GetCurrentPage();
    ASSERT_NE(page, nullptr);

    int seals = 0, codes = 0, loaded = 0;
    for (int category : {CDesignSelectDialog::kPersonal, CDesignSelectDialog::kCompany}) {
        for (int orientation : {CDesignSelectDialog::kLandscape, CDesignSelectDialog::kPortrait}) {
            CDesignSelectDialog* select = Panel()->Page();
            select->SetCategory(category);
            select->SetOrientation(orientation);
            for (std::size_t i = 0; i < select->GetEntries().size(); ++i) {
                const std::string path = select->GetEntries()[i]->path.toStdString();
                SCOPED_TRACE(path);
                // A press on the design's cell, as the user loads it; the label was filled by
                // the design before, so no question is asked.
                const QRect area = select->GridArea()->rect().adjusted(2, 2, -2, -2);
                const int w = area.width() / select->GetColumns();
                const int h = area.height() / select->GetRows();
                select->PressAt(QPoint(2 + int(i % 4) * w + w / 2, 2 + int(i / 4) * h + h / 2));
                ASSERT_TRUE(CMessageBoxScript::History().empty())
                    << CMessageBoxScript::History().front().text.toStdString();
                ASSERT_EQ(select->GetSelection(), int(i));
                View().RenderBackBuffer();
                ++loaded;

                bool named = false;
                for (CTxParts* part : page->GetPartsList()) {
                    auto* frame = dynamic_cast<CTxFrameParts*>(part);
                    seals += dynamic_cast<CTxStampParts*>(part) != nullptr;
                    if (!frame)
                        continue;
                    if (frame->m_nGroup == 1 && frame->m_nField == 0) {
                        EXPECT_EQ(frame->m_strMerged, Sj("鈴木　花子"));
                        named = true;
                    }
                    if (frame->IsPhoneBookQr()) {
                        EXPECT_NE(frame->m_nGroup, 0);
                        EXPECT_NE(frame->m_barcode.m_strData.find("hanako@example.jp"),
                                  std::string::npos)
                            << frame->m_barcode.m_strData;
                        ++codes;
                    }
                }
                EXPECT_TRUE(named) << "every design has the record's name";
            }
        }
    }
    KeepPictureToLookAt(&Frame(), QStringLiteral("bundled_design.png"));
    EXPECT_GE(loaded, 12);
    EXPECT_GE(seals, 1);
    EXPECT_GE(codes, 4);
}

TEST_F(BundledDesigns, TheFramePageKeepsOneDecorativeFrameOverTheLabel)
{
    Frame().resize(1024, 768);
    Frame().show();
    ProcessEvents();
    CDesignPanel* panel = Panel();
    ASSERT_NE(panel, nullptr);
    CDesignSheet* sheet = panel->DesignSheet();
    CTxPage* page = View().GetCurrentPage();
    ASSERT_NE(page, nullptr);

    sheet->setCurrentWidget(sheet->FramePage());
    CPhotoFramePage* frames = sheet->FramePage();
    ASSERT_TRUE(frames->IndexLoaded());
    ASSERT_GE(frames->Frames().size(), 2u);
    frames->Choose(0);
    ASSERT_EQ(CountFrames(page), 1);
    frames->Choose(1); // replaces the first
    EXPECT_EQ(CountFrames(page), 1);
    auto* frame = dynamic_cast<CTxImageParts*>(Doc().GetFrameImageParts());
    ASSERT_NE(frame, nullptr);

    // Selecting the frame on the card brings the frame page forward; a colour recolours it.
    sheet->setCurrentIndex(0);
    page->Select(frame, 0);
    View().SyncSidePanel();
    EXPECT_EQ(sheet->currentWidget(), frames);
    frames->ColorChosen(RGB(0, 0, 255));
    EXPECT_EQ(frame->GetFrameColor(), RGB(0, 0, 255));
    // Nothing selected: the next frame still replaces the face's one.
    page->Deselect(nullptr);
    View().SyncSidePanel();
    frames->Choose(0);
    EXPECT_EQ(CountFrames(page), 1);

    KeepPictureToLookAt(&Frame(), QStringLiteral("design_frame_page.png"));
    frames->RemoveFrame();
    EXPECT_EQ(CountFrames(page), 0);
    View().OnEditUndo();
    EXPECT_EQ(CountFrames(View().GetCurrentPage()), 1);
}

} // namespace
