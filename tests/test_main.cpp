// Shared main of the test programs: a QApplication on the offscreen platform, so that fonts,
// images and widgets work without a screen, and the program's names for QSettings.
//
// Every test program runs in folders of its own. Before anything else, main makes a private
// folder (below TMPDIR, or /tmp when it is not set), points the home folder, the XDG folders
// and the temporary folder at its subfolders (the programs the tests start inherit them) and
// makes another of them the current folder. The whole folder goes when the program ends. So no
// test reads or writes the settings, data or Qt files of the user who runs the tests, and none
// leaves anything in their temporary folder or in the folder the tests were started in.
//
// SANE sees no scanners (an empty configuration folder of the private folder) unless a test points
// it at a configuration of its own (tests/SaneTestConfig.h).
//
// A program built with screens of its own (quorvi_tests SCREEN, the screen-size tests) gets them
// on the offscreen platform: main writes their configuration into the private folder and names it
// to Qt relative to the current folder. Qt reads the platform's settings as Latin-1 and splits
// them at colons, so no path of the checkout or of the temporary folder goes there.
//
// Unix sockets (tests/SocketFolder.h) are made below the runtime folder, whose path main keeps
// short: below the given temporary folder while that leaves room, else in a short private
// folder of its own elsewhere (the runtime folder it was given, /tmp or /var/tmp), which goes
// too when the program ends.
//
// Pictures kept for a developer to look at (tests/TestPictures.h) go into the folder QUORVI_SHOTS
// names; a relative one is taken from the folder the program was started in, so main makes it
// absolute before moving into the private folder.
#include "SocketFolder.h"
#include "TestTime.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// The configuration of the program's own screens, made by quorvi_tests from its SCREEN file; none
// for the other programs.
#ifdef QUORVI_TEST_SCREENS
extern const char kTestScreens[];
static constexpr bool kOwnScreens = true;
#else
static const char kTestScreens[] = "";
static constexpr bool kOwnScreens = false;
#endif

namespace {

// Removes a folder with everything in it; a folder a test left without write or search
// permission is opened up first. Links are removed, never followed.
void RemoveTree(const std::filesystem::path& path)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::symlink_status(path, ec).type() == fs::file_type::directory) {
        fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ec);
        std::vector<fs::path> entries;
        for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec))
            entries.push_back(it->path());
        for (const fs::path& entry : entries)
            RemoveTree(entry);
    }
    fs::remove(path, ec);
}

// Makes a relative QUORVI_SHOTS absolute against the current folder (the programs the tests start
// inherit it so). When that fails nothing is kept, rather than kept in a folder that goes.
void AnchorShotsFolder()
{
    const char* shots = std::getenv("QUORVI_SHOTS");
    if (!shots || !*shots || *shots == '/')
        return;
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(shots, ec).lexically_normal();
    if (!ec && ::setenv("QUORVI_SHOTS", absolute.c_str(), 1) == 0)
        return;
    std::fprintf(stderr, "QUORVI_SHOTS=%s: no folder to keep pictures in (%s)\n", shots,
                 ec ? ec.message().c_str() : std::strerror(errno));
    ::unsetenv("QUORVI_SHOTS");
}

class PrivateRunFolders {
public:
    PrivateRunFolders()
    {
        const char* given = std::getenv("TMPDIR");
        std::string base = given && *given ? given : "/tmp";
        while (base.size() > 1 && base.back() == '/')
            base.pop_back();
        // Short names: the runtime folder below it holds the tests' sockets.
        std::string name = base + "/qv-XXXXXX";
        if (!::mkdtemp(name.data())) {
            std::perror(("no private folder below " + base).c_str());
            return;
        }
        m_root = name;
        m_owner = ::getpid();
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        const std::string givenRuntime = runtime ? runtime : "";
        AnchorShotsFolder(); // while the current folder is still the one the program started in
        const struct {
            const char* variable;
            const char* folder;
        } places[] = {{"HOME", "home"},
                      {"XDG_CONFIG_HOME", "config"},
                      {"XDG_DATA_HOME", "data"},
                      {"XDG_CACHE_HOME", "cache"},
                      {"XDG_STATE_HOME", "state"},
                      {"XDG_RUNTIME_DIR", "run"},
                      {"TMPDIR", "tmp"},
                      {"SANE_CONFIG_DIR", "sane"},
                      {nullptr, "work"}};
        for (const auto& place : places) {
            const std::string path = m_root + "/" + place.folder;
            if (::mkdir(path.c_str(), 0700) != 0 || ::chmod(path.c_str(), 0700) != 0 ||
                (place.variable ? ::setenv(place.variable, path.c_str(), 1)
                                : ::chdir(path.c_str())) != 0) {
                std::perror(path.c_str());
                RemoveTree(m_root);
                m_root.clear();
                return;
            }
        }
        if (m_root.size() + std::strlen("/run") + kSocketFolderReserve > kSocketPathMax)
            TakeShortRuntimeFolder(givenRuntime);
    }
    // Only the process that made the folder removes it: a forked child that exits must not.
    ~PrivateRunFolders()
    {
        if (::getpid() != m_owner)
            return;
        for (const std::string& folder : {m_root, m_sockets})
            if (!folder.empty())
                RemoveTree(folder);
    }
    PrivateRunFolders(const PrivateRunFolders&) = delete;
    PrivateRunFolders& operator=(const PrivateRunFolders&) = delete;

    bool Made() const { return !m_root.empty(); }

    // Writes a file of the private folder; false (said) when it cannot be written.
    bool WriteFile(const char* name, const char* text) const
    {
        const std::string path = m_root + "/" + name;
        std::FILE* file = std::fopen(path.c_str(), "wb");
        const std::size_t size = std::strlen(text);
        const bool written = file && std::fwrite(text, 1, size, file) == size;
        if ((file && std::fclose(file) != 0) || !written) {
            std::perror(path.c_str());
            return false;
        }
        return true;
    }

private:
    // The given temporary folder leaves no room for the tests' sockets: the runtime folder is a
    // short private one elsewhere. Where none can be had, the tests that make sockets say so.
    void TakeShortRuntimeFolder(const std::string& givenRuntime)
    {
        for (std::string base : {givenRuntime, std::string("/tmp"), std::string("/var/tmp")}) {
            while (base.size() > 1 && base.back() == '/')
                base.pop_back();
            std::string name = base + "/qv-XXXXXX";
            if (base.empty() || base.front() != '/' ||
                name.size() + kSocketFolderReserve > kSocketPathMax || !::mkdtemp(name.data()))
                continue;
            if (::setenv("XDG_RUNTIME_DIR", name.c_str(), 1) == 0) {
                m_sockets = name;
                return;
            }
            RemoveTree(name);
        }
        std::fprintf(stderr,
                     "%s: too long a path for the tests' sockets, and no short folder elsewhere: "
                     "the tests that make sockets fail\n",
                     m_root.c_str());
    }

    std::string m_root;
    std::string m_sockets; // the short runtime folder elsewhere, when one was taken
    pid_t m_owner = 0;
};

// Starts the clock of each test's time (tests/TestTime.h) as the test starts.
class TestClock : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override
    {
        testtime::TestStart() = std::chrono::steady_clock::now();
    }
};

} // namespace

int main(int argc, char** argv)
{
    // A static made before anything else of the program's run: it is destroyed after every
    // static made later (a test's QTemporaryDir, the profile's QSettings, Qt's own), so the
    // folder is removed last, once nothing writes there any more.
    static PrivateRunFolders folders;
    if (!folders.Made())
        return 1;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The program's own screens, named from the current folder (the private "work"); the
    // programs the tests start get the platform as it was given.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    const bool ownScreens = kOwnScreens && platform == "offscreen";
    if (ownScreens) {
        if (!folders.WriteFile("screens.json", kTestScreens))
            return 1;
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=../screens.json");
    }
    QApplication app(argc, argv);
    if (ownScreens)
        qputenv("QT_QPA_PLATFORM", platform);
    QCoreApplication::setOrganizationName(QStringLiteral("TOVAN SYSTEMS"));
    QCoreApplication::setApplicationName(QStringLiteral("カルセトニア３"));
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new TestClock);
    return RUN_ALL_TESTS();
}
