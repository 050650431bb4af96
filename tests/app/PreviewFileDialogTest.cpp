// The file dialog's preview: the picture filter, fitting, the thumbnail read from document heads
// of every version (and from damaged and foreign files), the pane, the Photo CD options.
#include "TestFolders.h"
#include "WindowInput.h"

#include "app/CPreviewFileDialog.h"
#include "graphics/CArchive.h"
#include "platform/Cp932.h"
#include "platform/ImageLoaders.h"
#include "platform/PhotoCdLibrary.h"
#include "platform/Profile.h"

#include <QAbstractProxyModel>
#include <QFile>
#include <QFileSystemModel>
#include <QImage>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

// A 24-bit packed DIB of w x h in one colour.
void SolidDib(CDIB& dib, int w, int h)
{
    // The fill colour is what the pane test later looks for at the centre of the rendered preview,
    // so the two must change together.
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(250, 10, 10));
    CGlobalMem block = PackedDibFromImage(image);
    EXPECT_EQ(dib.SetBits(block), 0);
}

// The head of a document: banner, version, then the thumbnail kind and record (from 0x400 on),
// then some bytes of what follows.
QByteArray DocumentHead(const char* banner, int version, int kind, const CDIB* thumbnail)
{
    // The banner overwrites as many zeros as it has bytes, so this block stays 64 bytes long as
    // long as the banner is no longer than that, and the version always starts at offset 64. The
    // banner is stored in code page 932, not in UTF-8.
    QByteArray bytes(64, '\0');
    const std::string b = cp932::FromUtf8(banner);
    bytes.replace(0, int(b.size()), QByteArray(b.data(), int(b.size())));
    QByteArray body;
    {
        CArchive ar(&body, CArchive::store);
        ar << version;
        // A negative kind leaves the field out altogether, whereas kind 0 is written and says that
        // no thumbnail follows.
        if (kind >= 0)
            ar << kind;
        // Only kind 1 gets the uncompressed record. Any other kind, even an unknown one such as 7,
        // is followed by a compressed one, so a reader that refuses it must do so by the kind and
        // not for want of data.
        if (thumbnail) {
            CDIB copy;
            copy.Copy(*thumbnail);
            if (kind == 1)
                copy.Serialize(ar);
            else
                copy.SerializeCompressed(ar);
        }
        // Eight ints make 32 bytes of filler behind the record; the scrambling in the damage test
        // counts on that length.
        for (int i = 0; i < 8; ++i)
            ar << int(0);
        // The archive writes into body, so it is closed and gone before body is joined to the
        // banner block.
        ar.Close();
    }
    return bytes + body;
}

// GoogleTest builds a new fixture for each test, so the files a test writes live in its own
// folders object, which must outlast the dialogs and reads that use their paths.
class PreviewDialog : public ::testing::Test {
protected:
    // Returns the full path for the caller to open. The file object closes on return, so the bytes
    // are on disk before anyone reads them. The check is an EXPECT because ASSERT cannot be used
    // in a function that returns a value.
    QString Write(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_folders.Path(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    ScopedTestFolders m_folders;
};

TEST_F(PreviewDialog, PictureFilterListsGifInTheFirstEntryEvenWithoutItsOwn)
{
    // The flag adds exactly one entry, GIF at index 6, which moves Photo CD from index 6 to 7.
    // Without it the pattern *.GIF must still be in the first entry, though no entry of its own is
    // listed.
    const QStringList without = CPreviewFileDialog::BuildPictureFilter(false);
    const QStringList with = CPreviewFileDialog::BuildPictureFilter(true);
    EXPECT_EQ(without.size(), 7);
    EXPECT_EQ(with.size(), 8);
    EXPECT_TRUE(without.first().contains(QStringLiteral("*.GIF")));
    EXPECT_FALSE(without.join(QString()).contains(QStringLiteral("GIF (*.GIF)")));
    EXPECT_TRUE(with.at(6).startsWith(QStringLiteral("GIF")));
    EXPECT_TRUE(with.last().startsWith(QStringLiteral("Photo CD")));
    // Each entry names its patterns once.
    EXPECT_EQ(with.at(4), QStringLiteral("PNG (*.PNG)"));
}

TEST_F(PreviewDialog, FileSizesAreShownInJapaneseUnits)
{
    // The unit changes at powers of 1024: 512 stays in bytes, 1536 / 1024 gives 1.5 KB. Scaled
    // sizes keep one decimal even when it is zero, as in 3.0 MB.
    EXPECT_EQ(CPreviewFileDialog::SizeText(512), QStringLiteral("512 バイト"));
    EXPECT_EQ(CPreviewFileDialog::SizeText(1536), QStringLiteral("1.5 KB"));
    EXPECT_EQ(CPreviewFileDialog::SizeText(3 * 1024 * 1024), QStringLiteral("3.0 MB"));
    // The dialog's list shows them so.
    const QString path = Write(QStringLiteral("size.bin"), QByteArray(2048, 'x'));
    // The filter lets every name through, as size.bin would otherwise be missing from the list.
    CPreviewFileDialog dialog(true, 1, QString(), QString(), QStringLiteral("全て (*)"), false);
    dialog.setDirectory(QFileInfo(path).path());
    // The size text is read through the proxy, as the view gets it; the source model is needed
    // only to find the file's index.
    auto* files = qobject_cast<QFileSystemModel*>(dialog.proxyModel()->sourceModel());
    ASSERT_NE(files, nullptr);
    // Column 1 of QFileSystemModel is the size. The index is looked up anew on each call, because
    // the row may not exist yet when the first call is made.
    const auto shown = [&] {
        return dialog.proxyModel()->mapFromSource(files->index(path, 1)).data().toString();
    };
    // QFileSystemModel gathers file information in a thread of its own, so the text arrives some
    // time after setDirectory. The check after the wait reports the text actually shown if it
    // never does.
    windowinput::WaitFor([&] { return shown() == QStringLiteral("2.0 KB"); });
    EXPECT_EQ(shown(), QStringLiteral("2.0 KB"));
}

TEST_F(PreviewDialog, PicturesAreFittedKeepingTheirProportions)
{
    // The smaller of the two scales wins and the rest is shared evenly: 2000 x 1000 in 100 x 100
    // is scaled by 0.05 to 100 x 50, leaving 50 rows, so the top is at 25. A picture without width
    // gives an empty rectangle.
    struct Case {
        int w, h;
        QRect want;
    } cases[] = {
        {2000, 1000, QRect(0, 25, 100, 50)},
        {1000, 2000, QRect(25, 0, 50, 100)},
        {10, 10, QRect(0, 0, 100, 100)}, // small pictures are enlarged
        {0, 10, QRect()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CPreviewFileDialog::FitPicture(QRect(0, 0, 100, 100), c.w, c.h), c.want)
            << c.w << "x" << c.h;
}

TEST_F(PreviewDialog, ThumbnailsAreReadFromDocumentsOfEveryVersionThatStoresThem)
{
    CDIB thumbnail;
    SolidDib(thumbnail, 40, 24);
    // The wanted value is the result of ReadDocumentPreview, not the kind: it is 2 for kinds 1 and
    // 2 alike, and 0 when no thumbnail is delivered.
    struct Case {
        const char* banner;
        int version;
        int kind;
        bool withThumbnail;
        int want;
    } cases[] = {
        {"カルセトニア for Windows", 0x3000, 2, true, 2},
        {"カルセトニア for Windows", 0x3000, 1, true, 2},
        {"カルセトニア for Windows", 0x2000, 2, true, 2},
        {"ミルダーナ for Windows", 0x1000, 2, true, 2},
        {"カルセトニア for Windows", 0x500, 1, true, 2},
        {"カルセトニア for Windows", 0x400, 2, true, 2},
        {"カルセトニア for Windows", 0x7777, 2, true, 2}, // later versions read alike
        // 0x300 stores no thumbnail: the font table that follows is not taken for one.
        {"カルセトニア for Windows", 0x300, 1, true, 0},
        {"カルセトニア for Windows", 0x600, 2, true, 0}, // versions no reader takes
        {"カルセトニア for Windows", 0x301, 2, true, 0},
        {"カルセトニア for Windows", 0x3000, 0, false, 0}, // saved without a thumbnail
        {"カルセトニア for Windows", 0x3000, 7, true, 0},
        {"Other for Windows", 0x3000, 2, true, 0},
    };
    int i = 0;
    for (const Case& c : cases) {
        // Each case gets its own file, d0.3zk, d1.3zk and so on, so no case can read what an
        // earlier one left.
        const QString path = Write(
            QStringLiteral("d%1.3zk").arg(i++),
            DocumentHead(c.banner, c.version, c.kind, c.withThumbnail ? &thumbnail : nullptr));
        CDIB dib;
        EXPECT_EQ(CPreviewFileDialog::ReadDocumentPreview(path, dib), c.want)
            << std::hex << c.version << " kind " << c.kind;
        // The size tells a thumbnail truly decoded from a mere success code; on failure the
        // caller's bitmap must stay empty, not half filled.
        if (c.want == 2) {
            EXPECT_EQ(dib.GetWidth(), 40);
            EXPECT_EQ(dib.GetHeight(), 24);
        } else {
            EXPECT_TRUE(dib.IsEmpty());
        }
    }
}

TEST_F(PreviewDialog, DamagedAndForeignFilesGiveNoThumbnail)
{
    CDIB thumbnail;
    SolidDib(thumbnail, 40, 24);
    // One good document is the source of the damaged ones. Taking data() of a copy detaches it, so
    // each copy carries a single kind of damage and good stays whole.
    const QByteArray good = DocumentHead("カルセトニア for Windows", 0x3000, 2, &thumbnail);
    QByteArray hugeSize = good;
    // The record starts at 72, after 64 bytes of banner, 4 of version and 4 of kind, so this
    // overwrites the int at 80. Reading must fail on such a size instead of relying on it.
    qToLittleEndian<qint32>(0x7fffffff, hugeSize.data() + 64 + 8 + 8); // declared bitmap size
    QByteArray hugeLength = good;
    // The int at 84, just before the compressed data, is the length; this one claims far more
    // bytes than the file holds.
    qToLittleEndian<qint32>(0x7ffffff0, hugeLength.data() + 64 + 8 + 12);
    QByteArray scrambled = good;
    // The ints ahead of the data stay valid, so only decompression can notice the damage. The last
    // 40 bytes are left alone: the 32 of filler and the 8 before them.
    for (int k = 64 + 8 + 16; k < scrambled.size() - 40; ++k)
        scrambled[k] = char(scrambled[k] ^ 0x5a);
    QImage png(8, 8, QImage::Format_RGB32);
    png.fill(Qt::blue);
    png.save(m_folders.Path(QStringLiteral("picture.png")), "PNG");
    // The cut at 70 bytes falls inside the kind field, which covers 68 to 71. The last path is
    // never written, so it stands for a file that cannot be opened.
    const QString files[] = {
        Write(QStringLiteral("cut.3zk"), good.left(good.size() / 2)),
        Write(QStringLiteral("head.3zk"), good.left(70)),
        Write(QStringLiteral("huge.3zk"), hugeSize),
        Write(QStringLiteral("length.3zk"), hugeLength),
        Write(QStringLiteral("scrambled.3zk"), scrambled),
        Write(QStringLiteral("empty.3zk"), QByteArray()),
        m_folders.Path(QStringLiteral("picture.png")),
        m_folders.Path(QStringLiteral("missing.3zk")),
    };
    for (const QString& path : files) {
        CDIB dib;
        EXPECT_EQ(CPreviewFileDialog::ReadDocumentPreview(path, dib), 0) << path.toStdString();
        EXPECT_TRUE(dib.IsEmpty());
    }
}

TEST_F(PreviewDialog, DocumentPaneShowsTheThumbnailThePlaceholderOrNothing)
{
    CDIB thumbnail;
    SolidDib(thumbnail, 40, 20);
    const QString withPicture =
        Write(QStringLiteral("with.3ZK"),
              DocumentHead("カルセトニア for Windows", 0x3000, 2, &thumbnail));
    // The lower-case extension must be matched by the filter's *.DSF.
    const QString without = Write(QStringLiteral("without.dsf"),
                                  DocumentHead("カルセトニア for Windows", 0x3000, 0, nullptr));
    const QString foreign = Write(QStringLiteral("foreign.txt"), QByteArray("text"));
    CPreviewFileDialog dialog(true, CPreviewFileDialog::kDocuments, {}, {},
                              QStringLiteral("Cards (*.3ZK *.DSF)"), false);
    // The button colour of the dialog's palette is what an empty pane shows, so the later checks
    // compare against it.
    const QColor face = dialog.palette().color(QPalette::Button);
    const QSize pane(200, 200);

    QSize size;
    dialog.SetCurrentPath(withPicture);
    EXPECT_EQ(dialog.LoadPreview(size), CPreviewFileDialog::kBitmap);
    EXPECT_EQ(size, QSize(40, 20));
    // A 40 x 20 picture is twice as wide as high, so in a pane of 200 x 200 it covers roughly the
    // rows from 50 to 150: row 100 is inside it and row 30 is above it.
    QImage shown = dialog.RenderPreview(pane);
    // The picture fills the width of the pane inside its hatched border, centred.
    EXPECT_EQ(shown.pixelColor(100, 100), QColor(250, 10, 10));
    EXPECT_NE(shown.pixelColor(100, 30), QColor(250, 10, 10));

    dialog.SetCurrentPath(without);
    EXPECT_EQ(dialog.LoadPreview(size), CPreviewFileDialog::kDocumentWithoutPicture);
    shown = dialog.RenderPreview(pane);
    bool black = false;
    // The hatch is not black at every pixel, so a short run along row 6 is searched and one black
    // pixel is enough.
    for (int x = 4; x < 20; ++x)
        black = black || shown.pixelColor(x, 6) == QColor(Qt::black);
    EXPECT_TRUE(black) << "the hatch";
    EXPECT_EQ(shown.pixelColor(100, 100).rgb() == face.rgb(), false);

    // A file of another kind, an unreadable one and the preview switched off: the plain pane.
    for (const QString& path : {foreign, m_folders.Path(QStringLiteral("gone.3zk"))}) {
        dialog.SetCurrentPath(path);
        EXPECT_EQ(dialog.LoadPreview(size), CPreviewFileDialog::kNone);
        EXPECT_EQ(dialog.RenderPreview(pane).pixelColor(100, 100), face);
    }
    // The path is one that gave a bitmap before, so only the flag can be the reason for the empty
    // pane.
    dialog.SetCurrentPath(withPicture);
    dialog.SetPreviewFlag(0);
    EXPECT_EQ(dialog.LoadPreview(size), CPreviewFileDialog::kNone);
    EXPECT_EQ(dialog.RenderPreview(pane).pixelColor(100, 100), face);
}

TEST_F(PreviewDialog, PicturePaneShowsBitmapsAndMetafiles)
{
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(QColor(0, 200, 0));
    const QString png = m_folders.Path(QStringLiteral("p.png"));
    ASSERT_TRUE(image.save(png, "PNG"));
    CPreviewFileDialog dialog(true, CPreviewFileDialog::kPictures, {}, {}, {}, true);
    dialog.SetCurrentPath(png);
    QSize size;
    EXPECT_EQ(dialog.LoadPreview(size), CPreviewFileDialog::kBitmap);
    EXPECT_EQ(size, QSize(200, 100));
    // The picture is twice as wide as high and centred, so the middle pixel of the 105 x 105 pane
    // lies well inside it.
    EXPECT_EQ(dialog.RenderPreview(QSize(105, 105)).pixelColor(52, 52), QColor(0, 200, 0));
    // A document is no picture.
    const QString doc = Write(QStringLiteral("x.3zk"),
                              DocumentHead("カルセトニア for Windows", 0x3000, 0, nullptr));
    dialog.SetCurrentPath(doc);
    EXPECT_EQ(dialog.LoadPreview(size), CPreviewFileDialog::kNone);
}

TEST_F(PreviewDialog, PhotoCdOptionsComeFromTheSettingsOrTheDialog)
{
    const QString c = QStringLiteral("Config");
    int asked = 0;
    int answer = 1;
    // Stands in for the options dialog. It must be offered the stored values 3 and 2 each time,
    // also in the last call, after an earlier one was answered with 0 and 1: answers given here
    // are not written back to the settings.
    SetPhotoCdOptionsDialog([&](QWidget*, int& size, int& colour) {
        ++asked;
        EXPECT_EQ(size, 3);
        EXPECT_EQ(colour, 2);
        size = 0;
        colour = 1;
        return answer;
    });
    CProfile::WriteProfileInt(c, QStringLiteral("PcdImageSize"), 3);
    CProfile::WriteProfileInt(c, QStringLiteral("PcdColor"), 2);
    // With PcdSelect at 1 the settings are used without asking: size 3 becomes code 4 and colour 2
    // becomes code 10. At 0 the dialog is asked, and its 0 and 1 become 1 and 11.
    CProfile::WriteProfileInt(c, QStringLiteral("PcdSelect"), 1);
    int resolution = 0, colour = 0;
    EXPECT_EQ(GetPhotoCDOptions(&resolution, &colour), 1);
    EXPECT_EQ(resolution, 4);
    EXPECT_EQ(colour, 10);
    EXPECT_EQ(asked, 0);

    CProfile::WriteProfileInt(c, QStringLiteral("PcdSelect"), 0);
    EXPECT_EQ(GetPhotoCDOptions(&resolution, &colour), 1);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(resolution, 1);
    EXPECT_EQ(colour, 11);
    // A dialog answered with 0 makes the whole call return 0, even though the dialog has changed
    // its values.
    answer = 0;
    EXPECT_EQ(GetPhotoCDOptions(&resolution, &colour), 0);
    // The handler refers to local variables of this test, so it has to be removed before they go
    // out of scope.
    SetPhotoCdOptionsDialog({});

    // An index outside the table falls back to a fixed code: 7 and -1 both give resolution 2, the
    // code of index 1, and colour 13, the code of index 0. For colours, 3 already gives that 13.
    struct Code {
        int index, resolution, colour;
    } codes[] = {{0, 1, 13}, {1, 2, 11}, {2, 3, 10}, {3, 4, 13}, {7, 2, 13}, {-1, 2, 13}};
    for (const Code& k : codes) {
        EXPECT_EQ(PhotoCdResolutionCode(k.index), k.resolution) << k.index;
        EXPECT_EQ(PhotoCdColourCode(k.index), k.colour) << k.index;
    }
}

} // namespace
