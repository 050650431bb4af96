// A text part of an opened document re-wrapped by the user: a side handle dragged with Ctrl held
// breaks the lines again for the new length, keeps the characters' sizes and the line-breaking
// rules (no 、 or 。 at the head of a line), and the feedback shows the box the text will take.
#include "CanvasTestSupport.h"
#include "TestPictures.h"

#include "graphics/StorableClasses.h"
#include "platform/Cp932.h"
#include "text/CTxTextParts.h"

#include <cstring>

using namespace canvastest;

namespace {

const char* const kText = "名刺の文字をならべ、行を折り返します。句読点は行頭に来ません。";

class TextRewrap : public CanvasView {
protected:
    // A document holding one text part in a 10 mm style, saved and opened again; the part.
    CTxTextParts* OpenTextDocument(bool horizontal)
    {
        RegisterStorableClasses();
        SetFixedPaper(doc, 2100, 2970, {Block(1, 1, 1600, 1600, 250, 250)});
        doc.RebuildPages(FALSE);
        view->OnInitialUpdate();
        auto* part = new CTxTextParts;
        part->Header().direction = horizontal ? 1 : 0;
        TextStyleRecord st;
        const std::string face = cp932::FromUtf8("ＭＳ ゴシック");
        std::memcpy(st.face, face.data(), face.size());
        st.unit = 2;
        st.size = 100;
        st.widthPercent = st.heightPercent = 100;
        st.fillKind = 1;
        const std::string text = cp932::FromUtf8(kText);
        part->SetText(text, std::vector<BYTE>(text.size(), 0), {st});
        part->SetBox(horizontal ? DRect{-700, -300, 700, 300} : DRect{-300, -700, 300, 700});
        part->Expand();
        part->ComputeAdvances(static_cast<CDC*>(nullptr));
        part->Relayout(0);
        part->FitAcross(1);
        part->Compact();
        view->GetCurrentPage()->AddParts(part);
        const QString file = folders.Path(QStringLiteral("text.3zk"));
        if (!doc.OnSaveDocument(file) || !doc.OnOpenDocument(file))
            return nullptr;
        KeepFileToLookAt(file,
                         horizontal ? QStringLiteral("text_horizontal.3zk")
                                    : QStringLiteral("text_vertical.3zk"));
        view->OnInitialUpdate();
        view->SetZoomPreset(ID_ZOOM_50);
        page = view->GetCurrentPage();
        Refresh();
        EXPECT_EQ(page ? page->GetPartsCount() : -1, 1);
        return page && page->GetPartsCount() == 1
            ? dynamic_cast<CTxTextParts*>(page->GetPartsList().front())
            : nullptr;
    }
    static std::vector<std::string> LinesOf(CTxTextParts& part)
    {
        part.Expand();
        std::vector<std::string> out;
        const TextEditBuffer& b = *part.GetBuffer();
        for (int i = 0; i < b.l; ++i)
            out.push_back(cp932::ToUtf8(std::string(
                reinterpret_cast<const char*>(&b.text[b.lines[i].first]), b.lines[i].count)));
        part.Compact();
        return out;
    }
    static int Size(CTxTextParts& part)
    {
        part.Expand();
        const int size = part.GetBuffer()->styles[0].size;
        part.Compact();
        return size;
    }
    // A handle dragged by the user with Ctrl held: press, moves, release. The hand is not
    // steady: the pointer wanders by wobble on the way.
    DRect CtrlDrag(CTxParts* part, int handle, DPoint by, DPoint wobble)
    {
        DPoint from;
        part->GetHandlePoint(from, site, handle);
        const DPoint to{from.x + by.x + wobble.x, from.y + by.y + wobble.y};
        Press(from.x, from.y, Qt::ControlModifier);
        for (int i = 1; i <= 4; ++i)
            Move(from.x + by.x * i / 4 + wobble.x * (i % 2 ? -1 : 1),
                 from.y + by.y * i / 4 + wobble.y * (i % 2 ? -1 : 1), Qt::ControlModifier);
        const DRect feedback = part->GetLastFeedbackBox();
        Release(to.x, to.y, Qt::ControlModifier);
        return feedback;
    }
};

} // namespace

TEST_F(TextRewrap, ACtrlDragOfASideHandleBreaksTheLinesAgain)
{
    for (bool horizontal : {true, false}) {
        SCOPED_TRACE(horizontal ? "horizontal" : "vertical");
        CTxTextParts* part = OpenTextDocument(horizontal);
        ASSERT_NE(part, nullptr);
        const std::vector<std::string> before = LinesOf(*part);
        ASSERT_EQ(before.size(), 3u) << "one line per sentence";
        // A click selects the text; the right side handle (the bottom one of a vertical text)
        // is dragged with Ctrl towards the text's start, to just over a third of its length.
        const DRect box = part->GetRect();
        Press(box.Center().x, box.Center().y);
        Release(box.Center().x, box.Center().y);
        ASSERT_TRUE(page->IsSelected(part));
        const DPoint by =
            horizontal ? DPoint{-box.Width() * 0.6, 0} : DPoint{0, -box.Height() * 0.6};
        const DPoint wobble = horizontal ? DPoint{0, 60} : DPoint{-60, 0};
        const DRect feedback = CtrlDrag(part, horizontal ? 3 : 5, by, wobble);
        ExpectCleanScreen();

        const std::vector<std::string> lines = LinesOf(*part);
        EXPECT_GT(lines.size(), before.size());
        for (const std::string& line : lines) {
            SCOPED_TRACE(line);
            EXPECT_NE(line.rfind("、", 0), 0u);
            EXPECT_NE(line.rfind("。", 0), 0u);
        }
        // The characters keep their size; the box is the new length and as thick as the lines.
        EXPECT_EQ(Size(*part), 100);
        const DRect now = part->GetRect();
        const double thickness = 100.0 * double(lines.size());
        if (horizontal) {
            EXPECT_NEAR(now.left, box.left, 1);
            EXPECT_NEAR(now.top, box.top, 1);
            EXPECT_NEAR(now.Width(), box.Width() * 0.4, 110);
            EXPECT_NEAR(now.Height(), thickness, 5);
        } else {
            EXPECT_NEAR(now.top, box.top, 1);
            EXPECT_NEAR(now.right, box.right, 1);
            EXPECT_NEAR(now.Height(), box.Height() * 0.4, 110);
            EXPECT_NEAR(now.Width(), thickness, 5);
        }
        // The last feedback was the box the text took.
        EXPECT_NEAR(feedback.left, now.left, 2);
        EXPECT_NEAR(feedback.top, now.top, 2);
        EXPECT_NEAR(feedback.right, now.right, 2);
        EXPECT_NEAR(feedback.bottom, now.bottom, 2);
    }
}
