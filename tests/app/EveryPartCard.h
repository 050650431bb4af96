// A card holding a part of every kind, bound to the card records, and the records it prints:
// text, art text, a seal, flow-in frames of the person's name (aligned), postal code, address
// and the record's picture (PNG, JPEG, Photo CD or metafile, by person), barcodes, the customer
// barcode, QR codes (a part, a phone-book QR frame of its own strings and one of the record),
// numbering as text and as a code, a picture, a metafile and a picture background. Parts lie
// over one another here and there, as they may on a real card. Ten labels
// a sheet, a person a label: the print jobs of the command line draw it on every core.
#pragma once

#include "BoxSite.h"
#include "CodeParts.h"
#include "DocTestSupport.h"
#include "PhotoCdFixture.h"
#include "SheetTestSupport.h"

#include "carddata/QrSettings.h"
#include "model/CPersonDataList.h"
#include "model/CPersonRecord.h"
#include "model/CTxImageParts.h"
#include "model/CTxWmfParts.h"
#include "platform/Cp932.h"
#include "platform/MetafileBuilder.h"
#include "text/CTxStampParts.h"
#include "text/CTxTextParts.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace everypart {

using sheettest::kBlack;

inline DRect At(double x, double y, double w, double h)
{
    return DRect{x, y, x + w, y + h};
}

inline bool WriteBytes(const QString& path, const std::vector<BYTE>& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) &&
        f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size())) ==
        qint64(bytes.size());
}

// A placeable metafile of a red ellipse.
inline std::vector<BYTE> RedMetafile()
{
    mftest::Wmf w(1);
    w.Rec(0x020C, {1000, 1000})
        .Rec(0x02FC, {0, 0x00FF, 0x0000, 0})
        .Rec(0x012D, {0})
        .Rec(0x0418, {1000, 1000, 0, 0});
    return mftest::Wmf::Placeable(w.Build(), 0, 0, 1000, 1000, 1000);
}

// The pictures of the card and of its persons, written into folder: a.png, b.jpg, c.pcd, d.wmf.
inline QStringList WritePictures(const QString& folder)
{
    const QDir dir(folder);
    QImage stripes(160, 100, QImage::Format_RGB32);
    for (int y = 0; y < stripes.height(); ++y)
        for (int x = 0; x < stripes.width(); ++x)
            stripes.setPixel(x, y, (x / 8 + y / 8) % 2 ? qRgb(30, 90, 200) : qRgb(240, 200, 40));
    const QStringList paths = {
        dir.filePath(QStringLiteral("a.png")), dir.filePath(QStringLiteral("b.jpg")),
        dir.filePath(QStringLiteral("c.pcd")), dir.filePath(QStringLiteral("d.wmf"))};
    stripes.save(paths[0]);
    stripes.mirrored(true, false).save(paths[1]);
    PhotoCdFixture pcd;
    pcd.luma = 140;
    pcd.Write(paths[2]);
    WriteBytes(paths[3], RedMetafile());
    return paths;
}

inline CTxTextParts* Text(const char* utf8, const DRect& box)
{
    auto* part = new CTxTextParts;
    part->Header().direction = 1;
    TextStyleRecord st;
    const std::string f = cp932::FromUtf8("ＭＳ ゴシック");
    std::memcpy(st.face, f.data(), std::min(f.size(), sizeof st.face - 1));
    st.unit = 0;
    st.size = WORD(120);
    st.fillKind = 1;
    st.styleBits = TextStyleRecord::kBold;
    const std::string text = cp932::FromUtf8(utf8);
    part->SetText(text, std::vector<BYTE>(text.size(), 0), {st});
    part->SetBox(box);
    part->Expand();
    part->ComputeAdvances(static_cast<CDC*>(nullptr));
    part->Relayout(0);
    part->FitAcross(1);
    part->Compact();
    return part;
}

inline CTxStampParts* Seal(const DRect& box)
{
    auto* stamp = new CTxStampParts;
    StampRecord& r = stamp->Record();
    r.SetText(cp932::FromUtf8("山田"));
    r.SetFace(cp932::FromUtf8("ＭＳ 明朝"));
    r.size = 200;
    r.color = 0x0000C0;
    r.shape = StampRecord::kSquareSeal;
    r.direction = StampRecord::kVertical;
    stamp->SetRect(box);
    stamp->SetTextBoxSize({box.Width(), box.Height()});
    const DPoint size{box.Width(), box.Height()};
    stamp->Relayout(GetScreenDC(), &size, 1);
    stamp->SetRect(box);
    return stamp;
}

// A flow-in frame bound to a field of the record.
inline CTxFrameParts* Bound(int group, int field, const DRect& box)
{
    auto* frame = new CTxFrameParts(box);
    frame->m_nGroup = group;
    frame->m_nField = field;
    frame->m_style.nameAuto = 1;
    frame->m_style.halfToFull = 1;
    return frame;
}

template <class Part>
Part* Placed(Part* part, double x, double y)
{
    DPoint corners[4];
    part->GetBoundingPolygon(corners, 0.0);
    DRect box;
    GetPointsBounds(box, corners, 4);
    part->Offset(x - box.left, y - box.top);
    return part;
}

// The label's parts, on a label of 910 x 550 (design units) centred on the origin.
inline void AddEveryPart(CTxPage* page, const QStringList& pictures)
{
    using B = CTxBarcodeParts;
    auto* background = new CTxBackGround;
    background->SetArea(DRect{-455, -275, 455, 275});
    background->SetPictureFile(pictures[0]);
    page->SetBackGround(background);

    // The name first: the workers of a job come to it at the start of their first label, all
    // at about the same time.
    page->AddParts(Bound(1, 0, At(-440, -195, 420, 80))); // name, aligned
    page->AddParts(Text("名刺 見本", At(-440, -265, 300, 60)));
    ArtTextSettings art = DefaultArtTextSettings();
    art.SetText(cp932::FromUtf8("名刺Art"));
    art.engineMode = 1;
    art.shapeIndex = 2;
    page->AddParts(doctest::FittedArtText(art, -130, -265));
    page->AddParts(Seal(At(120, -265, 90, 90)));
    page->AddParts(Bound(5, 5, At(-440, -110, 200, 40))); // postal code
    page->AddParts(Bound(5, 6, At(-440, -65, 420, 60)));  // address
    page->AddParts(Bound(5, 8, At(-440, 0, 420, 40)));    // telephone
    page->AddParts(Bound(1, 2, At(230, -265, 210, 140))); // the person's picture
    auto* recordQr = Bound(5, CPersonDataList::kPhoneBookQrIndex, At(240, -115, 200, 200));
    recordQr->m_barcode.m_qr = DefaultQrSettings();
    page->AddParts(recordQr);

    QrSettings qr = DefaultQrSettings();
    SetQrPreset(qr, 3, 0);
    const double side = GetQrSide(qr, true).x + 10;
    auto* phoneBook = new CTxFrameParts(At(0, -110, side, side));
    phoneBook->m_nField = CTxFrameParts::kPhoneBookField;
    phoneBook->m_nKind = CTxFrameParts::kQr;
    phoneBook->m_barcode.m_nSymbology = B::kQr;
    phoneBook->m_barcode.m_qr = qr;
    phoneBook->m_phoneBook.strings[0] = "Taro";
    phoneBook->m_phoneBook.strings[2] = "03-1234-5678";
    page->AddParts(phoneBook);

    page->AddParts(
        Placed(codeparts::CodePart(B::kJan13, "490123456789", "0.33", 250, 110), -440, 100));
    page->AddParts(Placed(codeparts::CodePart(B::kNw7, "A1234B", "0.25", 200, 80), -180, 100));
    page->AddParts(Placed(codeparts::QrPart("QUORVI-42", 0), 40, 100));
    page->AddParts(Placed(codeparts::CustomerPart("1000013", 900, 150), -450, 122));
    CTxNumberingParts* number = codeparts::NumberCode(B::kCode39, 250, 60);
    page->AddParts(Placed(number, 190, 205));
    CTxNumberingParts* count = codeparts::NumberCode(B::kCode39, 200, 60);
    count->m_barcode.m_nSymbology = -1;
    count->m_style.size = 200;
    const SIZE size = count->MeasureText(GetScreenDC(), count->m_strFormatted, 0);
    count->m_nContentWidth = int(size.cx);
    count->m_nContentHeight = int(size.cy);
    count->SetRect(At(-30, 215, size.cx, size.cy));
    page->AddParts(count);

    auto* picture = new CTxImageParts;
    picture->SetRect(At(200, 100, 120, 80));
    picture->LoadFile(pictures[1]);
    page->AddParts(picture);
    auto* metafile = new CTxWmfParts;
    metafile->LoadFile(pictures[3]);
    metafile->SetRect(At(340, 100, 90, 90));
    page->AddParts(metafile);
}

// Ten labels of 91 x 55 mm on A4, every label a person, the label's parts put by fill. False
// when it was not saved.
template <typename Fill>
inline bool SaveSheetOfPersons(const QString& path, Fill fill)
{
    CQuorvi3Doc doc;
    sheettest::SetFixedPaper(doc, 2100, 2970, {sheettest::Block(5, 2, 910, 550, 110, 120, 50)}, 1);
    fill(doc.GetFrontPages()[0]);
    doc.SetPrintSettings(CPrintSettings(doc.GetPrintSettings())
                             .SetUseCardData(1)
                             .SetPersonPerLabel(1)
                             .SetMarkedOnly(0)
                             .SetNumberAdvances(1));
    return doc.OnSaveDocument(path);
}

// The card of every part.
inline bool SaveCard(const QString& path, const QStringList& pictures)
{
    return SaveSheetOfPersons(path, [&](CTxPage* page) { AddEveryPart(page, pictures); });
}

// The same sheet with only the name frame, aligned: the card of a clerk's mailing.
inline bool SaveNameCard(const QString& path)
{
    return SaveSheetOfPersons(
        path, [](CTxPage* page) { page->AddParts(Bound(1, 0, At(-400, -100, 800, 200))); });
}

// count persons of names of every length, company addresses and postal codes, telephones, and
// the pictures by turns; saved as the user's card records (true when saved).
inline bool SavePersons(int count, const QStringList& pictures)
{
    const char* family[] = {"山田", "佐藤", "鈴木", "高", "長谷川", "ﾀﾅｶ", "伊藤", "渡辺"};
    const char* given[] = {"太郎", "花子", "一", "美代子", "健一郎", "ﾀﾛｳ", "愛", "由紀"};
    CPersonDataList store;
    for (int i = 0; i < count; ++i) {
        auto* r = new CPersonRecord;
        r->names[0][0] =
            cp932::FromUtf8(std::string(family[i % 8]) + "　" + given[(i / 8 + i) % 8]);
        r->fields[1][0][5] = "100-" + std::to_string(1000 + i % 9000);
        r->fields[1][0][6] = cp932::FromUtf8("東京都千代田区丸の内" + std::to_string(i % 9 + 1) +
                                             "丁目" + std::to_string(i % 30 + 1) + "番地");
        r->fields[1][0][8] = "03-5555-" + std::to_string(1000 + i % 9000);
        r->extra[0] = cp932::FromQString(pictures.value(i % std::max(1, int(pictures.size()))));
        store.Add(r);
    }
    store.SetSelected(-1, TRUE);
    return store.Save(Boxes());
}

// The card of every part in folder, with its pictures, bound to persons saved as the user's
// card records; its path, empty when something was not saved.
inline QString MakeEveryPartCard(const QString& folder, int persons)
{
    const QStringList pictures = WritePictures(folder);
    const QString card = folder + QStringLiteral("/every part.3zk");
    return SavePersons(persons, pictures) && SaveCard(card, pictures) ? card : QString();
}

// What a sanitizer or the C library says when a process goes wrong.
inline bool ReportsAFault(const std::string& err)
{
    for (const char* sign : {"ThreadSanitizer", "AddressSanitizer", "runtime error:",
                             "LeakSanitizer", "malloc", "free()", "Segmentation", "Aborted"})
        if (err.find(sign) != std::string::npos)
            return true;
    return false;
}

} // namespace everypart
