// Builds the ready-made card designs that come with the program: business cards for a person
// and for a company, landscape and portrait, made of the sample catalogue's pictures and frames,
// flow-in frames bound to the card record's fields, phone-book QR codes, seal stamps, figures
// and backgrounds. Every design is written by the program's own design writer, so the files are
// exactly what a user's registered design looks like.
//
//   quorvi_make_designs DATA-FOLDER [PREVIEW-FOLDER]
//
// DATA-FOLDER is the program folder (data/ in the source tree): the pictures are read from its
// ILLUST and FRAME folders and the designs are written to its Template/名刺 tree. With
// PREVIEW-FOLDER each design's label is also drawn to a PNG there, to look at.
#include "app/CQuorvi3Doc.h"
#include "app/CQuorvi3View.h"
#include "carddata/CQRmakerPro.h"
#include "carddata/CTxFrameParts.h"
#include "carddata/QrSettings.h"
#include "catalog/CPhotoSheet.h"
#include "graphics/StorableClasses.h"
#include "model/CPaperInfo.h"
#include "model/CTxBackGround.h"
#include "model/CTxFigParts.h"
#include "model/CTxImageParts.h"
#include "model/CTxLineParts.h"
#include "model/CTxPage.h"
#include "model/CTxWmfParts.h"
#include "model/PartAttributes.h"
#include "platform/CDC.h"
#include "platform/Cp932.h"
#include "platform/ProgramFolder.h"
#include "print/CPrintSettings.h"
#include "res/CommandIds.h"
#include "sheets/CDesignSelectDialog.h"
#include "text/CTxStampParts.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Absolute path, set once in main before a design is built. The picture helpers join their
// relative catalogue paths to it, and main puts the Template tree under it.
QString g_data; // the program folder the pictures come from

// The literals here are UTF-8 while the model's byte strings hold CP932, so text meant for a part,
// frame or paper goes through this first. A raw literal stored directly would come out as wrong
// characters.
std::string Sj(const char* utf8)
{
    return cp932::FromUtf8(utf8);
}

// ---- Parts ------------------------------------------------------------------------------------

void Background(CTxPage* page, const DRect& area, const PaintStyle& paint)
{
    // The page gets the raw pointer and nothing here deletes it afterwards. The helpers that can
    // fail to load a picture therefore delete the object themselves and return before the page has
    // seen it.
    auto* bg = new CTxBackGround;
    bg->SetArea(area);
    bg->GetPaintStyle() = paint;
    page->SetBackGround(bg);
}

// Fill kind 1 is the plain one-colour fill. The members not set here keep the defaults of
// PaintStyle.
PaintStyle Solid(COLORREF colour)
{
    PaintStyle p;
    p.fillKind = 1;
    p.color = colour;
    return p;
}

// A two-stop gradient: from sits at position 0 and to at position 100. stopCount has to match the
// number of filled entries in stopPos and stopColor.
PaintStyle Gradient(COLORREF from, COLORREF to, double rotation)
{
    PaintStyle p;
    p.fillKind = 3;
    p.gradKind = 1;
    p.rotation = rotation;
    p.stopCount = 2;
    p.stopPos[0] = 0;
    p.stopPos[1] = 100;
    p.stopColor[0] = from;
    p.stopColor[1] = to;
    return p;
}

// A background picture of the sample catalogue (FRAME/bkg/...), stretched over the label.
void PictureBackground(CTxPage* page, const DRect& area, const char* file)
{
    auto* bg = new CTxBackGround;
    bg->SetArea(area);
    // The file is read through its full path under the data folder. If that fails, the page is
    // left without this background, the message goes to stderr and the build of the design carries
    // on, so main does not count it as a failure.
    if (!bg->SetPictureFile(QDir(g_data).filePath(QString::fromUtf8(file)))) {
        std::fprintf(stderr, "cannot read %s\n", file);
        delete bg;
        return;
    }
    // Stored as the catalogue's own relative path, not the path of this machine's data folder.
    bg->SetPicturePath(
        cp932::FromQString(QString::fromUtf8(file).replace(QLatin1Char('/'), QLatin1Char('\\'))));
    // Handed over after the path has been rewritten with backslashes, for example
    // FRAME/bkg/pattern/dots.png as FRAME\bkg\pattern\dots.png.
    page->SetBackGround(bg);
}

// 0xFFFFFFFF in fill or line means none. It cannot clash with a real colour, because RGB leaves
// the top byte zero and white is 0x00FFFFFF. Box and width are in tenths of a millimetre, like all
// coordinates of the designs.
CTxFigParts* Shape(CTxPage* page, int kind, const DRect& box, COLORREF fill,
                   COLORREF line = 0xFFFFFFFF, double width = 0)
{
    auto* fig = new CTxFigParts;
    fig->SetRect(box);
    fig->SetKind(kind);
    // The fill starts as solid, and the test below turns it off by setting kind 0 when the
    // sentinel was passed.
    PaintStyle paint = Solid(fill);
    if (fill == 0xFFFFFFFF)
        paint.fillKind = 0;
    LineStyle pen;
    // Leaving out the last two arguments gives kind 0, a shape without an outline. The sentinel is
    // still copied into the pen colour, so the kind is what decides.
    pen.kind = line == 0xFFFFFFFF ? 0 : 1;
    pen.width = width;
    pen.color = line;
    fig->SetAttribute(kAttrPaintStyle, &paint, 0);
    fig->SetAttribute(kAttrLineStyle, &pen, 0);
    page->AddParts(fig);
    return fig;
}

CTxLineParts* Line(CTxPage* page, DPoint a, DPoint b, double width, COLORREF colour)
{
    auto* line = new CTxLineParts;
    line->AddPoint(a.x, a.y);
    // The second end is given as a distance, not as a position: handle 1 is dragged by b minus a.
    // For the rule from (-400, -20) to (400, -20) that is 800 across and 0 down, which lands on b
    // because the drag starts from a.
    line->DragHandle(nullptr, 1, b.x - a.x, b.y - a.y);
    LineStyle pen;
    pen.kind = 1;
    pen.width = width;
    pen.color = colour;
    line->SetAttribute(kAttrLineStyle, &pen, 0);
    page->AddParts(line);
    return line;
}

// A picture of the sample catalogue (ILLUST/..., metafiles), centred on centre, side units
// high. The pictures have no background of their own: what lies under them shows around them.
void Illust(CTxPage* page, const char* file, DPoint centre, double side)
{
    auto* picture = new CTxWmfParts;
    // A picture that cannot be read is reported and left out. The other parts of the design are
    // still added and the design is still written.
    if (!picture->LoadFile(QDir(g_data).filePath(QString::fromUtf8(file)))) {
        std::fprintf(stderr, "cannot read %s\n", file);
        delete picture;
        return;
    }
    const DPoint size = picture->GetPictureSize();
    // Keeps the picture's proportions, with side as the height. A picture of size 200 x 100 drawn
    // with side 150 becomes 300 wide. A height of zero would divide by zero, so such a picture
    // gets a square box instead.
    const double w = size.y > 0 ? side * size.x / size.y : side;
    picture->SetRect(
        DRect{centre.x - w / 2, centre.y - side / 2, centre.x + w / 2, centre.y + side / 2});
    page->AddParts(picture);
}

// A decorative frame of the frame catalogue over the whole label, turned to the label.
void DecorativeFrame(CTxPage* page, const char* file, const DPoint& label, COLORREF colour)
{
    auto* image = new CTxImageParts;
    // As with the other pictures, a failed load drops the frame and not the whole design.
    if (!image->LoadFile(QDir(g_data).filePath(QString::fromUtf8(file)))) {
        std::fprintf(stderr, "cannot read %s\n", file);
        delete image;
        return;
    }
    // Replaces the full path used for loading with the relative catalogue path, so the written
    // design does not depend on where the data folder was on this machine.
    image->SetPath(
        cp932::FromQString(QString::fromUtf8(file).replace(QLatin1Char('/'), QLatin1Char('\\'))));
    image->SetDecorativeFrame(1);
    // Takes the picture style from the photo sheet instead of building one here, so both places
    // share a single definition of how a frame is drawn.
    const PictureStyle style = CPhotoSheet::FramePictureStyle();
    image->SetAttribute(kAttrPictureStyle, &style, 0);
    const CDIB* dib = image->GetDIB();
    // A square bitmap counts as wide, and so does a square label in the next line. A missing
    // bitmap counts as tall.
    const bool wideBitmap = dib && dib->GetWidth() >= dib->GetHeight();
    const bool wideLabel = label.x >= label.y;
    // The box is laid out before the turn, so its sides are swapped when bitmap and label lie in
    // different directions. A wide bitmap on a 550 x 910 label gets a box of 910 x 550, which
    // covers 550 x 910 once turned by a quarter.
    DPoint size = label;
    if (wideBitmap != wideLabel)
        std::swap(size.x, size.y);
    // Centred on the origin, which is the middle of the label, so turning the box about its centre
    // keeps it in place.
    image->SetRect(DRect{-size.x / 2, -size.y / 2, size.x / 2, size.y / 2});
    // A wide bitmap on a tall label is turned by 270 degrees, a tall one on a wide label by 90.
    // When the directions agree the angle is left alone.
    if (wideBitmap != wideLabel)
        image->SetAngle(wideBitmap ? 270.0 : 90.0);
    image->SetFrameColor(colour);
    page->AddParts(image);
}

// The designs fill this by position: size, colour, face, align, vertical, bold. {200, colour,
// face, 1, 0, 1} is 20 point, centred, horizontal and bold. Reordering the members would silently
// change the designs, since the last three are all ints.
struct TextLook {
    int size = 90; // 1/10 point
    COLORREF colour = RGB(0, 0, 0);
    const char* face = "ＭＳ 明朝";
    int align = 0; // 0 start, 1 centre, 2 end
    int vertical = 0;
    int bold = 0;
};

// A flow-in frame bound to a field of the card record (group, field); sample is what it shows
// until records are merged into it.
CTxFrameParts* Field(CTxPage* page, const DRect& box, int group, int field, const char* sample,
                     const TextLook& look)
{
    auto* frame = new CTxFrameParts(box);
    // Group and field together choose the value of the card record that replaces the sample. The
    // groups used here are the k constants below, plus a literal 2 for the English name.
    frame->m_nGroup = group;
    frame->m_nField = field;
    frame->m_nKind = CTxFrameParts::kText;
    frame->m_strMerged = Sj(sample);
    FrameTextStyle& s = frame->m_style;
    // The size mode is automatic, so the font size from the look is set alongside a mode that may
    // fit the text to its box.
    s.sizeMode = FrameTextStyle::kAuto;
    s.fontSize = std::int16_t(look.size);
    // The buffer is cleared first and the copy stops one byte short of its end, so the face name
    // stays terminated whatever its length. The length counts in CP932 bytes: ＭＳ 明朝 takes 9.
    std::memset(s.face1, 0, sizeof s.face1);
    const std::string face = Sj(look.face);
    std::memcpy(s.face1, face.data(), std::min(face.size(), sizeof s.face1 - 1));
    // Both faces get the same font. The copy takes the size of face2 from face1, so face1 must not
    // be the smaller of the two buffers.
    std::memcpy(s.face2, s.face1, sizeof s.face2);
    s.face1Style = std::int16_t(look.bold ? 1 : 0);
    s.fill.kind = 1;
    s.fill.color = look.colour;
    // The style stores the opposite flag of the look: vertical 1 becomes horizontal 0.
    s.horizontal = look.vertical ? 0 : 1;
    s.alignment = look.align;
    if (group == 1 && field == 0)
        s.nameAuto = 1; // family and given name aligned
    // For these groups the name spacing, the widening of half-width characters and the kanji
    // digits are switched off. The English name in group 2 relies on this to stay in half-width
    // Latin letters.
    if (group == 2 || group == 4 || group == 6) {
        s.nameAuto = 0;
        s.halfToFull = s.kanjiDigits = 0;
    }
    // In vertical frames of the personal and company groups digits are set as kanji. This comes
    // after the block above, but the two cannot meet because they test different groups.
    if (look.vertical && (group == 3 || group == 5))
        s.kanjiDigits = 1;
    page->AddParts(frame);
    return frame;
}

// A phone-book QR code of the record (group 3 personal, 5 company), of the size its settings
// give it (preset 0, as the QR panel makes it), centred on centre.
void PhoneBookQr(CTxPage* page, DPoint centre, int group, int whiteBackground = 0)
{
    // A local copy of the default settings. The white background is put in before the side is
    // computed, so that the box and the settings stored in the frame come from the same values.
    QrSettings settings = DefaultQrSettings();
    settings.whiteBackground = whiteBackground;
    // Only the x extent is used, as the box is square. The caller gives just the centre, so a
    // change to the default settings changes the space the code takes in every design that has
    // one.
    const double side = GetQrSide(settings, true).x;
    auto* frame = new CTxFrameParts(
        DRect{centre.x - side / 2, centre.y - side / 2, centre.x + side / 2, centre.y + side / 2});
    frame->m_nGroup = group;
    frame->m_nField = CTxFrameParts::kPhoneBookField;
    frame->m_nKind = CTxFrameParts::kQr;
    frame->m_barcode.m_nSymbology = CTxBarcodeParts::kQr;
    // The frame carries its own bar code part, and the settings that gave the box its size must go
    // into it as well, or code and box would disagree.
    frame->m_barcode.m_qr = settings;
    // The sample is a MECARD entry: fields are separated by semicolons, family and given name by a
    // comma, and a double semicolon ends it. The same text serves for both groups.
    frame->m_strMerged = Sj("MECARD:N:山田,太郎;TEL:0312345678;EMAIL:taro@example.jp;;");
    page->AddParts(frame);
}

// A seal stamp with the text, centred on centre.
void Seal(CTxPage* page, const char* text, DPoint centre, double side, COLORREF colour, int square)
{
    auto* stamp = new CTxStampParts;
    // A reference into the stamp itself, so the assignments below change the stamp directly. They
    // have to come before Relayout, which works from the record.
    StampRecord& r = stamp->Record();
    r.SetText(Sj(text));
    r.SetFace(Sj("ＭＳ 明朝"));
    r.size = 140;
    r.color = colour;
    r.shape = square ? StampRecord::kSquareSeal : StampRecord::kRoundSeal;
    const DPoint size{side, side};
    // The wanted size goes in as a square of side by side units. The position is not passed, which
    // is why the stamp is moved in a second step.
    stamp->Relayout(GetScreenDC(), &size, 1);
    const DRect box = stamp->GetRect();
    // Moves the laid-out box by the distance between its own middle and the wanted one. A box of
    // 0..100 both ways with centre (390, 200) moves by 340 and 150.
    stamp->Offset(centre.x - (box.left + box.right) / 2, centre.y - (box.top + box.bottom) / 2);
    page->AddParts(stamp);
}

// ---- Designs ----------------------------------------------------------------------------------

constexpr int kPersonalNames = 1, kPersonal = 3, kCompany = 5;
// Fields of the personal group.
constexpr int kPZip = 0, kPAddress1 = 1, kPAddress2 = 2, kPTel = 3, kPMobile = 4, kPMail = 6,
              kPHome = 7;
// Fields of the company group.
constexpr int kCName = 0, kCSection = 2, kCPosition = 4, kCZip = 5, kCAddress1 = 6, kCAddress2 = 7,
              kCTel = 8, kCFax = 10, kCMail = 11, kCHome = 12;

// Family and given name are parted by a full-width space, in the name and in its reading alike.
const char* const kName = "山田　太郎";
const char* const kReading = "やまだ　たろう";
const char* const kEnglish = "Taro Yamada";

// One entry of the list that main works through. The name becomes the file name of the design and
// of its preview. Previews share one folder, so names must be unique over all categories and
// orientations.
struct Design {
    const char* name;
    // Also used as the index into the category folder names in main, so it must be 0 or 1.
    int company;  // 0 personal, 1 company
    // Indexes the orientation folder names and picks the label size, so it must be 0 or 1 as well.
    int portrait; // 0 landscape 91 x 55 mm, 1 portrait 55 x 91 mm
    // Gets the page and the label's rectangle, centred on the origin. The coordinates written in
    // the bodies assume the size that belongs to the portrait flag.
    std::function<void(CTxPage*, const DRect&)> build;
};

COLORREF Rgb(int r, int g, int b)
{
    return RGB(r, g, b);
}

// Building the list loads nothing: the bodies run later, when main calls build with a page. They
// capture nothing and read the data folder through the global at that moment.
std::vector<Design> Designs()
{
    std::vector<Design> d;
    // Landscape label: x -455..455, y -275..275. Portrait: x -275..275, y -455..455.

    // ---- Personal, landscape ------------------------------------------------------------------
    d.push_back(
        {"sora", 0, 0, [](CTxPage* p, const DRect& r) {
             // In all designs y grows downwards and the units are tenths of a millimetre, so the
             // top edge of this landscape card is -275 and its bottom edge 275.
             Background(p, r, Gradient(Rgb(255, 255, 255), Rgb(200, 228, 250), 90));
             Illust(p, "ILLUST/nature/sky/cloud.wmf", {330, -170}, 150);
             Illust(p, "ILLUST/nature/sky/sun.wmf", {390, -215}, 80);
             Line(p, {-400, -20}, {400, -20}, 4, Rgb(70, 130, 200));
             // The box runs from -400 to 250 and from -150 to -40, that is 65 mm by 11 mm,
             // starting 5.5 mm in from the left edge at -455.
             Field(p, {-400, -150, 250, -40}, kPersonalNames, 0, kName,
                   {200, Rgb(20, 50, 100), "ＭＳ 明朝", 0, 0, 1});
             Field(p, {-400, -200, 100, -155}, kPersonalNames, 1, kReading,
                   {70, Rgb(70, 130, 200)});
             Field(p, {-400, 20, 220, 65}, kPersonal, kPZip, "〒100-0005", {70, Rgb(40, 40, 40)});
             Field(p, {-400, 65, 220, 115}, kPersonal, kPAddress1, "東京都千代田区丸の内1-1-1",
                   {70, Rgb(40, 40, 40)});
             Field(p, {-400, 130, 220, 180}, kPersonal, kPTel, "03-1234-5678",
                   {70, Rgb(40, 40, 40)});
             Field(p, {-400, 180, 220, 230}, kPersonal, kPMail, "taro@example.jp",
                   {70, Rgb(40, 40, 40)});
             // The centre is 115 units from the right edge and 125 from the bottom, so a code of
             // up to 230 units stays on the label. The text boxes end at 220, which leaves 120 on
             // that side.
             PhoneBookQr(p, {340, 150}, kPersonal);
         }});
    d.push_back({"hana", 0, 0, [](CTxPage* p, const DRect& r) {
                     Background(p, r, Solid(Rgb(255, 248, 240)));
                     // The coloured strip is 155 units wide with its middle at -377.5, which is
                     // why the three pictures on it are centred at -378.
                     Shape(p, CTxFigParts::kRect, {-455, -275, -300, 275}, Rgb(250, 215, 220));
                     Illust(p, "ILLUST/nature/flowers/tulip.wmf", {-378, -150}, 130);
                     Illust(p, "ILLUST/nature/flowers/flower.wmf", {-378, 20}, 110);
                     Illust(p, "ILLUST/nature/flowers/leaf.wmf", {-378, 170}, 90);
                     // The centred text boxes run from -250 to 420 and the rule further down from
                     // -200 to 370. Both have their middle at 85, the visual axis of the part to
                     // the right of the strip. Move them together.
                     Field(p, {-250, -190, 420, -70}, kPersonalNames, 0, kName,
                           {220, Rgb(150, 40, 80), "ＭＳ 明朝", 1});
                     Field(p, {-250, -60, 420, -15}, kPersonalNames, 1, kReading,
                           {70, Rgb(190, 90, 120), "ＭＳ 明朝", 1});
                     Line(p, {-200, 10}, {370, 10}, 3, Rgb(220, 150, 170));
                     Field(p, {-250, 40, 420, 90}, kPersonal, kPAddress1,
                           "東京都千代田区丸の内1-1-1", {70, Rgb(80, 60, 60), "ＭＳ 明朝", 1});
                     Field(p, {-250, 100, 420, 150}, kPersonal, kPMobile, "090-1234-5678",
                           {70, Rgb(80, 60, 60), "ＭＳ 明朝", 1});
                     Field(p, {-250, 160, 420, 210}, kPersonal, kPMail, "taro@example.jp",
                           {70, Rgb(80, 60, 60), "ＭＳ 明朝", 1});
                     Seal(p, "山田", {390, 200}, 100, Rgb(210, 30, 30), 0);
                 }});
    d.push_back({"hoshi", 0, 0, [](CTxPage* p, const DRect& r) {
                     Background(p, r, Gradient(Rgb(20, 30, 70), Rgb(60, 70, 140), 0));
                     Illust(p, "ILLUST/nature/sky/starry.wmf", {320, -150}, 180);
                     Illust(p, "ILLUST/nature/sky/moon.wmf", {-360, -180}, 90);
                     Field(p, {-300, -200, 200, -90}, kPersonalNames, 0, kName,
                           {200, Rgb(255, 240, 180), "ＭＳ ゴシック", 0, 0, 1});
                     // Group 2 holds the English name, and Field switches the Japanese text
                     // conversions off for it.
                     Field(p, {-300, -85, 200, -40}, 2, 0, kEnglish,
                           {70, Rgb(200, 210, 255), "ＭＳ ゴシック"});
                     Field(p, {-400, 30, 250, 80}, kPersonal, kPAddress1,
                           "東京都千代田区丸の内1-1-1", {70, Rgb(230, 230, 240), "ＭＳ ゴシック"});
                     Field(p, {-400, 90, 250, 140}, kPersonal, kPMobile, "090-1234-5678",
                           {70, Rgb(230, 230, 240), "ＭＳ ゴシック"});
                     Field(p, {-400, 150, 250, 200}, kPersonal, kPMail, "taro@example.jp",
                           {70, Rgb(230, 230, 240), "ＭＳ ゴシック"});
                     // The ground of this card is dark, so the code is given a white background of
                     // its own to keep the contrast a reader needs.
                     PhoneBookQr(p, {340, 150}, kPersonal, 1);
                 }});

    // ---- Personal, portrait -------------------------------------------------------------------
    d.push_back({"tategaki", 0, 1, [](CTxPage* p, const DRect& r) {
                     Background(p, r, Solid(Rgb(252, 250, 242)));
                     // The size passed must be that of the design's orientation, here 55 x 91 mm.
                     // DecorativeFrame decides from it whether the bitmap has to be turned.
                     DecorativeFrame(p, "FRAME/frames/double.png", {550, 910}, Rgb(120, 90, 50));
                     // Vertical columns are read from right to left: the reading at 170 to 215
                     // stands to the right of the name at 40 to 170, and the address and telephone
                     // columns follow on the left.
                     Field(p, {40, -330, 170, 250}, kPersonalNames, 0, kName,
                           {240, Rgb(30, 30, 30), "ＭＳ 明朝", 1, 1});
                     Field(p, {170, -330, 215, 100}, kPersonalNames, 1, kReading,
                           {70, Rgb(100, 80, 60), "ＭＳ 明朝", 1, 1});
                     // The sample is already written with kanji digits, because Field turns them
                     // on for a vertical frame of this group and the preview should look like a
                     // merged card.
                     Field(p, {-90, -330, -30, 250}, kPersonal, kPAddress1,
                           "東京都千代田区丸の内一ー一ー一",
                           {70, Rgb(60, 60, 60), "ＭＳ 明朝", 0, 1});
                     Field(p, {-160, -330, -100, 250}, kPersonal, kPTel, "〇三ー一二三四ー五六七八",
                           {70, Rgb(60, 60, 60), "ＭＳ 明朝", 0, 1});
                     // Centred under the name column, whose middle is (40 + 170) / 2 = 105. The
                     // seal is 110 high, so it starts at 275, below the column's end at 250.
                     Seal(p, "山田", {105, 330}, 110, Rgb(200, 30, 30), 1);
                     Illust(p, "ILLUST/nature/flowers/clover.wmf", {-170, 340}, 80);
                 }});
    d.push_back({"midori", 0, 1, [](CTxPage* p, const DRect& r) {
                     Background(p, r, Gradient(Rgb(235, 248, 225), Rgb(255, 255, 255), 90));
                     // The box is 300 x 300, so the ellipse is a circle around (0, -270). The
                     // sunflower added next has the same centre and a height of 210, which leaves
                     // 45 units of the disc above and below it.
                     Shape(p, CTxFigParts::kEllipse, {-150, -420, 150, -120}, Rgb(200, 235, 190));
                     Illust(p, "ILLUST/nature/flowers/sunflower.wmf", {0, -270}, 210);
                     Field(p, {-230, -100, 230, 0}, kPersonalNames, 0, kName,
                           {200, Rgb(40, 90, 40), "ＭＳ ゴシック", 1, 0, 1});
                     Field(p, {-230, 5, 230, 45}, kPersonalNames, 1, kReading,
                           {60, Rgb(90, 140, 90), "ＭＳ ゴシック", 1});
                     Line(p, {-200, 65}, {200, 65}, 3, Rgb(120, 180, 110));
                     Field(p, {-230, 85, 230, 130}, kPersonal, kPAddress1,
                           "東京都千代田区丸の内1-1-1", {60, Rgb(50, 50, 50), "ＭＳ ゴシック", 1});
                     Field(p, {-230, 130, 230, 175}, kPersonal, kPMobile, "090-1234-5678",
                           {60, Rgb(50, 50, 50), "ＭＳ ゴシック", 1});
                     Field(p, {-230, 175, 230, 220}, kPersonal, kPMail, "taro@example.jp",
                           {60, Rgb(50, 50, 50), "ＭＳ ゴシック", 1});
                     // The text ends at 220 and the label at 455. With the centre at 345 there are
                     // 110 units to the bottom edge, so the code may be up to 220 units high.
                     PhoneBookQr(p, {0, 345}, kPersonal);
                 }});
    d.push_back({"pop", 0, 1, [](CTxPage* p, const DRect& r) {
                     PictureBackground(p, r, "FRAME/bkg/pattern/dots.png");
                     // The white panel keeps the text and the code off the dotted picture. The
                     // last two arguments give it an orange outline of 6 units, or 0.6 mm.
                     Shape(p, CTxFigParts::kRect, {-235, -300, 235, 380}, Rgb(255, 255, 255),
                           Rgb(240, 150, 60), 6);
                     // The three pictures stand above the panel, whose top is at -300. The star,
                     // 110 high around -370, ends at -315.
                     Illust(p, "ILLUST/shapes/star.wmf", {-170, -370}, 110);
                     Illust(p, "ILLUST/shapes/heart.wmf", {170, -370}, 100);
                     Illust(p, "ILLUST/marks/note.wmf", {0, -380}, 90);
                     Field(p, {-210, -270, 210, -150}, kPersonalNames, 0, kName,
                           {200, Rgb(230, 100, 30), "ＭＳ ゴシック", 1, 0, 1});
                     Field(p, {-210, -145, 210, -105}, 2, 0, kEnglish,
                           {60, Rgb(120, 120, 120), "ＭＳ ゴシック", 1});
                     Field(p, {-210, -60, 210, -15}, kPersonal, kPMobile, "090-1234-5678",
                           {65, Rgb(60, 60, 60), "ＭＳ ゴシック", 1});
                     Field(p, {-210, -10, 210, 35}, kPersonal, kPMail, "taro@example.jp",
                           {65, Rgb(60, 60, 60), "ＭＳ ゴシック", 1});
                     PhoneBookQr(p, {0, 210}, kPersonal);
                 }});

    // ---- Company, landscape -------------------------------------------------------------------
    d.push_back({"business", 1, 0, [](CTxPage* p, const DRect& r) {
                     Background(p, r, Solid(Rgb(255, 255, 255)));
                     // The top bar is 60 units high and the bottom one 25. The text and the code
                     // have to stay between -215 and 250.
                     Shape(p, CTxFigParts::kRect, {-455, -275, 455, -215}, Rgb(30, 60, 120));
                     Shape(p, CTxFigParts::kRect, {-455, 250, 455, 275}, Rgb(30, 60, 120));
                     Illust(p, "ILLUST/shapes/hexagon.wmf", {-380, -130}, 90);
                     Field(p, {-320, -170, 300, -95}, kCompany, kCName, "株式会社サンプル商事",
                           {100, Rgb(30, 60, 120), "ＭＳ ゴシック", 0, 0, 1});
                     Field(p, {-400, -60, 200, -20}, kCompany, kCSection, "営業部",
                           {65, Rgb(60, 60, 60), "ＭＳ ゴシック"});
                     Field(p, {-400, -20, 200, 20}, kCompany, kCPosition, "課長",
                           {65, Rgb(60, 60, 60), "ＭＳ ゴシック"});
                     // Company cards take the person's name from the names group too. The company
                     // group supplies the firm, section, position and contact fields.
                     Field(p, {-400, 20, 200, 110}, kPersonalNames, 0, kName,
                           {180, Rgb(20, 20, 20), "ＭＳ 明朝", 0, 0, 1});
                     Field(p, {-400, 130, 230, 170}, kCompany, kCAddress1,
                           "〒100-0005 東京都千代田区丸の内1-1-1",
                           {60, Rgb(60, 60, 60), "ＭＳ ゴシック"});
                     Field(p, {-400, 170, 230, 205}, kCompany, kCTel, "TEL 03-1234-5678",
                           {60, Rgb(60, 60, 60), "ＭＳ ゴシック"});
                     Field(p, {-400, 205, 230, 240}, kCompany, kCMail, "taro@example.co.jp",
                           {60, Rgb(60, 60, 60), "ＭＳ ゴシック"});
                     // The nearest edge is the right one, 105 units from the centre, so the code
                     // fits up to a side of 210.
                     PhoneBookQr(p, {350, 110}, kCompany);
                 }});
    d.push_back({"modern", 1, 0, [](CTxPage* p, const DRect& r) {
                     Background(p, r, Gradient(Rgb(245, 245, 245), Rgb(220, 225, 230), 0));
                     // The dark panel covers -455 to -250, with its middle at -352.5. The diamond
                     // and the vertical company name are centred on that line.
                     Shape(p, CTxFigParts::kRect, {-455, -275, -250, 275}, Rgb(40, 40, 45));
                     Illust(p, "ILLUST/shapes/diamond.wmf", {-352, -160}, 110);
                     // Light text that depends on the dark panel behind it. As a vertical frame of
                     // the company group it also gets kanji digits, should the firm's name contain
                     // any.
                     Field(p, {-405, -20, -300, 250}, kCompany, kCName, "サンプル商事",
                           {110, Rgb(240, 240, 240), "ＭＳ ゴシック", 1, 1, 1});
                     Field(p, {-200, -210, 420, -110}, kPersonalNames, 0, kName,
                           {180, Rgb(30, 30, 30), "ＭＳ ゴシック", 0, 0, 1});
                     Field(p, {-200, -105, 420, -65}, kCompany, kCPosition, "代表取締役",
                           {65, Rgb(200, 60, 40), "ＭＳ ゴシック"});
                     Line(p, {-200, -40}, {420, -40}, 3, Rgb(200, 60, 40));
                     Field(p, {-200, 0, 420, 45}, kCompany, kCZip, "〒100-0005",
                           {60, Rgb(60, 60, 60), "ＭＳ ゴシック"});
                     Field(p, {-200, 45, 420, 90}, kCompany, kCAddress1,
                           "東京都千代田区丸の内1-1-1", {60, Rgb(60, 60, 60), "ＭＳ ゴシック"});
                     Field(p, {-200, 110, 420, 155}, kCompany, kCTel, "03-1234-5678",
                           {60, Rgb(60, 60, 60), "ＭＳ ゴシック"});
                     Field(p, {-200, 155, 420, 200}, kCompany, kCFax, "03-1234-5679",
                           {60, Rgb(60, 60, 60), "ＭＳ ゴシック"});
                     Field(p, {-200, 200, 420, 245}, kCompany, kCMail, "taro@example.co.jp",
                           {60, Rgb(60, 60, 60), "ＭＳ ゴシック"});
                 }});
    d.push_back({"wakaba", 1, 0, [](CTxPage* p, const DRect& r) {
                     Background(p, r, Solid(Rgb(250, 253, 245)));
                     // The landscape counterpart of the call in the portrait designs: 910 comes
                     // first here.
                     DecorativeFrame(p, "FRAME/frames/rounded.png", {910, 550}, Rgb(80, 150, 70));
                     Illust(p, "ILLUST/nature/flowers/leaf.wmf", {-340, -150}, 100);
                     Field(p, {-270, -200, 380, -120}, kCompany, kCName, "株式会社みどり園芸",
                           {100, Rgb(50, 110, 50), "ＭＳ 明朝", 0, 0, 1});
                     Field(p, {-270, -110, 380, -70}, kCompany, kCSection, "造園事業部",
                           {60, Rgb(60, 60, 60), "ＭＳ 明朝"});
                     Field(p, {-270, -60, 380, 40}, kPersonalNames, 0, kName,
                           {180, Rgb(20, 20, 20), "ＭＳ 明朝", 0, 0, 1});
                     Field(p, {-380, 80, 200, 125}, kCompany, kCAddress1,
                           "〒100-0005 東京都千代田区丸の内1-1-1",
                           {60, Rgb(60, 60, 60), "ＭＳ 明朝"});
                     Field(p, {-380, 125, 200, 170}, kCompany, kCTel, "TEL 03-1234-5678",
                           {60, Rgb(60, 60, 60), "ＭＳ 明朝"});
                     Field(p, {-380, 170, 200, 215}, kCompany, kCHome, "www.example.co.jp",
                           {60, Rgb(60, 60, 60), "ＭＳ 明朝"});
                     PhoneBookQr(p, {320, 130}, kCompany);
                 }});

    // ---- Company, portrait --------------------------------------------------------------------
    d.push_back({"tate_business", 1, 1, [](CTxPage* p, const DRect& r) {
                     Background(p, r, Solid(Rgb(255, 255, 255)));
                     // The band reaches from -455 to -330. The circle at -392 and the white
                     // company name sit on it, and the name would vanish against the white ground
                     // without it.
                     Shape(p, CTxFigParts::kRect, {-275, -455, 275, -330}, Rgb(30, 60, 120));
                     Illust(p, "ILLUST/shapes/circle.wmf", {-200, -392}, 80);
                     Field(p, {-140, -420, 260, -365}, kCompany, kCName, "株式会社サンプル商事",
                           {90, Rgb(255, 255, 255), "ＭＳ ゴシック", 0, 0, 1});
                     Field(p, {-230, -290, 230, -250}, kCompany, kCSection, "営業部",
                           {60, Rgb(60, 60, 60), "ＭＳ ゴシック", 1});
                     Field(p, {-230, -250, 230, -210}, kCompany, kCPosition, "課長",
                           {60, Rgb(60, 60, 60), "ＭＳ ゴシック", 1});
                     Field(p, {-230, -200, 230, -90}, kPersonalNames, 0, kName,
                           {200, Rgb(20, 20, 20), "ＭＳ 明朝", 1, 0, 1});
                     Line(p, {-200, -60}, {200, -60}, 3, Rgb(30, 60, 120));
                     Field(p, {-240, -30, 240, 10}, kCompany, kCZip, "〒100-0005",
                           {55, Rgb(60, 60, 60), "ＭＳ ゴシック", 1});
                     Field(p, {-240, 10, 240, 50}, kCompany, kCAddress1,
                           "東京都千代田区丸の内1-1-1", {55, Rgb(60, 60, 60), "ＭＳ ゴシック", 1});
                     Field(p, {-240, 60, 240, 100}, kCompany, kCTel, "TEL 03-1234-5678",
                           {55, Rgb(60, 60, 60), "ＭＳ ゴシック", 1});
                     Field(p, {-240, 100, 240, 140}, kCompany, kCMail, "taro@example.co.jp",
                           {55, Rgb(60, 60, 60), "ＭＳ ゴシック", 1});
                     PhoneBookQr(p, {0, 290}, kCompany);
                 }});
    d.push_back({"wafu", 1, 1, [](CTxPage* p, const DRect& r) {
                     Background(p, r, Solid(Rgb(250, 246, 236)));
                     DecorativeFrame(p, "FRAME/frames/simple.png", {550, 910}, Rgb(140, 40, 40));
                     // The columns run from right to left again: company, position, name, address,
                     // telephone. The last two samples are in kanji digits, as Field sets for
                     // vertical frames.
                     Field(p, {130, -380, 200, 300}, kCompany, kCName, "有限会社山田屋",
                           {110, Rgb(140, 40, 40), "ＭＳ 明朝", 0, 1, 1});
                     Field(p, {60, -380, 110, 100}, kCompany, kCPosition, "店主",
                           {70, Rgb(60, 60, 60), "ＭＳ 明朝", 0, 1});
                     Field(p, {-70, -300, 60, 300}, kPersonalNames, 0, kName,
                           {240, Rgb(20, 20, 20), "ＭＳ 明朝", 1, 1});
                     Field(p, {-150, -380, -95, 300}, kCompany, kCAddress1,
                           "東京都千代田区丸の内一ー一ー一",
                           {60, Rgb(60, 60, 60), "ＭＳ 明朝", 0, 1});
                     Field(p, {-215, -380, -160, 300}, kCompany, kCTel, "〇三ー一二三四ー五六七八",
                           {60, Rgb(60, 60, 60), "ＭＳ 明朝", 0, 1});
                     // The telephone column ends at 300 and the seal, 100 high around 370, begins
                     // at 320.
                     Seal(p, "山田", {-180, 370}, 100, Rgb(200, 30, 30), 1);
                 }});
    d.push_back({"aozora", 1, 1, [](CTxPage* p, const DRect& r) {
                     PictureBackground(p, r, "FRAME/bkg/gradient/skyblue.png");
                     // The panel has no outline and covers the lower part of the picture, so the
                     // small text and the code from -120 downwards stand on plain white.
                     Shape(p, CTxFigParts::kRect, {-240, -140, 240, 420}, Rgb(255, 255, 255));
                     Illust(p, "ILLUST/nature/sky/rainbow.wmf", {0, -300}, 200);
                     Field(p, {-230, -410, 230, -340}, kCompany, kCName, "あおぞら旅行社",
                           {100, Rgb(20, 80, 150), "ＭＳ ゴシック", 1, 0, 1});
                     Field(p, {-220, -120, 220, -20}, kPersonalNames, 0, kName,
                           {190, Rgb(20, 20, 20), "ＭＳ ゴシック", 1, 0, 1});
                     Field(p, {-220, -15, 220, 25}, kCompany, kCSection, "企画部",
                           {60, Rgb(20, 80, 150), "ＭＳ ゴシック", 1});
                     Field(p, {-220, 50, 220, 90}, kCompany, kCAddress1,
                           "東京都千代田区丸の内1-1-1", {55, Rgb(60, 60, 60), "ＭＳ ゴシック", 1});
                     Field(p, {-220, 90, 220, 130}, kCompany, kCTel, "03-1234-5678",
                           {55, Rgb(60, 60, 60), "ＭＳ ゴシック", 1});
                     Field(p, {-220, 130, 220, 170}, kCompany, kCMail, "taro@example.co.jp",
                           {55, Rgb(60, 60, 60), "ＭＳ ゴシック", 1});
                     PhoneBookQr(p, {0, 300}, kCompany);
                 }});
    return d;
}

// The document holds one label of the design's size, as the registration makes it.
void UseOneLabel(CQuorvi3Doc& doc, double w, double h)
{
    // A reference to the document's own paper, so the settings take effect in place. Nothing is
    // rebuilt until the call at the end.
    CPaperInfo& paper = doc.GetPaper();
    paper.m_wVersion = 0x500;
    paper.m_strGroupName = Sj("ﾕｰｻﾞｰｼｰﾄ");
    paper.m_strCompanyName = Sj("ユーザーシート");
    paper.m_strProductName = Sj("ﾃﾞｻﾞｲﾝ用紙");
    paper.m_strSheetUse = Sj("名刺");
    paper.m_nUnit = 2;
    paper.SetLayoutKind(kPaperLayoutFree);
    paper.m_nSizeCode = 0;
    paper.m_nLandscape = 0;
    paper.m_nFifthValue = 999;
    // Paper and label get the same size, so the single label fills the sheet. A landscape design
    // gives 910 by 550, a portrait one 550 by 910.
    paper.m_dWidth = w;
    paper.m_dHeight = h;
    CPaperFreeLabel label;
    label.m_nShape = 0;
    label.m_dWidth = w;
    label.m_dHeight = h;
    label.m_nReserved = 999;
    label.m_dCDCaliber = 0;
    // Replaces whatever labels the front had with exactly this one.
    paper.m_Front.m_Labels = {label};
    // The back is derived from the front, so this must follow the assignment of the front labels.
    paper.MakeMirroredBack(1);
    // 1 for a landscape label, 0 for a portrait one. main passes the flag on when it asks for the
    // path of the written design, so it must agree with the orientation used for the writing.
    doc.m_bAsDefined = w >= h ? 1 : 0;
    doc.m_bPagePerBlock = 1;
    // Last, because the pages are made from the paper and the flags set above. Settings changed
    // after this would not show in the pages.
    doc.RebuildPages(FALSE);
}

} // namespace

int main(int argc, char** argv)
{
    // Lets the tool run without a display, while a platform chosen by the caller is kept. Qt reads
    // the variable when the application object is created, so this has to come first.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: quorvi_make_designs DATA-FOLDER [PREVIEW-FOLDER]\n");
        return 2;
    }
    // Made absolute once, so that later path joins do not depend on the current directory.
    g_data = QDir(args[1]).absolutePath();
    const QString previews = args.size() > 2 ? args[2] : QString();
    RegisterStorableClasses();
    // Program folder and user folder are both set before the first document is made, as the
    // catalogue and the design writer look there.
    CProgramFolder::SetProgramDir(g_data);
    // The QR code maker the program's window hosts, for the codes in the thumbnails.
    CQRmakerPro qrMaker;
    // Registers a pointer to a local object. It is cleared again at the end of main, before the
    // object goes out of scope.
    CQRmakerPro::SetAppControl(&qrMaker);
    // The design writer writes into the user's design folder: a temporary one here.
    QTemporaryDir user;
    // The folder lives until main returns and is then removed with its content, so each design has
    // to be copied out of it.
    CProgramFolder::SetUserDir(user.path());

    // Indexed by Design::company, and the orientations by Design::portrait. These are the folder
    // names of the Template tree.
    const char* const categories[2] = {"個人", "会社"};
    const char* const orientations[2] = {"横長", "縦長"};
    int failures = 0;
    // A design that fails is reported and counted, and the loop goes on with the next one, so a
    // single run shows all the problems.
    for (const Design& design : Designs()) {
        // A new document for each design, so nothing carries over from the one before. It is
        // declared ahead of the view that points to it and therefore outlives it.
        CQuorvi3Doc doc;
        const double w = design.portrait ? 550 : 910, h = design.portrait ? 910 : 550;
        UseOneLabel(doc, w, h);
        // No records: the bound frames show their sample texts in the thumbnail.
        doc.SetPrintSettings(CPrintSettings(doc.GetPrintSettings()).SetUseCardData(0));
        CQuorvi3View view(&doc);
        view.resize(900, 900);
        // Must run before the current page is asked for, and the label has to be in place by then
        // so that there is a page to get.
        view.OnInitialUpdate();
        CTxPage* page = view.GetCurrentPage();
        if (!page) {
            std::fprintf(stderr, "%s: no page\n", design.name);
            ++failures;
            continue;
        }
        // The label's rectangle around the origin: for a landscape card -455, -275 to 455, 275,
        // the ranges that the coordinates in the bodies count on.
        design.build(page, DRect{-w / 2, -h / 2, w / 2, h / 2});
        const QString name = QString::fromUtf8(design.name);
        // Writes into the temporary user folder under the design's name. The file is picked up
        // from there further down.
        if (!CQuorvi3Doc::WriteDesignFile(name, &doc)) {
            std::fprintf(stderr, "%s: not written\n", design.name);
            ++failures;
            continue;
        }
        const QString folder = QDir(g_data).filePath(
            QStringLiteral("Template/名刺/") + QString::fromUtf8(categories[design.company]) +
            QLatin1Char('/') + QString::fromUtf8(orientations[design.portrait]));
        QDir().mkpath(folder);
        const QString target = QDir(folder).filePath(name + QStringLiteral(".DSF"));
        // QFile::copy does not overwrite an existing file, so the design of an earlier run must go
        // first. When there is none, the failed removal does no harm.
        QFile::remove(target);
        // The source path is found from the name and the orientation flag, the same pair the file
        // was written under.
        if (!QFile::copy(CQuorvi3Doc::GetDesignFilePath(name, doc.m_bAsDefined), target)) {
            std::fprintf(stderr, "%s: cannot write %s\n", design.name, qPrintable(target));
            ++failures;
            continue;
        }
        std::printf("%s (%lld bytes)\n", qPrintable(target), QFileInfo(target).size());
        if (!previews.isEmpty()) {
            QDir().mkpath(previews);
            // The zoom is set before the back buffer is drawn, because the PNG is taken straight
            // from that buffer. The design itself has already been copied by now, so the preview
            // has no effect on it.
            view.SetZoomPreset(ID_ZOOM_100);
            view.RenderBackBuffer();
            view.GetBackBuffer().Image().save(
                QDir(previews).filePath(name + QStringLiteral(".png")));
        }
    }
    // The design page as the user sees each branch, large view.
    if (!previews.isEmpty()) {
        for (int category = 0; category < 2; ++category)
            for (int orientation = 0; orientation < 2; ++orientation) {
                // A new dialog for each of the four branches. This runs after the loop, so the
                // designs just written are there to be listed.
                CDesignSelectDialog page;
                page.SetCategory(category == 0 ? 2 : category); // the first call must change it
                page.SetCategory(category);
                page.SetOrientation(orientation);
                // Called after category and orientation are chosen, and the grid is drawn only
                // after the switch to the large view.
                page.Refresh();
                page.SetLargeView(1);
                page.RenderGrid().save(QDir(previews).filePath(
                    QStringLiteral("page-%1-%2.png").arg(category).arg(orientation)));
            }
    }
    CQRmakerPro::SetAppControl(nullptr);
    // 0 when every design was written and copied, 1 when at least one was not. Wrong usage returns
    // 2 earlier. Pictures that could not be read do not change the result.
    return failures ? 1 : 0;
}
