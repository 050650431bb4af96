// Named files are read only when they are regular files: a named pipe (also behind a link), a
// device or a folder is refused without the reader ever waiting on it, and so are the picture
// loaders' files.
#include "FileNodes.h"
#include "NamedPipeWatch.h"

#include "platform/ImageLoaders.h"
#include "platform/MessageBox.h"
#include "platform/PhotoCdLibrary.h"
#include "platform/RegularFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

class RegularFiles : public ::testing::Test {
protected:
    QString Path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }
    QString Write(const char* name, const QByteArray& bytes) const
    {
        QFile f(Path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(RegularFiles, OnlyRegularFilesAreOpenedAndNothingWaits)
{
    NamedPipeWatch pipe(Path("pipe.3zk"));
    ASSERT_TRUE(pipe.Made());
    const QString link = Path("link.3zk");
    ASSERT_TRUE(QFile::link(pipe.Path(), link));
    const QString card = Write("card.3zk", "card");
    QFile::link(card, Path("good-link.3zk"));
    ASSERT_FALSE(MakeLinkCircle(Path("loop.3zk"), m_dir.path(), 0).isEmpty());
    ASSERT_FALSE(MakeLinkCircle(Path("circle.3zk"), m_dir.path(), 1).isEmpty());
    struct Case {
        QString path;
        int want; // 0: opened
    };
    std::vector<Case> cases = {
        {card, 0},
        {Path("good-link.3zk"), 0},
        {pipe.Path(), kErrNotRegularFile},
        {link, kErrNotRegularFile}, // a link to a pipe
        {m_dir.path(), kErrNotRegularFile},
        {Path("loop.3zk"), kErrNotRegularFile},   // a link to itself
        {Path("circle.3zk"), kErrNotRegularFile}, // two links to each other
        {Path("missing.3zk"), ENOENT},
        {QString(), ENOENT},
    };
    // A device, and a link to it, where the system lets this user make one.
    const bool devices = MakeNullDevice(Path("null"));
    if (devices && MakeLink(Path("null"), Path("device.3zk"))) {
        cases.push_back({Path("null"), kErrNotRegularFile});
        cases.push_back({Path("device.3zk"), kErrNotRegularFile});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(RegularFileError(c.path), c.want);
        int error = -2;
        const int fd = OpenRegularFile(c.path, O_RDONLY, &error);
        EXPECT_EQ(error, c.want);
        EXPECT_EQ(fd >= 0, c.want == 0);
        if (fd >= 0) {
            // In blocking mode again, as any opened file.
            EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
            char bytes[4] = {};
            EXPECT_EQ(::read(fd, bytes, 4), 4);
            ::close(fd);
        }
        QFile file(c.path);
        EXPECT_EQ(OpenRegularFile(file), c.want);
        EXPECT_EQ(file.isOpen(), c.want == 0);
        if (file.isOpen()) {
            EXPECT_EQ(file.readAll(), QByteArray("card"));
        }
    }
    EXPECT_EQ(pipe.Openings(), 0);

    // A file to be made is made; one that is there is opened as it is.
    int error = -2;
    int fd = OpenRegularFile(Path("new.txt"), O_WRONLY | O_CREAT, &error);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(error, 0);
    ::close(fd);
    EXPECT_TRUE(QFile::exists(Path("new.txt")));
    fd = OpenRegularFile(pipe.Path(), O_WRONLY | O_CREAT, &error);
    EXPECT_EQ(fd, -1);
    EXPECT_EQ(error, kErrNotRegularFile);
    if (!devices)
        GTEST_SKIP() << "device nodes cannot be made here; the other cases passed";
}

TEST_F(RegularFiles, AUserNamingSomethingElseIsToldWhy)
{
    NamedPipeWatch pipe(Path("pipe.csv"));
    ASSERT_TRUE(pipe.Made());
    const QString card = Write("card.csv", "a,b\r\n");
    CMessageBoxScript::Clear();
    EXPECT_FALSE(RefuseNotRegularFile(card, QStringLiteral("開けません。")));
    EXPECT_FALSE(RefuseNotRegularFile(Path("missing.csv"), QStringLiteral("開けません。")))
        << "the reader words a missing file itself";
    EXPECT_TRUE(CMessageBoxScript::History().empty());
    EXPECT_TRUE(RefuseNotRegularFile(pipe.Path(), QStringLiteral("開けません。")));
    ASSERT_EQ(CMessageBoxScript::History().size(), 1u);
    EXPECT_EQ(CMessageBoxScript::History()[0].text,
              QStringLiteral("開けません。\n") + pipe.Path() +
                  QStringLiteral("\n通常のファイルではないため読み込めません（名前付きパイプ、"
                                 "デバイス、フォルダなど）。"));
    EXPECT_EQ(pipe.Openings(), 0);
    CMessageBoxScript::Clear();
}

TEST_F(RegularFiles, PictureLoadersRefuseWhatIsNotAFile)
{
    const bool device = MakeNullDevice(Path("null")); // not everywhere
    using Loader = int (*)(const QString&, CGlobalMem&);
    const std::pair<const char*, Loader> loaders[] = {{"pipe.jpg", &LoadJPEG},
                                                      {"pipe.png", &LoadPNG},
                                                      {"pipe.tif", &LoadTIFF},
                                                      {"pipe.gif", &LoadGIF}};
    for (const auto& [name, load] : loaders) {
        SCOPED_TRACE(name);
        NamedPipeWatch pipe(Path(name));
        ASSERT_TRUE(pipe.Made());
        CGlobalMem dib;
        EXPECT_EQ(load(pipe.Path(), dib), LOAD_READERROR);
        if (device) {
            EXPECT_EQ(load(Path("null"), dib), LOAD_READERROR);
        }
        EXPECT_EQ(load(m_dir.path(), dib), LOAD_READERROR);
        EXPECT_TRUE(dib.IsNull());
        EXPECT_EQ(pipe.Openings(), 0);
    }
    NamedPipeWatch pipe(Path("pipe.pcd"));
    CPhotoCdDecoder decoder;
    PcdImage image = 0;
    EXPECT_EQ(decoder.Open(pipe.Path(), image), PCD_ERR_OPEN);
    EXPECT_EQ(pipe.Openings(), 0);
    if (!device)
        GTEST_SKIP() << "device nodes cannot be made here; the other cases passed";
}
