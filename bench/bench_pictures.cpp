// Cards holding the largest pictures users bring: a photograph of 8000 x 6000 (a JPEG of 48
// million pixels) and a picture of 10,000 x 10,000 (a PNG, the most pixels the program takes),
// each on a 100 x 100 mm card, and the same PNG as the card's background (as the background
// page's ファイル sets it, its near-white pixels see-through) beside it as a part. Each is opened by a fresh process, and printed into a PDF file by
// a fresh start of the program (`quorvi3 /pt`) through bitmaps and directly (Config
// "PrintDirect"). The figures are those of the whole process, as a user meets it: its wall time,
// and its peak resident memory (the counter peak_MB).
#include "CQuorvi3Doc.h"

#include "graphics/StorableClasses.h"
#include "model/CTxBackGround.h"
#include "model/CTxImageParts.h"
#include "model/CTxPage.h"
#include "platform/Profile.h"
#include "tests/PictureFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QSettings>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr double kLabel = 1000; // 100 mm

struct Card {
    const char* name;
    const char* kind;
    const char* file;
    int w, h;
    bool background;
};
const Card kCards[] = {{"photo", "jpeg", "photo.jpg", 8000, 6000, false},
                       {"square", "png", "square.png", 10000, 10000, false},
                       {"background", "png", "background.png", 10000, 10000, true}};

// The cards, made once: each picture written and placed on its card at its natural size.
struct Cards {
    QTemporaryDir dir;
    bool ok = true;

    Cards()
    {
        CProfile::SetFileName(dir.filePath(QStringLiteral("bench.ini")));
        RegisterStorableClasses();
        for (const Card& c : kCards) {
            const QString picture = dir.filePath(QLatin1String(c.file));
            QFile file(picture);
            ok = ok && file.open(QIODevice::ReadWrite) &&
                picturefiles::WritePattern(file, c.kind, c.w, c.h);
            file.close();
            CQuorvi3Doc doc;
            CPaperInfo& paper = doc.GetPaper();
            paper.m_nUnit = 2;
            paper.m_dWidth = paper.m_dHeight = kLabel;
            paper.SetLayoutKind(kPaperLayoutFixed);
            CPaperFixedBlock block;
            block.m_dWidth = block.m_dHeight = kLabel;
            block.m_HorzPos = {0};
            block.m_VertPos = {0};
            paper.m_Front.m_Blocks = paper.m_Back.m_Blocks = {block};
            doc.RebuildPages(FALSE);
            doc.SetPrintSettings(CPrintSettings(doc.GetPrintSettings()).SetUseCardData(0));
            CTxPage* page = doc.GetFrontPages()[0];
            if (c.background) {
                auto* background = new CTxBackGround;
                background->SetArea(DRect{-kLabel / 2, -kLabel / 2, kLabel / 2, kLabel / 2});
                ok = ok && background->SetPictureFile(picture) == 1;
                PictureStyle& style = background->GetPictureStyle();
                style.transparentSwitch = 1;
                style.transparent[0] = 0xFEFEFE;
                page->SetBackGround(background);
                page->SetBackGroundRect(DRect{-kLabel / 2, -kLabel / 2, kLabel / 2, kLabel / 2});
            } else {
                auto* image = new CTxImageParts;
                ok = ok && image->LoadFile(picture) == 1;
                const DPoint limit{kLabel, kLabel};
                image->SetNaturalSize(&limit, nullptr);
                page->AddParts(image);
            }
            ok = ok && doc.OnSaveDocument(Path(c.name));
        }
        CProfile::SetFileName(QString());
    }
    QString Path(const char* name) const
    {
        return dir.filePath(QLatin1String(name) + QStringLiteral(".3zk"));
    }
};

Cards& TheCards()
{
    static Cards cards;
    return cards;
}

struct ChildRun {
    bool ok = false;
    double seconds = 0;
    double peakMb = 0;
};

// Runs program with args and the environment of this process with env added; its wall time and
// peak resident memory.
ChildRun Run(const QString& program, const QStringList& args, const QProcessEnvironment& env)
{
    // What the process writes goes to a file of the cards' folder, not into the figures.
    const QByteArray log = QFile::encodeName(TheCards().dir.filePath(QStringLiteral("child.log")));
    QProcessEnvironment all = QProcessEnvironment::systemEnvironment();
    all.insert(env);
    std::vector<QByteArray> argBytes{program.toLocal8Bit()}, envBytes;
    for (const QString& a : args)
        argBytes.push_back(a.toLocal8Bit());
    for (const QString& e : all.toStringList())
        envBytes.push_back(e.toLocal8Bit());
    std::vector<char*> argv, envp;
    for (QByteArray& a : argBytes)
        argv.push_back(a.data());
    for (QByteArray& e : envBytes)
        envp.push_back(e.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);

    ChildRun run;
    const auto start = std::chrono::steady_clock::now();
    // A child of its own memory from the start (a spawn that shares this process's memory until
    // it runs the program would count this process's peak as its own).
    const pid_t pid = fork();
    if (pid < 0)
        return run;
    if (pid == 0) {
        const int out = open(log.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out >= 0) {
            dup2(out, 1);
            dup2(out, 2);
        }
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.peakMb = usage.ru_maxrss / 1024.0;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

void Report(benchmark::State& state, const ChildRun& run)
{
    if (!run.ok) {
        state.SkipWithError("the process failed");
        return;
    }
    state.SetIterationTime(run.seconds);
    state.counters["peak_MB"] = run.peakMb;
}

// Opening: this program again, opening the card in a process of its own (below).
void BM_OpenCard(benchmark::State& state)
{
    const Card& card = kCards[state.range(0)];
    state.SetLabel(card.name);
    if (!TheCards().ok) {
        state.SkipWithError("the cards could not be made");
        return;
    }
    QProcessEnvironment env;
    env.insert(QStringLiteral("QUORVI_BENCH_OPEN"), TheCards().Path(card.name));
    for (auto _ : state)
        Report(state,
               Run(QCoreApplication::applicationFilePath(),
                   {QStringLiteral("--benchmark_filter=^OpenHere")}, env));
}
BENCHMARK(BM_OpenCard)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// Printing: `quorvi3 /pt card out.pdf`, through bitmaps (0) and directly (1).
void BM_PrintCard(benchmark::State& state)
{
    const Card& card = kCards[state.range(0)];
    const bool direct = state.range(1) != 0;
    state.SetLabel(std::string(card.name) + (direct ? " direct" : " bitmap"));
    if (!TheCards().ok) {
        state.SkipWithError("the cards could not be made");
        return;
    }
    const QString home =
        TheCards().dir.filePath(direct ? QStringLiteral("direct") : QStringLiteral("bitmap"));
    {
        QSettings settings(home + QStringLiteral("/config/TOVAN SYSTEMS/カルセトニア３.ini"),
                           QSettings::IniFormat);
        settings.setValue(QStringLiteral("Config/PrintDirect"), direct ? 1 : 0);
    }
    QDir().mkpath(home + QStringLiteral("/runtime"));
    QFile::setPermissions(home + QStringLiteral("/runtime"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env;
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("QUORVI_USER_DIR"), home + QStringLiteral("/user"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/runtime"));
    const QString pdf = home + QStringLiteral("/out.pdf");
    for (auto _ : state)
        Report(state,
               Run(QStringLiteral(QUORVI3_PROGRAM),
                   {QStringLiteral("/pt"), TheCards().Path(card.name), pdf}, env));
    QFile::remove(pdf);
}
BENCHMARK(BM_PrintCard)
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({2, 0})
    ->Args({2, 1})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// The process BM_OpenCard starts: only this benchmark, opening the card it names.
const bool g_openHere = [] {
    if (qEnvironmentVariableIsEmpty("QUORVI_BENCH_OPEN"))
        return false;
    benchmark::RegisterBenchmark("OpenHere", [](benchmark::State& state) {
        QTemporaryDir dir;
        CProfile::SetFileName(dir.filePath(QStringLiteral("bench.ini")));
        RegisterStorableClasses();
        for (auto _ : state) {
            CQuorvi3Doc doc;
            if (!doc.OnOpenDocument(qEnvironmentVariable("QUORVI_BENCH_OPEN")))
                std::exit(3); // BM_OpenCard sees the failure in the exit code
        }
        CProfile::SetFileName(QString());
    })->Iterations(1);
    return true;
}();

} // namespace
