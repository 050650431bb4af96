// A business card built only through the panels: the flow-in frame panel binds name, company,
// address, telephone, e-mail and the two phone-book codes to the card record, the stamp panel
// adds a seal; the phone-book codes read back as the record's MECARD and MEMORY texts.
#include "AppTestSupport.h"
#include "FrameTestSupport.h"

#include "carddata/CQrCodeDrawer.h"
#include "carddata/CTxFrameParts.h"
#include "carddata/QrTestSupport.h"
#include "model/CPersonDataList.h"
#include "platform/Cp932.h"
#include "res/CommandIds.h"
#include "sheets/CBitmapButtonEx.h"
#include "sheets/CFrameInsertDialog.h"
#include "sheets/CFrameSheet.h"
#include "sheets/CStampDialog.h"
#include "sheets/CStampSheet.h"
#include "sheets/CViewFrame.h"
#include "sheets/CViewQrCode.h"
#include "sheets/CViewStamp.h"
#include "text/CTxStampParts.h"

#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <algorithm>

namespace {

// The records and parts hold CP932 bytes, so each Japanese literal is converted before it is
// stored or compared; both sides of an EXPECT_EQ then have the same encoding.
std::string Sj(const char* utf8)
{
    return cp932::FromUtf8(utf8);
}

// Filters the page's list by dynamic_cast and keeps its order, so front() is the frontmost part of
// that type. The pointers are borrowed and nothing here deletes them.
template <class T>
std::vector<T*> PartsOf(CTxPage* page)
{
    std::vector<T*> out;
    for (CTxParts* p : page->GetPartsList())
        if (auto* t = dynamic_cast<T*>(p))
            out.push_back(t);
    return out;
}

} // namespace

class CardPanels : public FrameFixture { };

TEST_F(CardPanels, ACardIsBuiltThroughThePanels)
{
    ScriptedApp app;
    auto record = std::make_unique<CPersonRecord>();
    record->names[0][0] = Sj("山田 太郎");
    record->names[0][1] = Sj("ﾔﾏﾀﾞ ﾀﾛｳ");
    auto& company = record->fields[1][0];
    company[0] = Sj("株式会社クオルビ");
    company[6] = Sj("東京都千代田区1-1");
    company[8] = "03-1234-5678";
    company[9] = "090-1111-2222";
    company[11] = "taro@example.jp";
    record->flags = CPersonRecord::kSelected | CPersonRecord::kCurrent;
    // The list takes the record over and the local pointer is empty from here on, so later checks
    // go through GetCurrent().
    app.m_persons.Add(std::move(record));

    Frame().resize(1024, 768);
    Frame().show();
    CTxPage* page = View().GetCurrentPage();
    ASSERT_NE(page, nullptr);

    // Each item of the company list in Japanese, as a user inserts it: click on an empty spot,
    // open the frame panel, pick the item, press 挿入.
    const int items[] = {0, 3, 9, 11, 14, 16, 17};
    for (int item : items) {
        SCOPED_TRACE(item);
        page->Deselect(nullptr);
        Doc().UpdateAllViews(nullptr, 3);
        Frame().OnCommand(ID_PANEL_FRAME);
        auto* panel = dynamic_cast<CViewFrame*>(Frame().GetPanelView());
        ASSERT_NE(panel, nullptr);
        CFrameInsertDialog* insert = panel->FrameSheet()->InsertPage();
        insert->CategoryRadio(1)->click();
        insert->LanguageRadio(0)->click();
        insert->ItemListBox()->setCurrentRow(item);
        // Counted after the panel is open, so that only the press on the insert button can account
        // for the extra part.
        const int before = page->GetPartsCount();
        insert->InsertButton()->click();
        ProcessEvents();
        ASSERT_EQ(page->GetPartsCount(), before + 1);
    }
    // In the order they were inserted (each new part goes in front).
    auto frames = PartsOf<CTxFrameParts>(page);
    // An assertion that stops the test, because the code below uses fixed indices up to frames[6].
    ASSERT_EQ(frames.size(), 7u);
    // Item 17, the MEMORY code, went in last. If it stands first, the list runs from newest to
    // oldest and is turned round, so that frames[0] is the name and frames[5] and frames[6] are
    // the two codes.
    if (frames.front()->m_barcode.m_qr.phoneBookForm == QrSettings::kMemory)
        std::reverse(frames.begin(), frames.end());
    EXPECT_EQ(frames[0]->m_strMerged, Sj("山田 太郎"));
    EXPECT_EQ(frames[1]->m_strMerged, Sj("株式会社クオルビ"));
    EXPECT_EQ(frames[2]->m_strMerged, Sj("東京都千代田区1-1"));
    EXPECT_EQ(frames[3]->m_strMerged, "03-1234-5678");
    EXPECT_EQ(frames[4]->m_strMerged, "taro@example.jp");
    // Only the name frame is expected in group 1; the six others, codes included, belong to group
    // 5.
    for (CTxFrameParts* f : frames)
        EXPECT_EQ(f->m_nGroup, f == frames[0] ? 1 : 5);

    // The phone-book codes carry the current record in the form of each entry.
    qrtest::AppControl control;
    // The index doubles as the expected phoneBookForm: 0 goes with MECARD and 1 with MEMORY.
    const char* const prefixes[2] = {"MECARD:", "MEMORY:"};
    for (int k = 0; k < 2; ++k) {
        CTxFrameParts* qr = frames[5 + std::size_t(k)];
        ASSERT_EQ(qr->m_nField, CTxFrameParts::kPhoneBookField);
        EXPECT_EQ(qr->m_barcode.m_qr.phoneBookForm, k);
        // The expected text comes from the record list, using the field and form stored in the
        // frame, so a wrong binding in the part shows up here.
        const std::string text = app.m_persons.GetFieldText(
            app.m_persons.GetCurrent(), 1, 0, qr->m_nField, qr->m_barcode.m_qr.phoneBookForm);
        // Searching backwards from position 0 can match only at the start, so a result of 0 means
        // that the text begins with the prefix.
        ASSERT_EQ(text.rfind(prefixes[k], 0), 0u) << text;
        // A copy, so that measuring and drawing the code cannot alter the settings of the part on
        // the page.
        QrSettings s = qr->m_barcode.m_qr;
        const double side = GetQrSide(s, true).x;
        auto part = qrtest::MakePart(side, side);
        qrtest::Page picture(400, side + 40, side + 40, true);
        ASSERT_EQ(CQrCodeDrawer::DrawQr(&picture.dc, nullptr, part.get(), s, text), 0);
        // The drawn picture is decoded again and must give back the same bytes, which tests the
        // drawing and not just the text.
        const auto found = qrtest::Decode(picture.image);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].data, text);
        // Telephone numbers are looked for without hyphens: 03-1234-5678 in the record becomes
        // 0312345678 in the code. Of the name only the family name is sought, so the check doesn't
        // depend on how the two halves are separated.
        for (const std::string& value :
             {Sj("山田"), Sj("ﾔﾏﾀﾞ ﾀﾛｳ"), std::string("0312345678"), std::string("09011112222"),
              std::string("taro@example.jp")})
            EXPECT_NE(found[0].data.find(value), std::string::npos) << prefixes[k];
    }

    // The seal.
    page->Deselect(nullptr);
    Doc().UpdateAllViews(nullptr, 3);
    Frame().OnCommand(ID_PANEL_STAMP);
    auto* stampPanel = dynamic_cast<CViewStamp*>(Frame().GetPanelView());
    ASSERT_NE(stampPanel, nullptr);
    stampPanel->StampSheet()->StampPage()->TextEdit()->setPlainText(QStringLiteral("山田"));
    // The panel's insert handler is called directly; 1 is the result expected on success.
    ASSERT_EQ(stampPanel->OnInsert(), 1);
    const auto stamps = PartsOf<CTxStampParts>(page);
    ASSERT_EQ(stamps.size(), 1u);
    EXPECT_EQ(stamps[0]->GetRecord().Text(), Sj("山田"));
    EXPECT_EQ(stamps[0]->GetRecord().color, 255u);
    EXPECT_GT(stamps[0]->GetRect().Width(), 0);
    EXPECT_TRUE(Doc().IsModified());
}

// The text panel is opened first and no command asks for the stamp panel before it is checked, so
// the change of panel must come from the selection and the view update.
TEST_F(CardPanels, SelectingAStampShowsTheStampPanelWhichEditsIt)
{
    Frame().resize(1024, 768);
    Frame().show();
    Frame().OnCommand(ID_PANEL_TEXT);
    CTxPage* page = View().GetCurrentPage();
    ASSERT_NE(page, nullptr);
    auto* stamp = new CTxStampParts;
    stamp->Record().SetText(Sj("印鑑"));
    stamp->Record().SetFace(Sj("ＭＳ 明朝"));
    stamp->Record().size = 140;
    stamp->SetRect({0, 0, 165, 165});
    stamp->SetTextBoxSize({165, 165});
    page->AddParts(stamp);
    page->Select(stamp, 0);
    Doc().UpdateAllViews(nullptr, 3);
    auto* panel = dynamic_cast<CViewStamp*>(Frame().GetPanelView());
    ASSERT_NE(panel, nullptr);
    // Comparing pointers shows that the panel edits the page's own stamp and not a copy.
    EXPECT_EQ(panel->StampSheet()->EditedStamp(), stamp);
    // Setting the text makes the edit control signal a change at once, so the stamp is expected to
    // follow without any insert step.
    panel->StampSheet()->StampPage()->TextEdit()->setPlainText(QStringLiteral("佐藤"));
    EXPECT_EQ(stamp->GetRecord().Text(), Sj("佐藤"));
    EXPECT_TRUE(Frame().QueryCommand(ID_EDIT_UNDO).m_bEnabled);
    // The command shows the panel; pressed again it does nothing more.
    Frame().OnCommand(ID_PANEL_STAMP);
    // Still one stamp: the command must not insert another while one is being edited.
    EXPECT_EQ(PartsOf<CTxStampParts>(page).size(), 1u);
}

TEST_F(CardPanels, TheQrPanelInsertsAPhoneBookCode)
{
    Frame().resize(1024, 768);
    Frame().show();
    Frame().OnCommand(ID_PANEL_QRCODE);
    auto* panel = dynamic_cast<CViewQrCode*>(Frame().GetPanelView());
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->OnInsert(), 1);
    CTxPage* page = View().GetCurrentPage();
    const auto frames = PartsOf<CTxFrameParts>(page);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_TRUE(frames[0]->IsPhoneBookQr());
    // Unlike the frame panel's route in the first test, no item is picked here, and the code is
    // expected to be unbound.
    EXPECT_FALSE(frames[0]->IsBound());
}
