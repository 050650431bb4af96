// What one running copy of the program copies, another copy started beside it pastes whole: the
// largest picture the program takes, pasted into the first copy from another program and copied
// there as a part, arrives in the second copy as the same picture. A half-transparent PNG
// travels as its own file's bytes (a few MB instead of the decoded 300 MB); a BMP, which the
// program keeps decoded, travels as its bitmap (50 MB), handed over in pieces. The copies run on
// an X server of their own, each in a process of its own; xclip is the other program. The first
// copy tells the second a digest of the picture it copied, which the second compares with what
// it pasted (rather than decoding the file once more beside them).
#include "ClipboardProbe.h"
#include "PictureFiles.h"
#include "ProgramRun.h"

#include "app/CQuorvi3View.h"
#include "model/CTxImageItem.h"
#include "platform/ClipboardCopy.h"
#include "platform/GlobalMem.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QProcess>

#include <string>

namespace {

constexpr int kSide = 10000; // the most pixels the program takes

const QString kParts = QString::fromLatin1(CQuorvi3View::kPartsMimeType);

// The digest of a picture part's bitmap, with its size.
QByteArray Digest(const CTxImageParts& picture)
{
    const CDIB* dib = picture.GetDIB();
    if (!dib)
        return {};
    const CGlobalMem& bits = dib->GetHandle();
    return QByteArray::number(dib->GetWidth()) + 'x' + QByteArray::number(dib->GetHeight()) + ' ' +
        QCryptographicHash::hash(QByteArrayView(bits.Data(), qsizetype(bits.Size())),
                                 QCryptographicHash::Md5)
            .toHex();
}

// The clipboard holds parts the program copied.
bool HasOwnParts()
{
    return ClipboardCopy()->data.hasFormat(kParts);
}

} // namespace

// The first copy: pastes what xclip offers, copies the pasted part (Ctrl+C) and keeps the
// clipboard until the second copy says it has pasted. The marker it makes once it has copied
// holds the size of the parts on the clipboard and the digest of the picture.
TEST_F(ClipboardCopyProbe, Copier)
{
    QProcess xclip;
    ASSERT_TRUE(ownx::OfferFile(xclip, qEnvironmentVariable("QUORVI_X_TYPE"),
                                qEnvironmentVariable("QUORVI_X_PICTURE")));
    PasteWhen([] { return ClipboardCopy()->picture; });
    xclip.kill();
    xclip.waitForFinished(5000);
    CTxImageParts* picture = OnlyPicture();
    ASSERT_NE(picture, nullptr) << Said().toStdString();
    ASSERT_EQ(View().GetSelectedParts(), picture);
    // Before the copy: once it has the clipboard, the window answers the other copy at once.
    const QByteArray digest = Digest(*picture);
    ASSERT_TRUE(PressUntil(Qt::Key_C, HasOwnParts));
    EXPECT_TRUE(Said().isEmpty()) << Said().toStdString();
    {
        QFile told(qEnvironmentVariable("QUORVI_X_COPIED"));
        ASSERT_TRUE(told.open(QIODevice::WriteOnly));
        told.write(QByteArray::number(ClipboardCopy()->data.data(kParts).size()) + '\n' + digest);
    }
    // The clipboard is served from this copy's event loop until the other has pasted.
    EXPECT_TRUE(windowinput::WaitFor(
        [] { return QFile::exists(qEnvironmentVariable("QUORVI_X_PASTED")); }, ownx::kStepMs));
}

// The second copy, started beside the first: pastes what the first copied, and compares the
// pasted picture with the picture the first copied.
TEST_F(ClipboardCopyProbe, Paster)
{
    const TellOnExit tell("QUORVI_X_PASTED"); // so that the first copy does not wait in vain
    const QString copied = qEnvironmentVariable("QUORVI_X_COPIED");
    PasteWhen([&] { return QFile::exists(copied) && ClipboardCopy()->Offers(kParts); });
    EXPECT_TRUE(Said().isEmpty()) << Said().toStdString();
    CTxImageParts* picture = OnlyPicture();
    ASSERT_NE(picture, nullptr);
    QFile told(copied);
    ASSERT_TRUE(told.open(QIODevice::ReadOnly));
    const QByteArray digest = Digest(*picture);
    EXPECT_TRUE(digest.startsWith(QByteArray::number(kSide) + 'x' + QByteArray::number(kSide)))
        << digest.toStdString();
    EXPECT_EQ(digest, told.readAll().split('\n').value(1));
    // A PNG came as its own file's bytes, and the part keeps them.
    const bool png = qEnvironmentVariable("QUORVI_X_TYPE") == QLatin1String("image/png");
    EXPECT_EQ(picture->GetItem()->GetSourceBytes().size(),
              png ? std::size_t(QFileInfo(qEnvironmentVariable("QUORVI_X_PICTURE")).size()) : 0u);
}

// The largest picture, copied in one running copy and pasted in another, as a half-transparent
// PNG and as a BMP (each a test of its own: ctest gives each its time).
struct CopiedPicture {
    const char* name;
    const char* type;
    const char* file;
    qint64 most; // the most bytes of the parts on the clipboard
};

void PrintTo(const CopiedPicture& c, std::ostream* os)
{
    *os << c.name;
}

class ClipboardBetweenCopies : public ::testing::TestWithParam<CopiedPicture> { };

TEST_P(ClipboardBetweenCopies, TheLargestPictureCopiedInOneCopyIsPastedWholeInAnother)
{
    if (ownx::InProbe())
        GTEST_SKIP() << "this is the probe's process";
    const CopiedPicture& c = GetParam();
    ProgramTestFolders folders;
    const QString picture = folders.Path(QLatin1String(c.file));
    {
        QFile out(picture);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_TRUE(QByteArray(c.type) == "image/png"
                        ? picturefiles::WriteSeeThroughPattern(out, kSide, kSide, 128)
                        : picturefiles::WritePattern(out, "bmp", kSide, kSide));
    }
    QProcessEnvironment env;
    env.insert(QStringLiteral("QUORVI_X_PICTURE"), picture);
    env.insert(QStringLiteral("QUORVI_X_TYPE"), QLatin1String(c.type));
    env.insert(QStringLiteral("QUORVI_X_COPIED"), folders.Path(QStringLiteral("copied")));
    env.insert(QStringLiteral("QUORVI_X_PASTED"), folders.Path(QStringLiteral("pasted")));
    const std::vector<ownx::ProbeRun> runs = ownx::RunProbes(
        {QStringLiteral("ClipboardCopyProbe.Copier"), QStringLiteral("ClipboardCopyProbe.Paster")},
        env, ownx::kProbesMs);
    if (!runs[0].skipped.isEmpty())
        GTEST_SKIP() << runs[0].skipped.toStdString();
    ownx::ExpectPassed(runs[0], 1);
    ownx::ExpectPassed(runs[1], 1);
    QFile told(folders.Path(QStringLiteral("copied")));
    ASSERT_TRUE(told.open(QIODevice::ReadOnly));
    EXPECT_LE(told.readAll().split('\n').front().toLongLong(), c.most);
}

const CopiedPicture kCopiedPictures[] = {{"HalfTransparentPng", "image/png", "copied.png", 4 << 20},
                                         {"Bmp", "image/bmp", "copied.bmp", qint64(400) << 20}};

INSTANTIATE_TEST_SUITE_P(Kinds, ClipboardBetweenCopies, ::testing::ValuesIn(kCopiedPictures),
                         [](const ::testing::TestParamInfo<CopiedPicture>& info) {
                             return std::string(info.param.name);
                         });
