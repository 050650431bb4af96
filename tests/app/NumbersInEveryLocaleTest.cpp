// Numbers the program writes and reads (the running numbers it prints, the guide lines it keeps
// in its settings) are the same whatever locale the user's session has. Qt makes that locale the
// process's when the program starts, and the C library's conversions (atof, printf's %f) would
// then read and write a decimal comma. The tests make a locale with a decimal comma for
// themselves (localedef), and skip where none can be made.
#include "FrameTestSupport.h"
#include "PdfPrintSupport.h"
#include "ProgramRun.h"
#include "SheetTestSupport.h"
#include "TestPictures.h"

#include "carddata/CTxNumberingParts.h"
#include "graphics/StorableClasses.h"
#include "platform/Profile.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace sheettest;

namespace {

// German numbers (a decimal comma), made into folder/de_DE by localedef; false when they cannot
// be made here.
bool MakeCommaLocale(const QString& folder)
{
    const QString localedef = QStandardPaths::findExecutable(QStringLiteral("localedef"));
    if (localedef.isEmpty())
        return false;
    QProcess p;
    p.start(localedef,
            {QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"),
             QStringLiteral("ISO-8859-1"), QDir(folder).filePath(QStringLiteral("de_DE"))});
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit &&
        QDir(folder).exists(QStringLiteral("de_DE"));
}

// While it lives, this process's numbers follow the comma locale of folder, as Qt sets them for
// a user of such a session; answers whether they do.
class ScopedCommaNumbers {
public:
    explicit ScopedCommaNumbers(const QString& folder)
    {
        const char* now = std::setlocale(LC_NUMERIC, nullptr);
        m_saved = now ? now : "C";
        m_path = qgetenv("LOCPATH");
        qputenv("LOCPATH", QFile::encodeName(folder));
        m_on = std::setlocale(LC_NUMERIC, "de_DE") && std::atof("1.5") == 1.0;
    }
    ~ScopedCommaNumbers()
    {
        std::setlocale(LC_NUMERIC, m_saved.c_str());
        if (m_path.isNull())
            qunsetenv("LOCPATH");
        else
            qputenv("LOCPATH", m_path);
    }
    bool On() const { return m_on; }

private:
    std::string m_saved;
    QByteArray m_path;
    bool m_on = false;
};

} // namespace

// A card of running numbers with decimals (1.5, 1.75, ...), printed by a fresh start (`/pt`) in a
// session whose locale writes a decimal comma, prints as it does in any other session.
TEST(NumbersInEveryLocale, RunningNumbersPrintTheSameWhereTheLocaleHasADecimalComma)
{
    ProgramTestFolders program;
    const QString locales = program.Path(QStringLiteral("locales"));
    QDir().mkpath(locales);
    if (!MakeCommaLocale(locales))
        GTEST_SKIP() << "no locale with a decimal comma can be made here (localedef)";
    RegisterStorableClasses();
    const QString card = program.Path(QStringLiteral("numbers.3zk"));
    {
        CQuorvi3Doc doc;
        SetFixedPaper(doc, 1200, 400, {Block(1, 2, 600, 400)}, 1);
        doc.SetPrintSettings(
            CPrintSettings(doc.GetPrintSettings()).SetUseCardData(0).SetNumberAdvances(1));
        auto* number = new CTxNumberingParts;
        number->m_strStart = "1.5";
        number->m_strStep = "0.25";
        number->m_strPicture = "No.#";
        number->m_barcode.m_nSymbology = -1; // drawn as text
        std::strcpy(number->m_style.face, "IPAGothic");
        number->m_style.size = 240;
        number->SetRect(DRect{-250, -60, 250, 60});
        number->m_nContentWidth = 500;
        number->m_nContentHeight = 120;
        doc.GetFrontPages()[0]->AddParts(number);
        ASSERT_TRUE(doc.OnSaveDocument(card));
    }
    KeepFileToLookAt(card, QStringLiteral("numbers.3zk"));
    const auto print = [&](bool comma, const QString& pdf) {
        QProcessEnvironment env = program.Environment();
        env.remove(QStringLiteral("LC_ALL"));
        env.insert(QStringLiteral("LANG"), QStringLiteral("C"));
        env.insert(QStringLiteral("LOCPATH"), locales);
        env.insert(QStringLiteral("LC_NUMERIC"),
                   comma ? QStringLiteral("de_DE") : QStringLiteral("C"));
        auto p = StartProgram(env, {QStringLiteral("/pt"), card, pdf});
        const ProgramRun run = WaitForProgram(*p);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return pdfprint::Rasterise(pdf, 100, pdf + QStringLiteral("-page"));
    };
    const QImage plain = print(false, program.Path(QStringLiteral("plain.pdf")));
    const QImage comma = print(true, program.Path(QStringLiteral("comma.pdf")));
    ASSERT_FALSE(plain.isNull());
    KeepPictureToLookAt(plain, QStringLiteral("numbers-c.png"));
    KeepPictureToLookAt(comma, QStringLiteral("numbers-de.png"));
    EXPECT_EQ(plain, comma);
}

// The guide lines the program keeps in its settings ("%.1f", a decimal point) are read back with
// their decimals by a program whose locale writes a decimal comma.
TEST_F(FrameFixture, GuidesKeepTheirDecimalsWhereTheLocaleHasADecimalComma)
{
    QTemporaryDir locales;
    if (!MakeCommaLocale(locales.path()))
        GTEST_SKIP() << "no locale with a decimal comma can be made here (localedef)";
    ScopedCommaNumbers comma(locales.path());
    ASSERT_TRUE(comma.On());
    const QString c = QStringLiteral("Config");
    CProfile::WriteProfileInt(c, QStringLiteral("GuidelineData"), 1);
    CProfile::WriteProfileString(c, QStringLiteral("GuidelineHorzPos"), "100.5,250.2");
    CProfile::WriteProfileString(c, QStringLiteral("GuidelineVertPos"), "-33.7");
    View().OnInitialUpdate();
    EXPECT_EQ(View().GetHorzGuides(), (CDoubleList{100.5, 250.2}));
    EXPECT_EQ(View().GetVertGuides(), (CDoubleList{-33.7}));
    View().SaveGuides();
    EXPECT_EQ(CProfile::GetProfileString(c, QStringLiteral("GuidelineHorzPos"), "?"),
              "100.5,250.2");
}
