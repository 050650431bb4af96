// A phone-book QR code made in the QR panel (作成 → QRコード) holds what the largest code the print
// may make holds. Data beyond it is said in the panel, with how much the code holds; the canvas
// shows the crossed box in place of a code, and a print by the switch or from the window fails
// naming the code and its labels instead of leaving the code out. Data that fits reads back the
// same from the canvas and from every print (the switch and the window, through bitmaps and
// directly). The panel, the window's print, /pt and /p tell the same size the code holds. A code
// without a telephone number is said in the panel as well.
#include "AppTestSupport.h"
#include "BoxSite.h"
#include "CanvasAndPaper.h"
#include "MenuClicks.h"
#include "ProgramRun.h"
#include "SheetTestSupport.h"
#include "WindowInput.h"
#include "WindowPrintSupport.h"

#include "BarcodeReader.h"
#include "CMainFrame.h"
#include "CQuorvi3Doc.h"
#include "CQuorvi3View.h"
#include "carddata/CQrCodeDrawer.h"
#include "carddata/CTxFrameParts.h"
#include "carddata/QrTestSupport.h"
#include "graphics/StorableClasses.h"
#include "model/CPersonDataList.h"
#include "model/CPersonRecord.h"
#include "model/PhoneBookQr.h"
#include "platform/Cp932.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "print/PrivateCupsServer.h"
#include "sheets/CBitmapButtonEx.h"
#include "sheets/CQrCodeSheet.h"
#include "sheets/CQrDataDialog.h"
#include "sheets/CViewQrCode.h"

#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace sheettest;

namespace {

const QString kName = QStringLiteral("山田 太郎");
const QString kReading = QStringLiteral("ヤマダ タロウ");
const QString kTel = QStringLiteral("03-1234-5678");
const QString kMail = QStringLiteral("taro@example.jp");

// A memo of n characters, Kanji and kana with some Latin letters.
QString Memo(int n)
{
    const QString words = QStringLiteral("営業部第一課、平日は十時から十八時までおります。Sales; ");
    QString memo;
    for (int i = 0; i < n; ++i)
        memo += words[i % words.size()];
    return memo;
}

// The phone-book text (MECARD) of the name, reading, TEL1, Eメール1 and a memo.
std::string PhoneBookText(const QString& memo, const QString& tel = kTel)
{
    return BuildMecardText(cp932::FromQString(kName), cp932::FromQString(kReading),
                           cp932::FromQString(tel), "", cp932::FromQString(kMail), "",
                           cp932::FromQString(memo));
}

// Text typed into an edit as the input method commits it (Japanese included).
void Type(QLineEdit* edit, const QString& text)
{
    windowinput::Click(edit);
    windowinput::Commit(edit, text);
}

// Text pasted over what an edit holds: copied to the clipboard, then Ctrl+A and Ctrl+V.
void Paste(QLineEdit* edit, const QString& text)
{
    windowinput::Click(edit);
    QApplication::clipboard()->setText(text);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
}

// The QR codes zbar reads in the image, their data.
std::vector<std::string> QrCodes(const QImage& image)
{
    std::vector<std::string> codes;
    for (const auto& d : barcodereader::Decode(image))
        if (d.type == "QR-Code")
            codes.push_back(d.data);
    return codes;
}

// A card of two labels holding the phone-book code of the memo, made by the program's own
// parts as the QR panel makes it.
void SaveCard(const QString& path, const QString& memo)
{
    CQuorvi3Doc doc;
    SetFixedPaper(doc, 1000, 600, {Block(1, 2, 400, 400, 80, 100, 40)});
    for (CTxPage* page : doc.GetFrontPages()) {
        auto* frame = new CTxFrameParts(DRect{-150, -150, 150, 150});
        frame->m_nField = CTxFrameParts::kPhoneBookField;
        frame->m_nKind = CTxFrameParts::kQr;
        frame->m_barcode.m_nSymbology = CTxBarcodeParts::kQr;
        std::string* s = frame->m_phoneBook.strings;
        s[0] = cp932::FromQString(kName);
        s[1] = cp932::FromQString(kReading);
        s[2] = cp932::FromQString(kTel);
        s[4] = cp932::FromQString(kMail);
        s[6] = cp932::FromQString(memo);
        page->AddParts(frame);
    }
    doc.SetPrintSettings(CPrintSettings(doc.GetPrintSettings()).SetUseCardData(0));
    ASSERT_TRUE(doc.OnSaveDocument(path));
}

class PhoneBookQrLimit : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterStorableClasses();
        CMessageBoxScript::Clear();
    }

    // The window shown at 1024 x 700 with an empty card of two labels.
    CMainFrame* ShowWindow(ScriptedApp& app)
    {
        app.EnsureMainFrame();
        CMainFrame* frame = app.GetMainFrame();
        SetFixedPaper(*app.GetDocument(), 1000, 600, {Block(1, 2, 400, 400, 80, 100, 40)});
        app.GetDocument()->SetPrintSettings(
            CPrintSettings(app.GetDocument()->GetPrintSettings()).SetUseCardData(0));
        frame->resize(1024, 700);
        frame->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(frame));
        frame->GetCanvasView()->OnInitialUpdate();
        frame->activateWindow();
        QApplication::processEvents();
        return frame;
    }

    ProgramTestFolders folders;
};

} // namespace

TEST_F(PhoneBookQrLimit, DataBeyondThePrintsLargestCodeIsSaidAndFailsThePrint)
{
    const QString card = folders.Path(QStringLiteral("long memo.3zk"));
    const QString memo = Memo(3000);
    const std::string text = PhoneBookText(memo);
    std::size_t holds = 0; // as the panel tells it
    {
        ScriptedApp app;
        CMainFrame* frame = ShowWindow(app);
        // 作成 → QRコード: the panel opens on its data page.
        ASSERT_TRUE(ChooseMenuItem(frame, QStringLiteral("作成"), QStringLiteral("QRコード")));
        auto* panel = dynamic_cast<CViewQrCode*>(frame->GetPanelView());
        ASSERT_NE(panel, nullptr);
        CQrCodeSheet* sheet = panel->QrSheet();
        CQrDataDialog* data = sheet->DataPage();
        ASSERT_EQ(sheet->TabControl()->currentWidget(), data);
        ASSERT_TRUE(data->isVisible());
        QLabel* note = data->Note();

        // 名前 and メモ without a telephone number: no code, and the panel says so.
        Type(data->Edit(0), kName);
        Paste(data->Edit(6), Memo(20));
        EXPECT_TRUE(note->text().contains(QStringLiteral("電話番号がないと")))
            << note->text().toStdString();
        EXPECT_TRUE(note->text().contains(QStringLiteral("「QRコード」")))
            << note->text().toStdString();

        // With the telephone number and the e-mail address the short memo fits: nothing to say.
        Type(data->Edit(1), kReading);
        Type(data->Edit(2), kTel);
        Type(data->Edit(4), kMail);
        EXPECT_EQ(note->text(), QString());

        // 3,000 characters of memo: the panel says how much there is and how much the code holds.
        Paste(data->Edit(6), memo);
        ASSERT_EQ(cp932::FromQString(data->Edit(6)->text()), cp932::FromQString(memo));
        EXPECT_FALSE(note->visibleRegion().isEmpty());
        EXPECT_GE(note->height(), note->heightForWidth(note->width())) << "the whole note shows";
        KeepPictureToLookAt(frame->grab().toImage(), QStringLiteral("too_long_panel.png"));
        const CQrCodeDrawer::PrintFit fit =
            CQrCodeDrawer::PrintFitOf(sheet->Settings(), text, ShortenPhoneBookText);
        ASSERT_FALSE(fit.fits);
        for (const QString& said : {QStringLiteral("（%1 バイト）").arg(text.size()),
                                    QStringLiteral("バージョン 10、誤り訂正 M(15%)"),
                                    QStringLiteral("入るのは %1 バイトまで").arg(fit.holds)})
            EXPECT_TRUE(note->text().contains(said)) << note->text().toStdString();

        // 挿入: the code goes onto the card; the canvas shows the crossed box, no code.
        UserClick(panel->InsertButton());
        CQuorvi3Doc& doc = *app.GetDocument();
        auto* inserted =
            dynamic_cast<CTxFrameParts*>(doc.GetFrontPages()[0]->GetPartsList().front());
        ASSERT_NE(inserted, nullptr);
        EXPECT_EQ(inserted->m_phoneBook.strings[6], cp932::FromQString(memo));
        ASSERT_TRUE(doc.OnSaveDocument(card));

        // Printed from the window into a PDF file: the job fails, the message names the code.
        ASSERT_TRUE(windowprint::ChoosePdfPrinter(app));
        const QString pdf = folders.Path(QStringLiteral("window.pdf"));
        EXPECT_FALSE(windowprint::ClickPrintInto(app, *frame, pdf));
        ASSERT_FALSE(CMessageBoxScript::History().empty());
        const QString said = CMessageBoxScript::History().back().text;
        EXPECT_TRUE(said.contains(QStringLiteral("電話帳QRコード「山田 太郎」のデータ")))
            << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("（ラベル 1）"))) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("入るのは %1 バイトまで").arg(fit.holds)))
            << said.toStdString();
        holds = fit.holds;
        doc.SetModifiedFlag(FALSE);
        frame->close();
        app.ExitInstance();
    }

    // The canvas of the card after a fresh start: the crossed box in the code's place.
    const QImage canvas = canvasandpaper::Canvas(card, 300);
    KeepPictureToLookAt(canvas, QStringLiteral("too_long_canvas.png"));
    EXPECT_TRUE(QrCodes(canvas).empty());
    const QPoint centre(canvas.width() * 28 / 100, canvas.height() / 2); // the first label's
    EXPECT_LT(qGray(canvas.pixel(centre)), 128);

    // Printed by the switch in a fresh process: the failure, naming the code and its labels
    // (the code made in the window is on the first label; the other card has it on both).
    const QString twoLabels = folders.Path(QStringLiteral("two labels.3zk"));
    SaveCard(twoLabels, memo);
    struct Run {
        const char* what;
        const QString& card;
        int direct;
        const char* labels;
    };
    const Run runs[] = {{"through bitmaps", card, 0, "（ラベル 1）"},
                        {"directly", card, 1, "（ラベル 1）"},
                        {"both labels", twoLabels, 0, "（ラベル 1, 2）"}};
    for (const Run& r : runs) {
        SCOPED_TRACE(r.what);
        CProfile::WriteProfileInt("Config", "PrintDirect", r.direct);
        const QString pdf = folders.Path(QStringLiteral("cards.pdf"));
        const ProgramRun run = RunProgram(folders, {QStringLiteral("/pt"), r.card, pdf});
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, CQuorvi3App::kExitPrintFailed) << run.err;
        const QString err = QString::fromStdString(run.err);
        for (const QString& said :
             {QStringLiteral("印刷できませんでした"), QStringLiteral("1 ページ目、表"),
              QStringLiteral("電話帳QRコード「山田 太郎」のデータ（%1 バイト）").arg(text.size()),
              QStringLiteral("入りません"), QString::fromUtf8(r.labels),
              QStringLiteral("入るのは %1 バイトまで").arg(holds)})
            EXPECT_TRUE(err.contains(said)) << run.err;
        EXPECT_FALSE(QFile::exists(pdf));
    }
}

// The switch printing on the default printer (/p), a queue of a CUPS server of the test's own,
// fails the same way: the code and its labels named, nothing sent to the queue.
TEST_F(PhoneBookQrLimit, PrintingOnAQueueFailsAlike)
{
    PrivateCupsServer server;
    const QString why = server.Start();
    if (!why.isEmpty())
        GTEST_SKIP() << "no private CUPS server: " << why.toStdString();
    ASSERT_TRUE(server.AddQueue("plain", "plain.ppd").isEmpty());
    ASSERT_TRUE(server.SetDefaultQueue("plain"));
    const QString card = folders.Path(QStringLiteral("two labels.3zk"));
    SaveCard(card, Memo(3000));
    std::size_t holds = 0;
    {
        qrtest::AppControl control;
        holds = CQrCodeDrawer::PrintFitOf(DefaultQrSettings(), PhoneBookText(Memo(3000)),
                                          ShortenPhoneBookText)
                    .holds;
    }
    const ProgramRun run = RunProgram(folders, {QStringLiteral("/p"), card});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, CQuorvi3App::kExitPrintFailed) << run.err;
    const QString err = QString::fromStdString(run.err);
    EXPECT_TRUE(err.contains(QStringLiteral("電話帳QRコード「山田 太郎」のデータ"))) << run.err;
    EXPECT_TRUE(err.contains(QStringLiteral("（ラベル 1, 2）"))) << run.err;
    EXPECT_TRUE(err.contains(QStringLiteral("入るのは %1 バイトまで").arg(holds))) << run.err;
    EXPECT_FALSE(QFile::exists(server.Out() + "/options")) << "a job reached the queue";
}

// Codes bound to card data show each label's person: only the labels whose person's code does
// not fit are named, and the print fails.
TEST_F(PhoneBookQrLimit, TheLabelsWhosePersonsCodeDoesNotFitAreNamed)
{
    CPersonDataList persons;
    for (const int memo : {20, 400, 20}) {
        auto record = std::make_unique<CPersonRecord>();
        record->names[0][0] = cp932::FromQString(kName);
        record->fields[0][0][3] = cp932::FromQString(kTel);
        record->fields[0][0][6] = cp932::FromQString(kMail);
        record->fields[0][0][8] = "Memo " + std::string(std::size_t(memo), 'x');
        record->flags = CPersonRecord::kSelected;
        persons.Add(std::move(record));
    }
    ASSERT_TRUE(persons.Save(Boxes()));
    const QString card = folders.Path(QStringLiteral("persons.3zk"));
    {
        CQuorvi3Doc doc;
        SetFixedPaper(doc, 1300, 600, {Block(1, 3, 400, 400, 20, 100, 20)});
        for (CTxPage* page : doc.GetFrontPages()) {
            auto* frame = new CTxFrameParts(DRect{-150, -150, 150, 150});
            frame->m_nGroup = 3;
            frame->m_nField = CTxFrameParts::kPhoneBookField;
            frame->m_nKind = CTxFrameParts::kQr;
            page->AddParts(frame);
        }
        // Each label shows its own person.
        doc.SetPrintSettings(
            CPrintSettings(doc.GetPrintSettings()).SetUseCardData(1).SetPersonPerLabel(1));
        ASSERT_TRUE(doc.OnSaveDocument(card));
    }
    const QString pdf = folders.Path(QStringLiteral("persons.pdf"));
    const ProgramRun run = RunProgram(folders, {QStringLiteral("/pt"), card, pdf});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, CQuorvi3App::kExitPrintFailed) << run.err;
    const QString err = QString::fromStdString(run.err);
    EXPECT_TRUE(err.contains(QStringLiteral("名刺データの電話帳QRコードのデータ"))) << run.err;
    EXPECT_TRUE(err.contains(QStringLiteral("（ラベル 2）"))) << run.err;
    EXPECT_FALSE(QFile::exists(pdf));
}

// Data the print can hold: what the canvas shows is what every print carries, read back by zbar
// as the whole text, whether the code keeps its version or grows to the largest one.
TEST_F(PhoneBookQrLimit, CanvasAndEveryPrintCarryTheWholeTextOfDataThatFits)
{
    struct Case {
        const char* what;
        int memo;       // characters; -1: the longest memo the print holds
        bool fitsAsSet; // in the version set (6), without growing it
    };
    const Case cases[] = {{"fits as set", 0, true},
                          {"grows", 20, false},
                          {"the longest memo the print holds", -1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int n = c.memo;
        {
            qrtest::AppControl control;
            if (n < 0) {
                n = 0;
                while (
                    CQrCodeDrawer::PrintFitOf(DefaultQrSettings(), PhoneBookText(Memo(n + 1))).fits)
                    ++n;
                ASSERT_GT(n, 20);
            }
            QrSettings asSet = DefaultQrSettings();
            asSet.autoCorrect = 0;
            ASSERT_EQ(CQrCodeDrawer::PrintFitOf(asSet, PhoneBookText(Memo(n))).fits, c.fitsAsSet);
        }
        const QString memo = Memo(n);
        const std::string text = PhoneBookText(memo);
        const std::string utf8 = cp932::ToUtf8(text);
        const QString stem = QStringLiteral("fits%1").arg(n);
        const QString card = folders.Path(stem + QStringLiteral(".3zk"));
        SaveCard(card, memo);

        // Printed from the window into a PDF file, through bitmaps and directly.
        std::vector<QImage> fromWindow;
        {
            ScriptedApp app;
            app.EnsureMainFrame();
            ASSERT_EQ(app.OpenDocumentFile(card), 1);
            CMainFrame* frame = app.GetMainFrame();
            frame->resize(1024, 700);
            frame->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
            ASSERT_TRUE(windowprint::ChoosePdfPrinter(app));
            for (int direct : {0, 1}) {
                CProfile::WriteProfileInt("Config", "PrintDirect", direct);
                const QString pdf =
                    folders.Path(stem + QStringLiteral("-window%1.pdf").arg(direct));
                ASSERT_TRUE(windowprint::ClickPrintInto(app, *frame, pdf));
                fromWindow.push_back(pdfprint::Rasterise(pdf, 300, pdf + QStringLiteral("-page")));
            }
            frame->close();
            app.ExitInstance();
        }
        // The canvas after a fresh start, and the switch's prints through bitmaps and directly.
        const canvasandpaper::Sheets sheets =
            canvasandpaper::CanvasAndPrints(folders, card, stem, 300);
        const std::vector<std::string> both{utf8, utf8}; // one code on each label
        EXPECT_EQ(QrCodes(sheets.canvas), both) << "canvas";
        EXPECT_EQ(QrCodes(sheets.bands), both) << "switch, through bitmaps";
        EXPECT_EQ(QrCodes(sheets.direct), both) << "switch, directly";
        EXPECT_EQ(QrCodes(fromWindow[0]), both) << "window, through bitmaps";
        EXPECT_EQ(QrCodes(fromWindow[1]), both) << "window, directly";
    }
}
