// The texts of parts are kept as CP932: characters it lacks, typed into the text, art-text,
// seal-stamp and QR panels or pasted onto the canvas, are told about once, naming them and what
// the part stores, before the part takes them; the part then holds what the message said.
#include "FrameTestSupport.h"
#include "UnkeptText.h"
#include "UserClick.h"
#include "WindowInput.h"

#include "carddata/CTxFrameParts.h"
#include "platform/ClipboardCopy.h"
#include "platform/Cp932.h"
#include "platform/MessageBox.h"
#include "res/CommandIds.h"
#include "text/CTxArtTextParts.h"
#include "text/CTxStampParts.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <algorithm>
#include <functional>

namespace {

class UnkeptCharacters : public FrameFixture {
protected:
    void SetUp() override
    {
        FrameFixture::SetUp();
        InstallTextPasteGuard(); // as the program does when it starts
        ASSERT_TRUE(ShowFrame(1024, 700));
    }
};

TEST_F(UnkeptCharacters, ThePanelsOfPartsTellThemAsTheyAreTyped)
{
    using Stored = std::function<std::string(CTxParts*)>;
    const auto frameText = [](CTxParts* p) {
        auto* f = dynamic_cast<CTxFrameParts*>(p);
        return f ? f->m_strOwnText : std::string("<no frame>");
    };
    const struct {
        const char* what;
        UINT panel;
        const char* box;
        const char* field;
        bool codeFirst;    // the code is inserted first, then its data typed
        const char* shown; // what the part holds
        Stored stored;
    } panels[] = {
        {"text", ID_PANEL_TEXT, "panelText", "テキスト", false, "?野家?", frameText},
        {"art text", ID_PANEL_ARTTEXT, "artText", "文字", false, "?野家?",
         [](CTxParts* p) {
             auto* a = dynamic_cast<CTxArtTextParts*>(p);
             return a ? a->GetSettings().Text() : std::string("<no art text>");
         }},
        // A seal shows every character full width, the '?' too.
        {"seal stamp", ID_PANEL_STAMP, "stampText", "氏名／会社名", false, "？野家？",
         [](CTxParts* p) {
             auto* s = dynamic_cast<CTxStampParts*>(p);
             return s ? s->GetRecord().Text() : std::string("<no stamp>");
         }},
        {"phone-book QR code", ID_PANEL_QRCODE, "qrData0", "名前", true, "?野家?",
         [](CTxParts* p) {
             auto* f = dynamic_cast<CTxFrameParts*>(p);
             return f ? f->m_phoneBook.strings[0] : std::string("<no code>");
         }},
    };
    CTxPage* page = View().GetCurrentPage();
    ASSERT_NE(page, nullptr);
    for (const auto& p : panels) {
        SCOPED_TRACE(p.what);
        Frame().OnCommand(p.panel);
        ProcessEvents();
        CSidePanelView* view = Frame().GetPanelView();
        ASSERT_NE(view, nullptr);
        auto* insert = view->findChild<QAbstractButton*>(QStringLiteral("insertButton"));
        ASSERT_NE(insert, nullptr);
        // The part the panel inserts: the one the page did not have before.
        const std::list<CTxParts*> before = page->GetPartsList();
        const auto inserted = [&]() -> CTxParts* {
            for (CTxParts* part : page->GetPartsList())
                if (std::find(before.begin(), before.end(), part) == before.end())
                    return part;
            return nullptr;
        };
        if (p.codeFirst)
            UserClick(insert);
        auto* box = view->findChild<QWidget*>(QLatin1String(p.box));
        ASSERT_NE(box, nullptr);
        view->ensureWidgetVisible(box);
        ASSERT_TRUE(box->isVisible());
        auto* area = qobject_cast<QAbstractScrollArea*>(box);
        QTest::mouseClick(area ? area->viewport() : box, Qt::LeftButton);
        ASSERT_TRUE(box->hasFocus());
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        CMessageBoxScript::Clear();
        windowinput::Commit(box, QString::fromUtf8("𠮷野家😀"));
        ASSERT_EQ(CMessageBoxScript::History().size(), 1u);
        EXPECT_EQ(CMessageBoxScript::History()[0].text,
                  UnkeptText(p.field, "「𠮷」「😀」", p.shown));
        // Typing on is not told again.
        QTest::keyClick(box, Qt::Key_X);
        QTest::keyClick(box, Qt::Key_Backspace);
        EXPECT_EQ(CMessageBoxScript::History().size(), 1u);
        if (!p.codeFirst)
            UserClick(insert);
        ASSERT_NE(inserted(), nullptr);
        EXPECT_EQ(p.stored(inserted()), cp932::FromUtf8(p.shown));
    }
}

TEST_F(UnkeptCharacters, APasteOnTheCanvasTellsThem)
{
    CTxPage* page = View().GetCurrentPage();
    ASSERT_NE(page, nullptr);
    View().setFocus();
    auto* mime = new QMimeData;
    mime->setText(QString::fromUtf8("見出し😀"));
    QGuiApplication::clipboard()->setMimeData(mime);
    ClipboardCopy(); // taken by the program, as the frame's update does
    Frame().UpdateCommandUI();
    CMessageBoxScript::Clear();
    QTest::keyClick(&View(), Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(page->GetPartsCount(), 1);
    auto* frame = dynamic_cast<CTxFrameParts*>(page->GetPartsList().front());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->m_strOwnText, cp932::FromUtf8("見出し?"));
    ASSERT_EQ(CMessageBoxScript::History().size(), 1u);
    EXPECT_EQ(CMessageBoxScript::History()[0].text, UnkeptText("テキスト", "「😀」", "見出し?"));
}

} // namespace
