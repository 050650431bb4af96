// Cut, copy, paste and delete of parts through the main frame's edit commands and the clipboard,
// and pasting what other programs copied.
#include "FrameTestSupport.h"
#include "SheetTestSupport.h"
#include "WindowInput.h"

#include "app/CViewCanvasSite.h"
#include "carddata/CTxFrameParts.h"
#include "graphics/CDIB.h"
#include "graphics/StorableClasses.h"
#include "model/CTxImageParts.h"
#include "platform/Cp932.h"
#include "platform/MessageBox.h"
#include "platform/ProgramFolder.h"

#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>
#include <QUrl>
#include <functional>

using namespace sheettest;

// Drives Edit commands and Ctrl+V through the real frame and view, then checks the page, the
// clipboard bytes, the modified flag and undo. Most tests start from the three parts that SetUp
// puts on the current page, so counts such as 3 + 2 * n build on them. StoreParts serves as the
// yardstick: two sets of parts count as equal when they store to the same bytes. The part pointers
// are only borrowed from the page, so tests that replace the document or its pages must fetch the
// page again and leave the old pointers alone.
class ViewClipboard : public FrameFixture {
protected:
    void SetUp() override
    {
        FrameFixture::SetUp();
        RegisterStorableClasses();
        // The clipboard is shared by the whole process, so data left by an earlier test would turn
        // Paste on before anything was copied here.
        QGuiApplication::clipboard()->clear();
        Frame().resize(900, 700);
        m_page = View().GetCurrentPage();
        ASSERT_NE(m_page, nullptr);
        m_a = Figure(m_page, CTxFigParts::kEllipse, DRect{-200, -100, 0, 100}, RGB(255, 0, 0),
                     kBlack);
        m_b = Figure(m_page, CTxFigParts::kRoundRect, DRect{50, -50, 250, 150}, RGB(0, 0, 255),
                     kBlack);
        m_line = Line(m_page, DPoint{-300, 200}, DPoint{300, 220}, 5, kBlack);
    }
    // Middle of the box around all selected parts, so it follows a paste whatever the number of
    // parts. It needs a selection.
    static DPoint Centre(CTxPage* page)
    {
        DRect r;
        page->GetSelectionBounds(r);
        return DPoint{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    static std::vector<CTxParts*> Selection(CTxPage* page)
    {
        return {page->GetSelection().begin(), page->GetSelection().end()};
    }
    // Offers the payload under the view's own parts format alone, with no image or text beside it
    // to fall back on. The clipboard takes ownership of the QMimeData.
    void SetClipboard(const QByteArray& payload)
    {
        auto* mime = new QMimeData;
        mime->setData(QString::fromLatin1(CQuorvi3View::kPartsMimeType), payload);
        QGuiApplication::clipboard()->setMimeData(mime);
    }
    bool Enabled(UINT id) { return Frame().QueryCommand(id).m_bEnabled; }

    CTxPage* m_page = nullptr;
    CTxFigParts* m_a = nullptr;
    CTxFigParts* m_b = nullptr;
    CTxLineParts* m_line = nullptr;
};

TEST_F(ViewClipboard, CopyAndPasteRoundTripThePartsAndCascade)
{
    EXPECT_FALSE(Enabled(ID_EDIT_COPY));
    EXPECT_FALSE(Enabled(ID_EDIT_PASTE));
    m_page->Select(m_a, 0);
    m_page->Select(m_line, 0);
    const std::vector<CTxParts*> copied = Selection(m_page);
    // Stored before the copy, these bytes are the reference for both the clipboard's content and
    // the pasted parts.
    const QByteArray original = CQuorvi3View::StoreParts(copied, &Doc());
    const DPoint centre = Centre(m_page);
    ASSERT_TRUE(Enabled(ID_EDIT_COPY));
    Frame().OnCommand(ID_EDIT_COPY);
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(mime);
    EXPECT_EQ(mime->data(QString::fromLatin1(CQuorvi3View::kPartsMimeType)), original);
    EXPECT_FALSE(mime->hasImage()); // only a single picture is offered as an image
    ASSERT_TRUE(Enabled(ID_EDIT_PASTE));

    // Without a click in between, each paste lands one step of (+30, -30) further from the
    // originals. The count goes 5, 7, 9, and the third pair sits at (+90, -90).
    for (int n = 1; n <= 3; ++n) {
        Frame().OnCommand(ID_EDIT_PASTE);
        ASSERT_EQ(m_page->GetPartsCount(), 3 + 2 * n);
        ASSERT_EQ(m_page->GetSelectedCount(), 2);
        const DPoint c = Centre(m_page);
        EXPECT_DOUBLE_EQ(c.x, centre.x + 30 * n);
        EXPECT_DOUBLE_EQ(c.y, centre.y - 30 * n);
    }
    // Moved back, the last copies store exactly as the originals (the selection of a paste runs
    // the other way round).
    std::vector<CTxParts*> pasted = Selection(m_page);
    // Takes back the three steps of 30, since positions are part of the stored bytes.
    for (CTxParts* part : pasted)
        part->Offset(-90, 90);
    std::reverse(pasted.begin(), pasted.end());
    EXPECT_EQ(CQuorvi3View::StoreParts(pasted, &Doc()), original);
    EXPECT_TRUE(Doc().IsModified());
    EXPECT_TRUE(Enabled(ID_EDIT_UNDO));
    // One undo takes back one whole paste, both parts together: 9 - 2 = 7.
    Frame().OnCommand(ID_EDIT_UNDO);
    EXPECT_EQ(m_page->GetPartsCount(), 7);
}

TEST_F(ViewClipboard, PasteAfterAClickCentresOnThePoint)
{
    m_page->Select(m_b, 0);
    Frame().OnCommand(ID_EDIT_COPY);
    // Passing nullptr clears the whole selection, so the paste can't take its place from the
    // selected part.
    m_page->Deselect(nullptr);
    // A click on the empty desk, away from the parts.
    QWidget* vp = View().viewport();
    const QPoint at = vp->rect().center() + QPoint(-150, -120);
    for (auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // The buttons argument holds what is still pressed after the event, hence the left button
        // for the press and none for the release.
        QMouseEvent e(type, QPointF(at), vp->mapToGlobal(QPointF(at)), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, {});
        QCoreApplication::sendEvent(vp, &e);
    }
    const DPoint point = View().ClientToDesign(at);
    // Both pastes land on the clicked point: a click sets the place, and the cascade step of the
    // previous test is not applied.
    for (int n = 0; n < 2; ++n) {
        Frame().OnCommand(ID_EDIT_PASTE);
        const DPoint c = Centre(m_page);
        EXPECT_NEAR(c.x, point.x, 1e-6);
        EXPECT_NEAR(c.y, point.y, 1e-6);
    }
}

// A payload that can't be read in full must change nothing: one message, no new part, the same
// selection, no modified flag and no undo step. Even a payload lacking only its last byte is
// refused whole, not pasted as far as it goes.
TEST_F(ViewClipboard, DamagedPayloadPastesNothing)
{
    m_page->Select(m_a, 0);
    m_page->Select(m_b, 0);
    const QByteArray good = CQuorvi3View::StoreParts(Selection(m_page), &Doc());
    m_page->Deselect(nullptr);
    m_page->Select(m_line, 0);
    // Cleared so that a flag set later can only come from a failed paste.
    Doc().SetModifiedFlag(FALSE);
    // The whole page is stored, not just the selection, so a change to any of the three parts
    // would show.
    const QByteArray before = CQuorvi3View::StoreParts(
        {m_page->GetPartsList().begin(), m_page->GetPartsList().end()}, &Doc());
    QByteArray hugeCount("\xff\xff\xff\xff\xff\x7f", 6);
    const QByteArray cases[] = {QByteArray(), good.left(1), good.left(good.size() / 2),
                                good.left(good.size() - 1), hugeCount};
    for (const QByteArray& payload : cases) {
        SCOPED_TRACE(payload.size());
        SetClipboard(payload);
        // The history adds up over the cases, so it is emptied to let each one count its own
        // single message.
        CMessageBoxScript::Clear();
        EXPECT_EQ(View().PasteParts(), 0);
        EXPECT_EQ(CMessageBoxScript::History().size(), 1u);
        EXPECT_EQ(m_page->GetPartsCount(), 3);
        EXPECT_EQ(Selection(m_page), std::vector<CTxParts*>{m_line});
        EXPECT_FALSE(Doc().IsModified());
        EXPECT_FALSE(View().GetViewSite()->CanUndo());
        EXPECT_EQ(CQuorvi3View::StoreParts(
                      {m_page->GetPartsList().begin(), m_page->GetPartsList().end()}, &Doc()),
                  before);
    }
    // The same payload uncut still pastes its two parts, which shows that the failures left
    // nothing behind that blocks a later paste.
    SetClipboard(good);
    EXPECT_EQ(View().PasteParts(), 2);
}

TEST_F(ViewClipboard, CutAndDeleteLeaveLockedPartsSelected)
{
    m_page->Select(m_a, 0);
    m_page->Select(m_b, 0);
    m_b->SetLock(1);
    // A locked part in the selection turns the commands off.
    EXPECT_FALSE(Enabled(ID_EDIT_CUT));
    EXPECT_FALSE(Enabled(ID_EDIT_DELETE));
    // Called directly, past the disabled command: the unlocked ellipse goes, the locked rectangle
    // stays and remains selected, and 3 parts become 2. From here on m_a must not be used.
    View().DeleteSelection();
    EXPECT_EQ(m_page->GetPartsCount(), 2);
    EXPECT_EQ(Selection(m_page), std::vector<CTxParts*>{m_b});
    EXPECT_TRUE(Doc().IsModified());

    m_b->SetLock(0);
    ASSERT_TRUE(Enabled(ID_EDIT_CUT));
    Frame().OnCommand(ID_EDIT_CUT);
    EXPECT_EQ(m_page->GetPartsCount(), 1);
    EXPECT_EQ(m_page->GetSelectedCount(), 0);
    Frame().OnCommand(ID_EDIT_PASTE);
    EXPECT_EQ(m_page->GetPartsCount(), 2);
}

TEST_F(ViewClipboard, SheetModeDeleteAsksAndMarksTheDocumentModified)
{
    // The frame works on the document, so it is reset before the document is replaced. The parts
    // made in SetUp belong to the old document, which is why this test keeps its own page pointer.
    ResetFrame();
    m_doc = std::make_unique<CQuorvi3Doc>();
    SetFixedPaper(Doc(), 2100, 2970, {Block(2, 2, 910, 550, 100, 100, 10)});
    Frame().resize(900, 700);
    CTxPage* page = View().GetCurrentPage();
    Figure(page, CTxFigParts::kEllipse, DRect{-100, -100, 100, 100}, kBlack, kBlack);
    // The label is 910 x 550 and its page has the origin in the middle, so this rectangle, from
    // -455 to 455 and -275 to 275, covers it exactly.
    SolidBackground(page, DRect{-455, -275, 455, 275}, RGB(0, 255, 0));
    Frame().OnCommand(ID_SHEET_MODE);
    ASSERT_TRUE(View().IsSheetMode());
    EXPECT_FALSE(Enabled(ID_EDIT_COPY));
    // Nothing is selected here: in sheet mode the command works on the label's whole content,
    // background included.
    ASSERT_TRUE(Enabled(ID_EDIT_DELETE));
    Doc().SetModifiedFlag(FALSE);

    // The answer has to be queued before the command runs, because the question is asked inside
    // it. With No, the part and the modified flag stay as they were.
    CMessageBoxScript::Push(IDNO);
    Frame().OnCommand(ID_EDIT_DELETE);
    EXPECT_EQ(page->GetPartsCount(), 1);
    EXPECT_FALSE(Doc().IsModified());

    CMessageBoxScript::Push(IDYES);
    Frame().OnCommand(ID_EDIT_DELETE);
    EXPECT_EQ(page->GetPartsCount(), 0);
    EXPECT_EQ(page->GetBackGround(), nullptr);
    EXPECT_TRUE(Doc().IsModified());
    // With neither parts nor background left, there is nothing more to delete.
    EXPECT_FALSE(Enabled(ID_EDIT_DELETE));
}

TEST_F(ViewClipboard, ASinglePictureIsOfferedAsAnImageToo)
{
    // Four quarters in different colours reveal a flipped picture: upside down, pixel (1, 1) would
    // be green instead of red.
    QImage quad(8, 8, QImage::Format_RGB32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            quad.setPixel(x, y,
                          x < 4 ? (y < 4 ? qRgb(255, 0, 0) : qRgb(0, 160, 0))
                                : (y < 4 ? qRgb(0, 0, 255) : qRgb(255, 200, 0)));
    const QString path = m_folders.Path(QStringLiteral("quad.png"));
    ASSERT_TRUE(quad.save(path));
    auto* picture = new CTxImageParts;
    picture->SetRect(DRect{-100, -100, 100, 100});
    ASSERT_EQ(picture->LoadFile(path), 1);
    m_page->AddParts(picture);

    m_page->Select(picture, 0);
    Frame().OnCommand(ID_EDIT_COPY);
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(mime && mime->hasImage());
    const QImage image = qvariant_cast<QImage>(mime->imageData());
    ASSERT_EQ(image.size(), QSize(8, 8));
    EXPECT_EQ(image.pixel(1, 1), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(6, 6), qRgb(255, 200, 0));

    // With a second part only the parts themselves are copied; they paste back.
    m_page->Select(m_a, 0);
    Frame().OnCommand(ID_EDIT_COPY);
    // Fetched again, because the second copy replaced the clipboard's data and the earlier pointer
    // may no longer be valid.
    mime = QGuiApplication::clipboard()->mimeData();
    EXPECT_FALSE(mime->hasImage());
    Frame().OnCommand(ID_EDIT_PASTE);
    // Three parts from SetUp and the picture make 4, and the pasted pair makes 6.
    EXPECT_EQ(m_page->GetPartsCount(), 6);
    EXPECT_NE(dynamic_cast<CTxImageParts*>(m_page->GetSelection().front()), nullptr);
}

TEST_F(ViewClipboard, PasteAfterARefusedFileReadsCurrentRecords)
{
    m_page->Select(m_a, 0);
    Frame().OnCommand(ID_EDIT_COPY);
    // A file whose version field holds a value no document has.
    const QString path = m_folders.Path(QStringLiteral("odd.3zk"));
    {
        // The inner scope closes the file, and so writes its bytes out, before the document tries
        // to open it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(300, '\x07'));
    }
    EXPECT_FALSE(Doc().OnOpenDocument(path));
    // The refused file must not leave its version behind in the document, or the paste below would
    // read current records as those of another version.
    EXPECT_EQ(Doc().GetFileVersion(), CQuorvi3Doc::kCurrentVersion);
    CTxPage* page = View().GetCurrentPage();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(Enabled(ID_EDIT_PASTE));
    Frame().OnCommand(ID_EDIT_PASTE);
    ASSERT_EQ(page->GetSelectedCount(), 1);
    CTxParts* pasted = page->GetSelection().front();
    // Takes back the single cascade step of (+30, -30), so that the stored bytes can equal the
    // copied ones.
    pasted->Offset(-30, 30);
    m_page = nullptr; // the old page went with the file
    const QByteArray copied = QGuiApplication::clipboard()->mimeData()->data(
        QString::fromLatin1(CQuorvi3View::kPartsMimeType));
    EXPECT_EQ(CQuorvi3View::StoreParts({pasted}, &Doc()), copied);
}

TEST_F(ViewClipboard, WhatOtherProgramsCopyPastesWithCtrlVAsANewCentredPart)
{
    // An installed program has its ready-made designs (else the design panel asks for the disc).
    QDir(CProgramFolder::ProgramDir()).mkpath(QStringLiteral("Template"));
    Frame().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Frame()));
    Frame().activateWindow();
    View().setFocus();
    ProcessEvents();

    // Width and height differ, so a picture pasted with its sides swapped would fail the size
    // check.
    QImage red(10, 6, QImage::Format_RGB32);
    red.fill(qRgb(220, 0, 0));
    auto encoded = [&](const char* format) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        red.save(&buffer, format);
        return bytes;
    };
    const QString pictureFile = m_folders.Path(QStringLiteral("logo.png"));
    ASSERT_TRUE(red.save(pictureFile));
    const QString textFile = m_folders.Path(QStringLiteral("notes.txt"));
    // Opening for writing creates an empty file, and the temporary closes it at the end of the
    // statement.
    QFile(textFile).open(QIODevice::WriteOnly);

    // Returns a maker rather than the data itself, since every setMimeData call hands its
    // QMimeData over to the clipboard. Type and bytes are captured by value and outlive this call.
    auto typed = [](const char* type, const QByteArray& data) {
        return [type, data] {
            auto* mime = new QMimeData;
            mime->setData(QString::fromLatin1(type), data);
            return mime;
        };
    };
    const struct {
        const char* what;
        std::function<QMimeData*()> make;
        bool picture;
    } pasteable[] = {
        {"png", typed("image/png", encoded("PNG")), true},
        {"bmp", typed("image/bmp", encoded("BMP")), true},
        {"jpeg", typed("image/jpeg", encoded("JPEG")), true},
        {"image data",
         [&] {
             auto* mime = new QMimeData;
             mime->setImageData(red);
             return mime;
         },
         true},
        {"copied picture file",
         [&] {
             auto* mime = new QMimeData;
             // The file comes as a link and also as its path in text; the picture has to win over
             // a text part showing the path.
             mime->setUrls({QUrl::fromLocalFile(pictureFile)});
             mime->setText(pictureFile);
             return mime;
         },
         true},
        {"text",
         [] {
             auto* mime = new QMimeData;
             mime->setText(QStringLiteral("山田 太郎\n営業部"));
             return mime;
         },
         false},
    };
    for (const auto& c : pasteable) {
        QGuiApplication::clipboard()->setMimeData(c.make());
        ASSERT_TRUE(Enabled(ID_EDIT_PASTE)) << c.what;
        Frame().UpdateCommandUI(); // as the frame's update timer does
        const int before = m_page->GetPartsCount();
        QTest::keyClick(&View(), Qt::Key_V, Qt::ControlModifier);
        ASSERT_EQ(m_page->GetPartsCount(), before + 1) << c.what;
        ASSERT_EQ(m_page->GetSelectedCount(), 1) << c.what;
        CTxParts* pasted = m_page->GetSelection().front();
        const DRect box = pasted->GetPointsBox();
        EXPECT_NEAR((box.left + box.right) / 2, 0.0, 1.0) << c.what;
        EXPECT_NEAR((box.top + box.bottom) / 2, 0.0, 1.0) << c.what;
        if (c.picture) {
            auto* image = dynamic_cast<CTxImageParts*>(pasted);
            ASSERT_NE(image, nullptr) << c.what;
            ASSERT_NE(image->GetDIB(), nullptr) << c.what;
            EXPECT_EQ(image->GetDIB()->GetWidth(), 10) << c.what;
            EXPECT_EQ(image->GetDIB()->GetHeight(), 6) << c.what;
        } else {
            auto* frame = dynamic_cast<CTxFrameParts*>(pasted);
            ASSERT_NE(frame, nullptr) << c.what;
            // The line break "\n" of the clipboard text is kept as "\r\n" in the part, in CP932.
            EXPECT_EQ(frame->ShownText(),
                      cp932::FromQString(QStringLiteral("山田 太郎\r\n営業部")));
            EXPECT_GT(box.right - box.left, 50.0);
        }
    }
    EXPECT_TRUE(CMessageBoxScript::History().empty());
    // Each paste is one undo step.
    const int pastedCount = m_page->GetPartsCount();
    Frame().OnCommand(ID_EDIT_UNDO);
    EXPECT_EQ(View().GetCurrentPage()->GetPartsCount(), pastedCount - 1);

    // Nothing to make a part of: a copied file that is no picture, blank text.
    const std::function<QMimeData*()> nothing[] = {
        [&] {
            auto* mime = new QMimeData;
            // The path is offered as text here too, yet Paste stays off: a copied file's path is
            // not pasted in place of a picture.
            mime->setUrls({QUrl::fromLocalFile(textFile)});
            mime->setText(textFile);
            return mime;
        },
        [] {
            auto* mime = new QMimeData;
            mime->setText(QStringLiteral("  \n "));
            return mime;
        },
    };
    for (const auto& make : nothing) {
        QGuiApplication::clipboard()->setMimeData(make());
        EXPECT_FALSE(Enabled(ID_EDIT_PASTE));
    }
}

TEST_F(ViewClipboard, InSheetModeWhatOtherProgramsCopyGoesIntoTheChosenLabel)
{
    // A sheet of 2 x 2 labels, each with its own page; the user picks label 3 on the sheet.
    ResetFrame();
    m_doc = std::make_unique<CQuorvi3Doc>();
    SetFixedPaper(Doc(), 2100, 2970, {Block(2, 2, 910, 550, 100, 100, 10)});
    ASSERT_TRUE(ShowFrame(1024, 700));
    Frame().OnCommand(ID_SHEET_MODE);
    ASSERT_TRUE(View().IsSheetMode());
    ProcessEvents();
    // Label i's centre on the sheet (rows of two from the top-left).
    auto pixelOf = [&](int label) {
        // Sheet coordinates start at the paper's middle, so its top-left corner is (-1050, -1485).
        // Add the margin of 100, steps of 920 and 560 (label plus gap of 10) and half a label.
        // Label 3, in column 1 and row 1, gives x = -950 + 920 + 455 = 425 and y = -1385 + 560 +
        // 275 = -550.
        POINT p{LONG(-1050 + 100 + (label % 2) * 920 + 455),
                LONG(-1485 + 100 + (label / 2) * 560 + 275)};
        View().LPtoDP(&p, 1);
        return View().viewport()->mapTo(&Frame(), QPoint(int(p.x), int(p.y)));
    };
    windowinput::ClickInWindow(&Frame(), pixelOf(3));
    ASSERT_EQ(View().GetCurrentLabel(), 3);
    CTxPage* chosen = View().GetCurrentPage();
    ASSERT_EQ(chosen, Doc().GetFrontPages()[3]);
    View().setFocus();

    // On the sheet: red around a label's centre.
    auto redAround = [&](int label) {
        const QImage shot = View().viewport()->grab().toImage();
        const QPoint c =
            View().viewport()->mapFrom(&Frame(), pixelOf(label)) * shot.devicePixelRatio();
        int red = 0;
        for (int y = c.y() - 8; y <= c.y() + 8; ++y)
            for (int x = c.x() - 8; x <= c.x() + 8; ++x) {
                const QRgb p = shot.pixel(x, y);
                red += qRed(p) > 150 && qGreen(p) < 80 ? 1 : 0;
            }
        return red;
    };
    QImage red(400, 240, QImage::Format_RGB32);
    red.fill(qRgb(220, 0, 0));
    auto* picture = new QMimeData;
    picture->setImageData(red);
    auto* text = new QMimeData;
    text->setText(QStringLiteral("営業部"));
    // The clipboard owns each object once it is set, so in the second round picture may be gone;
    // it is only compared as a pointer, never read.
    for (QMimeData* mime : {picture, text}) {
        QGuiApplication::clipboard()->setMimeData(mime);
        Frame().UpdateCommandUI(); // as the frame's update timer does
        ASSERT_TRUE(Enabled(ID_EDIT_PASTE));
        const int before = chosen->GetPartsCount();
        QTest::keyClick(&View(), Qt::Key_V, Qt::ControlModifier);
        ASSERT_EQ(chosen->GetPartsCount(), before + 1);
        // Centred on the label.
        const DRect box = chosen->GetPartsList().front()->GetPointsBox();
        EXPECT_NEAR((box.left + box.right) / 2, 0.0, 1.0);
        EXPECT_NEAR((box.top + box.bottom) / 2, 0.0, 1.0);
        // The sheet shows the picture on label 3 at once, and nothing on label 0.
        if (mime == picture) {
            EXPECT_GT(redAround(3), 40);
            EXPECT_EQ(redAround(0), 0);
        }
    }
    // A new part goes to the front of the list, so the text, pasted last, comes first and the
    // picture last.
    EXPECT_NE(dynamic_cast<CTxFrameParts*>(chosen->GetPartsList().front()), nullptr);
    EXPECT_NE(dynamic_cast<CTxImageParts*>(chosen->GetPartsList().back()), nullptr);
    for (int label : {0, 1, 2})
        EXPECT_EQ(Doc().GetFrontPages()[std::size_t(label)]->GetPartsCount(), 0) << label;
    EXPECT_TRUE(Doc().IsModified());
    // The message is put together only when the check fails, and then the history has an entry for
    // front() to return.
    EXPECT_TRUE(CMessageBoxScript::History().empty())
        << CMessageBoxScript::History().front().text.toStdString();
}
