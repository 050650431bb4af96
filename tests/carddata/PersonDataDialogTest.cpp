// The card-record editor driven through its controls: every field in and out, the record
// operations (with the cases that used to write a typed person over another record), the kind
// labels, the keyboard, the input method, the photo, the address search and how the dialog looks.
#include "BoxSite.h"
#include "FakeImeBackend.h"
#include "TestFolders.h"
#include "TestPictures.h"
#include "UnkeptText.h"
#include "UserClick.h"
#include "WindowInput.h"
#include "carddata/CPersonDataDialog.h"
#include "carddata/CPostalDictionary.h"
#include "platform/Cp932.h"
#include "quorvi_paths.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using D = CPersonDataDialog;

std::string S(const char* utf8)
{
    return cp932::FromUtf8(utf8);
}

CPersonRecord Person(const char* name)
{
    CPersonRecord r;
    r.names[0][0] = S(name);
    return r;
}

class PersonDataDialogTest : public ::testing::Test {
protected:
    // A shown dialog holding records named by names.
    D& Open(std::initializer_list<const char*> names = {})
    {
        for (const char* n : names)
            m_dlg.m_list.Add(std::make_unique<CPersonRecord>(Person(n)));
        m_dlg.show();
        return m_dlg;
    }
    QLineEdit* Edit(int id) { return qobject_cast<QLineEdit*>(m_dlg.Control(id)); }
    QComboBox* Combo(int id) { return qobject_cast<QComboBox*>(m_dlg.Control(id)); }
    QPushButton* Button(int id) { return qobject_cast<QPushButton*>(m_dlg.Control(id)); }
    QTableWidget* Table() { return qobject_cast<QTableWidget*>(m_dlg.Control(D::IDC_LIST)); }
    void Type(int id, const char* utf8) { Edit(id)->setText(QString::fromUtf8(utf8)); }
    void Click(int id) { Button(id)->click(); }
    void SelectRow(int row) { Table()->selectRow(row); }
    std::string Name(int record)
    {
        const CPersonRecord* r = m_dlg.m_list.GetRecord(record);
        return r ? cp932::ToUtf8(r->names[0][0]) : std::string("<none>");
    }
    std::vector<std::string> Names()
    {
        std::vector<std::string> out;
        for (int i = 0; i < m_dlg.m_list.GetCount(); ++i)
            out.push_back(Name(i));
        return out;
    }
    void SetCategory(int category)
    {
        qobject_cast<QRadioButton*>(m_dlg.Control(category ? D::IDC_COMPANY : D::IDC_PERSONAL))
            ->setChecked(true);
    }
    void SetLanguage(int language)
    {
        qobject_cast<QRadioButton*>(m_dlg.Control(language ? D::IDC_ENGLISH : D::IDC_JAPANESE))
            ->setChecked(true);
    }

    ScopedTestFolders m_folders;
    D m_dlg;
};

// The edits of display positions 0..12 (kind fields at 3..7).
constexpr int kDisplayEdits[13] = {
    D::IDC_POSTAL,   D::IDC_ADDRESS1, D::IDC_ADDRESS2, D::IDC_TEL,      D::IDC_MOBILE,
    D::IDC_FAX,      D::IDC_MAIL,     D::IDC_HOMEPAGE, D::IDC_COMPANY1, D::IDC_COMPANY2,
    D::IDC_SECTION1, D::IDC_SECTION2, D::IDC_POSITION};
constexpr int kKindCombos[5] = {D::IDC_TEL_KIND, D::IDC_MOBILE_KIND, D::IDC_FAX_KIND,
                                D::IDC_MAIL_KIND, D::IDC_HOMEPAGE_KIND};

TEST_F(PersonDataDialogTest, EveryFieldIsStoredAtItsPlaceAndShownAgain)
{
    Open();
    Type(D::IDC_NAME, "山田太郎");
    Type(D::IDC_READING, "ヤマダタロウ");
    Type(D::IDC_NAME_EN, "Taro Yamada");
    Type(D::IDC_NICKNAME, "Taro");
    for (int cat = 0; cat < 2; ++cat)
        for (int lang = 0; lang < 2; ++lang) {
            SetCategory(cat);
            SetLanguage(lang);
            const int count = cat ? 13 : 8;
            for (int d = lang ? 1 : 0; d < count; ++d) {
                ASSERT_TRUE(Edit(kDisplayEdits[d])->isVisibleTo(&m_dlg)) << cat << lang << d;
                if (d >= 3 && d <= 7)
                    Combo(kKindCombos[d - 3])->setCurrentIndex(1);
                Edit(kDisplayEdits[d])
                    ->setText(QStringLiteral("v%1%2%3").arg(cat).arg(lang).arg(d));
            }
        }
    // Every field went to its stored place, kind fields with the second label of their list.
    const CPersonRecord& w = m_dlg.m_work;
    EXPECT_EQ(cp932::ToUtf8(w.names[0][1]), "ヤマダタロウ");
    EXPECT_EQ(w.names[1][0], "Taro Yamada");
    EXPECT_EQ(w.names[1][1], "Taro");
    for (int cat = 0; cat < 2; ++cat)
        for (int lang = 0; lang < 2; ++lang)
            for (int d = lang ? 1 : 0; d < (cat ? 13 : 8); ++d) {
                const std::string v =
                    "v" + std::to_string(cat) + std::to_string(lang) + std::to_string(d);
                const std::string label = d >= 3 && d <= 7 ? GetKindLabels(d - 3, lang)[1] : "";
                EXPECT_EQ(w.fields[cat][lang][CPersonDataList::GetDisplayIndex(cat, d)], label + v)
                    << cat << lang << d;
            }
    EXPECT_EQ(w.fields[1][0][5], "v100"); // company postal code is stored at 5
    EXPECT_EQ(w.fields[1][0][0], "v108"); // company name 1 at 0

    Click(D::IDC_ADD);
    ASSERT_EQ(m_dlg.m_list.GetCount(), 1);
    EXPECT_TRUE(m_dlg.m_list.GetRecord(0)->SameStrings(w) == false); // w was emptied
    EXPECT_TRUE(CPersonDataList::IsEmptyRecord(&m_dlg.m_work));

    // Selecting the record shows every field again, in every category and language.
    SelectRow(0);
    EXPECT_EQ(Edit(D::IDC_NAME)->text(), QStringLiteral("山田太郎"));
    for (int cat = 0; cat < 2; ++cat)
        for (int lang = 0; lang < 2; ++lang) {
            SetCategory(cat);
            SetLanguage(lang);
            for (int d = lang ? 1 : 0; d < (cat ? 13 : 8); ++d) {
                EXPECT_EQ(Edit(kDisplayEdits[d])->text(),
                          QStringLiteral("v%1%2%3").arg(cat).arg(lang).arg(d));
                if (d >= 3 && d <= 7) {
                    EXPECT_EQ(Combo(kKindCombos[d - 3])->currentIndex(), 1);
                }
            }
        }
    // Nothing was changed by showing.
    EXPECT_FALSE(m_dlg.CommitWorkRecord(true));
}

TEST_F(PersonDataDialogTest, KindTextsSplitAndCompose)
{
    Open();
    const struct {
        int kind;
        const char* value;
        const char* text;
        const char* label; // "" for the no-label entry, nullptr for an unchanged selection
    } cases[] = {
        {kKindFax, "Fax:03-1234", "03-1234", "Fax:"}, // case-sensitive: not "FAX"
        {kKindFax, "FAX03", "03", "FAX"},
        {kKindTel, "TEL:", "", "TEL:"},
        {kKindTel, "03-1111", "03-1111", ""},
        {kKindMail, "メール:a@b.jp", "a@b.jp", "メール:"},
        {kKindHomePage, "", "", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        std::string text = "old";
        int selection = 99;
        m_dlg.SplitKindText(c.kind, S(c.value), text, selection);
        EXPECT_EQ(cp932::ToUtf8(text), c.text);
        const auto& list = GetKindLabels(c.kind, 0);
        if (!c.label) {
            EXPECT_EQ(selection, 99);
        } else if (!*c.label) {
            EXPECT_EQ(selection, int(list.size()) - 1);
        } else {
            EXPECT_EQ(cp932::ToUtf8(list[std::size_t(selection)]), c.label);
        }
    }
    Combo(D::IDC_FAX_KIND)->setCurrentIndex(2);
    EXPECT_EQ(m_dlg.ComposeKindText(kKindFax, "03"), "Fax:03");
    EXPECT_EQ(m_dlg.ComposeKindText(kKindFax, ""), ""); // a label alone is not stored
    Combo(D::IDC_FAX_KIND)->setCurrentIndex(Combo(D::IDC_FAX_KIND)->count() - 1);
    EXPECT_EQ(m_dlg.ComposeKindText(kKindFax, "03"), "03");
}

TEST_F(PersonDataDialogTest, TypedPersonsAreAddedNeverWrittenOverAnotherRecord)
{
    Open({"A"});
    // After Add the fields belong to no record: the next person typed is added when another
    // row is chosen, and A is kept.
    Type(D::IDC_NAME, "B");
    Click(D::IDC_ADD);
    EXPECT_EQ(m_dlg.m_current, -1);
    Type(D::IDC_NAME, "C");
    SelectRow(0);
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(Edit(D::IDC_NAME)->text(), QStringLiteral("A"));

    // After New the same: OK adds D, the selected record stays as it was.
    Click(D::IDC_NEW);
    EXPECT_EQ(m_dlg.m_current, -1);
    Type(D::IDC_NAME, "D");
    Click(D::IDC_OK);
    EXPECT_EQ(m_dlg.result(), QDialog::Accepted);
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B", "C", "D"}));
}

TEST_F(PersonDataDialogTest, CommitsFollowTheCurrentRecord)
{
    Open({"A", "B"});
    SelectRow(0);
    Type(D::IDC_NAME, "A2");
    SelectRow(1); // the edit of A is written back
    EXPECT_EQ(Names(), (std::vector<std::string>{"A2", "B"}));

    // Emptying every field of a record and going to another leaves it as it was.
    Type(D::IDC_NAME, "");
    SelectRow(0);
    EXPECT_EQ(Names(), (std::vector<std::string>{"A2", "B"}));

    // A click on empty space keeps the fields but belongs them to no record: choosing a row
    // then adds nothing.
    m_dlg.m_current = 0;
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, Table()->viewport()->height() - 3),
                      QPointF(), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Table()->viewport(), &press);
    EXPECT_EQ(m_dlg.m_current, -1);
    EXPECT_EQ(Edit(D::IDC_NAME)->text(), QStringLiteral("A2"));
    SelectRow(1);
    EXPECT_EQ(Names(), (std::vector<std::string>{"A2", "B"}));
}

TEST_F(PersonDataDialogTest, OkAppendsOnlyATypedPerson)
{
    Open();
    Click(D::IDC_OK);
    EXPECT_EQ(m_dlg.m_list.GetCount(), 0);
    Type(D::IDC_NAME, "A");
    Click(D::IDC_OK);
    EXPECT_EQ(Names(), (std::vector<std::string>{"A"}));
}

TEST_F(PersonDataDialogTest, DeleteMovesAndAsksFirst)
{
    Open({"A", "B", "C"});
    SelectRow(2);
    CMessageBoxScript::Push(IDNO);
    Click(D::IDC_DELETE);
    EXPECT_EQ(m_dlg.m_list.GetCount(), 3);
    CMessageBoxScript::Push(IDYES);
    Click(D::IDC_DELETE);
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(m_dlg.m_current, 1);
    EXPECT_EQ(Edit(D::IDC_NAME)->text(), QStringLiteral("B"));
    EXPECT_EQ(Table()->rowCount(), 2);
    for (int i = 0; i < 2; ++i) {
        CMessageBoxScript::Push(IDYES);
        Click(D::IDC_DELETE);
    }
    EXPECT_EQ(m_dlg.m_list.GetCount(), 0);
    EXPECT_EQ(m_dlg.m_current, -1);
    EXPECT_TRUE(Edit(D::IDC_NAME)->text().isEmpty());
    EXPECT_FALSE(Button(D::IDC_DELETE)->isEnabled());
    EXPECT_EQ(CMessageBoxScript::History().front().id, 42191u);
}

TEST_F(PersonDataDialogTest, MovesUpAndDown)
{
    Open({"A", "B", "C"});
    SelectRow(0);
    EXPECT_FALSE(Button(D::IDC_UP)->isEnabled());
    m_dlg.OnMoveUp(); // first row: nothing
    Click(D::IDC_DOWN);
    EXPECT_EQ(Names(), (std::vector<std::string>{"B", "A", "C"}));
    EXPECT_EQ(m_dlg.m_current, 1);
    Click(D::IDC_DOWN);
    EXPECT_EQ(Names(), (std::vector<std::string>{"B", "C", "A"}));
    EXPECT_FALSE(Button(D::IDC_DOWN)->isEnabled());
    m_dlg.OnMoveDown(); // last row: nothing
    Click(D::IDC_UP);
    EXPECT_EQ(Names(), (std::vector<std::string>{"B", "A", "C"}));
    EXPECT_EQ(Table()->item(1, 0)->text(), QStringLiteral("A"));
}

TEST_F(PersonDataDialogTest, ButtonsFollowTheWorkingRecord)
{
    Open({"A"});
    EXPECT_FALSE(Button(D::IDC_ADD)->isEnabled());
    SetCategory(1);
    Type(D::IDC_COMPANY1, "会社"); // a company field alone does not re-evaluate the buttons
    EXPECT_FALSE(Button(D::IDC_ADD)->isEnabled());
    Type(D::IDC_NAME, "X");
    EXPECT_TRUE(Button(D::IDC_ADD)->isEnabled());
    EXPECT_FALSE(Button(D::IDC_NEW)->isEnabled()); // no current record
    SelectRow(0);
    EXPECT_TRUE(Button(D::IDC_NEW)->isEnabled());
    EXPECT_TRUE(Button(D::IDC_DELETE)->isEnabled());
    EXPECT_TRUE(Button(D::IDC_DEFAULT)->isEnabled());
    EXPECT_FALSE(Button(D::IDC_IMAGE_DELETE)->isVisibleTo(&m_dlg));
}

TEST_F(PersonDataDialogTest, DefaultPersonKeepsItsMarkThroughEdits)
{
    Open({"A", "B"});
    m_dlg.m_list.SetCurrent(1, TRUE);
    SelectRow(0);
    Click(D::IDC_DEFAULT);
    Type(D::IDC_NAME, "A2");
    SelectRow(1);
    EXPECT_EQ(Name(0), "A2");
    EXPECT_EQ(m_dlg.m_list.GetCurrent(), 0);
    EXPECT_TRUE(m_dlg.m_list.IsSelected(0));
    EXPECT_FALSE(m_dlg.m_list.IsCurrent(1));

    D multi;
    multi.m_multiPerson = 1;
    multi.m_list.Add(std::make_unique<CPersonRecord>(Person("A")));
    multi.show();
    multi.SelectRow(0);
    EXPECT_FALSE(multi.Control(D::IDC_DEFAULT)->isEnabled());
}

TEST_F(PersonDataDialogTest, EnterMovesTheFocusAndOnlyTheOkButtonEnds)
{
    Open();
    m_dlg.activateWindow();
    QApplication::setActiveWindow(&m_dlg);
    Edit(D::IDC_NAME)->setFocus();
    Type(D::IDC_NAME, "A");
    auto enter = [](QWidget* w) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(w, &press);
    };
    ASSERT_EQ(QApplication::focusWidget(), Edit(D::IDC_NAME));
    enter(Edit(D::IDC_NAME));
    EXPECT_EQ(QApplication::focusWidget(), Edit(D::IDC_READING));
    EXPECT_TRUE(m_dlg.isVisible());
    EXPECT_EQ(m_dlg.m_list.GetCount(), 0);

    Button(D::IDC_OK)->setFocus();
    enter(Button(D::IDC_OK));
    EXPECT_FALSE(m_dlg.isVisible());
    EXPECT_EQ(m_dlg.result(), QDialog::Accepted);
    EXPECT_EQ(Names(), (std::vector<std::string>{"A"}));
}

TEST_F(PersonDataDialogTest, CancelAsksWhenSomethingChanged)
{
    Open({"A"});
    Click(D::IDC_CANCEL);
    EXPECT_EQ(m_dlg.result(), QDialog::Rejected);
    EXPECT_TRUE(CMessageBoxScript::History().empty());

    m_dlg.show();
    Type(D::IDC_NAME, "B");
    CMessageBoxScript::Push(IDNO);
    Click(D::IDC_CANCEL);
    EXPECT_TRUE(m_dlg.isVisible());
    CMessageBoxScript::Push(IDYES);
    Click(D::IDC_CANCEL);
    EXPECT_FALSE(m_dlg.isVisible());
    EXPECT_EQ(CMessageBoxScript::History().back().id, 42180u);
}

TEST_F(PersonDataDialogTest, LanguageAndCategoryShowTheirControls)
{
    Open();
    EXPECT_FALSE(m_dlg.Control(D::IDC_COMPANY1)->isVisibleTo(&m_dlg));
    EXPECT_EQ(qobject_cast<QLabel*>(m_dlg.Control(D::IDC_POSTAL_LABEL))->text(),
              QStringLiteral("郵便番号"));
    SetCategory(1);
    EXPECT_TRUE(m_dlg.Control(D::IDC_COMPANY1)->isVisibleTo(&m_dlg));
    SetLanguage(1);
    EXPECT_FALSE(m_dlg.Control(D::IDC_POSTAL)->isVisibleTo(&m_dlg));
    EXPECT_FALSE(m_dlg.Control(D::IDC_ADDRESS_SEARCH)->isVisibleTo(&m_dlg));
    EXPECT_EQ(qobject_cast<QLabel*>(m_dlg.Control(D::IDC_COMPANY1_LABEL))->text(),
              QStringLiteral("COMPANY NAME1"));
    EXPECT_EQ(Combo(D::IDC_TEL_KIND)->itemText(5), QStringLiteral("Telephone:"));

    // 45 columns: the English postal codes are not offered.
    ASSERT_EQ(Table()->columnCount(), 45);
    QStringList headers;
    for (int c = 0; c < 45; ++c)
        headers << Table()->horizontalHeaderItem(c)->text();
    EXPECT_EQ(headers.count(QStringLiteral("ZIP")), 0);
    EXPECT_EQ(headers.count(QStringLiteral("郵便番号")), 2);
    EXPECT_EQ(headers.first(), QStringLiteral("名前"));
}

// 𠮷 and 😀 are not in the record file's character set (① and 髙 are): typing them says so at
// once, naming them and what is stored; the record then holds what the message said, or what
// the user changed them to.
TEST_F(PersonDataDialogTest, CharactersTheRecordFileCannotKeepAreToldAsTyped)
{
    Open({"A"});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_dlg));
    const auto& shown = CMessageBoxScript::History();
    QLineEdit* name = Edit(D::IDC_NAME);
    QTest::mouseClick(name, Qt::LeftButton);
    windowinput::Commit(name, QString::fromUtf8("𠮷野家①😀髙"));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, UnkeptText("名前", "「𠮷」「😀」", "?野家①?髙"));
    EXPECT_EQ(shown[0].type & MB_TYPEMASK, UINT(MB_OK));
    EXPECT_EQ(name->text(), QString::fromUtf8("𠮷野家①😀髙")) << "the typed text stays to change";
    // Typing on in the field is not told again.
    QTest::keyClick(name, Qt::Key_X);
    QTest::keyClick(name, Qt::Key_Backspace);
    EXPECT_EQ(shown.size(), 1u);
    QTest::mouseClick(Button(D::IDC_ADD), Qt::LeftButton);
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "?野家①?髙"}));

    // The user changes them instead: 吉 for 𠮷.
    QTest::mouseClick(name, Qt::LeftButton);
    windowinput::Commit(name, QString::fromUtf8("𠮷田"));
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].text, UnkeptText("名前", "「𠮷」", "?田"));
    QTest::keyClick(name, Qt::Key_Home);
    QTest::keyClick(name, Qt::Key_Delete);
    windowinput::Commit(name, QString::fromUtf8("吉"));
    EXPECT_EQ(shown.size(), 2u);
    QTest::mouseClick(Button(D::IDC_ADD), Qt::LeftButton);
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "?野家①?髙", "吉田"}));

    // A field of the company's English view is named by its own label.
    QTest::mouseClick(m_dlg.Control(D::IDC_COMPANY), Qt::LeftButton);
    QTest::mouseClick(m_dlg.Control(D::IDC_ENGLISH), Qt::LeftButton);
    ASSERT_TRUE(Edit(D::IDC_ADDRESS1)->isVisible());
    QTest::mouseClick(Edit(D::IDC_ADDRESS1), Qt::LeftButton);
    windowinput::Commit(Edit(D::IDC_ADDRESS1), QString::fromUtf8("1 Rue 😀"));
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[2].text, UnkeptText("ADDRESS1", "「😀」", "1 Rue ?"));
    EXPECT_EQ(m_dlg.m_work.fields[1][1][6], "1 Rue ?");

    // A record whose bytes have no character is shown without a word, also when edited.
    CPersonRecord odd = Person("B");
    odd.names[0][0] += "\x85\x40";
    m_dlg.m_list.Add(std::make_unique<CPersonRecord>(odd));
    m_dlg.SelectRow(3);
    QTest::mouseClick(name, Qt::LeftButton);
    QTest::keyClick(name, Qt::Key_End);
    QTest::keyClick(name, Qt::Key_Y);
    EXPECT_EQ(shown.size(), 3u);
}

// The record file keeps a field of any length: every field of the editor keeps a long text
// pasted into it (500 characters, 995 bytes and more) through the file, and a field filled to
// the most its edit takes (32767 characters) is kept whole too.
TEST_F(PersonDataDialogTest, EveryFieldKeepsWhatItsEditTakesThroughTheRecordFile)
{
    Open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_dlg));
    const auto paste = [&](QLineEdit* edit, const QString& text) {
        QGuiApplication::clipboard()->setText(text);
        QTest::mouseClick(edit, Qt::LeftButton);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(edit->text(), text);
    };
    // 500 characters of an address, numbered (995 bytes or more).
    const auto longText = [](int k) {
        QString text = QStringLiteral("%1丁目").arg(k);
        while (text.size() < 500)
            text += QStringLiteral("東京都港区芝公園");
        return text.left(500);
    };
    int k = 0, homePage = -1; // the number of the company's English home page
    for (int id : {D::IDC_NAME, D::IDC_READING, D::IDC_NAME_EN, D::IDC_NICKNAME})
        paste(Edit(id), longText(k++));
    for (int cat = 0; cat < 2; ++cat)
        for (int lang = 0; lang < 2; ++lang) {
            QTest::mouseClick(m_dlg.Control(cat ? D::IDC_COMPANY : D::IDC_PERSONAL),
                              Qt::LeftButton);
            QTest::mouseClick(m_dlg.Control(lang ? D::IDC_ENGLISH : D::IDC_JAPANESE),
                              Qt::LeftButton);
            for (int d = lang ? 1 : 0; d < (cat ? 13 : 8); ++d) {
                SCOPED_TRACE(testing::Message() << cat << lang << d);
                ASSERT_TRUE(Edit(kDisplayEdits[d])->isVisible());
                EXPECT_EQ(Edit(kDisplayEdits[d])->maxLength(), 32767);
                if (cat == 1 && lang == 1 && d == 7)
                    homePage = k;
                paste(Edit(kDisplayEdits[d]), longText(k++));
            }
        }
    // The most an edit takes.
    const QString most(32767, QChar(0x8868)); // 表, two bytes
    QTest::mouseClick(m_dlg.Control(D::IDC_PERSONAL), Qt::LeftButton);
    QTest::mouseClick(m_dlg.Control(D::IDC_JAPANESE), Qt::LeftButton);
    paste(Edit(D::IDC_ADDRESS2), most);
    EXPECT_TRUE(CMessageBoxScript::History().empty());
    QTest::mouseClick(Button(D::IDC_ADD), Qt::LeftButton);
    ASSERT_EQ(m_dlg.m_list.GetCount(), 1);

    const QString file = m_folders.Path(QStringLiteral("QUORVI.PFD"));
    ASSERT_TRUE(m_dlg.m_list.Save(Boxes(), file));
    CPersonDataList read;
    ASSERT_TRUE(read.Load(Boxes(), file));
    ASSERT_EQ(read.GetCount(), 1);
    const CPersonRecord& r = *read.GetRecord(0);
    EXPECT_TRUE(r.SameStrings(*m_dlg.m_list.GetRecord(0)));
    EXPECT_EQ(r.names[0][0], cp932::FromQString(longText(0)));
    EXPECT_EQ(r.names[0][0].size(), 999u);
    EXPECT_EQ(r.fields[0][0][1], cp932::FromQString(longText(5))) << "personal address 1";
    EXPECT_EQ(r.fields[0][0][2], cp932::FromQString(most)) << "personal address 2";
    EXPECT_EQ(r.fields[1][1][12],
              GetKindLabels(kKindHomePage, 1)[0] + cp932::FromQString(longText(homePage)))
        << "the company's English home page";
}

// A photo chooser that answers a fixed file.
class PhotoDialog : public CPersonDataDialog {
public:
    QString answer;
    QString startedIn;

protected:
    QString ChooseImageFile(const QString& folder) override
    {
        startedIn = folder;
        return answer;
    }
};

TEST(PersonDataDialogPhoto, LoadsPreviewAndStoresThePath)
{
    ScopedTestFolders folders;
    const QString png = folders.Path(QStringLiteral("face.png"));
    QImage face(30, 40, QImage::Format_RGB32);
    face.fill(Qt::red);
    ASSERT_TRUE(face.save(png));
    const QString bad = folders.Path(QStringLiteral("bad.png"));
    {
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
    }

    PhotoDialog dlg;
    dlg.show();
    EXPECT_EQ(dlg.LoadPreviewImage(QString()), 0);
    EXPECT_EQ(dlg.LoadPreviewImage(folders.Path(QStringLiteral("none.png"))), -1);
    EXPECT_EQ(dlg.LoadPreviewImage(png), 1);
    EXPECT_EQ(dlg.PreviewImage().size(), QSize(30, 40));
    EXPECT_EQ(dlg.LoadPreviewImage(bad), -2);
    EXPECT_EQ(dlg.PreviewImage().size(), QSize(30, 40)); // left as it was

    dlg.answer = png;
    dlg.OnChooseImage();
    EXPECT_EQ(cp932::ToQString(dlg.m_work.extra[0]), png);
    EXPECT_EQ(cp932::ToQString(CProfile::GetProfileString(QStringLiteral("Inport"),
                                                          QStringLiteral("ImageFileDirectory"))),
              QFileInfo(png).absolutePath());
    EXPECT_TRUE(dlg.Control(D::IDC_IMAGE_DELETE)->isVisibleTo(&dlg));

    // A path the record file cannot keep would lead nowhere: refused, naming what it cannot
    // keep.
    const QString odd = folders.Path(QString::fromUtf8("顔😀.png"));
    ASSERT_TRUE(QFile::copy(png, odd));
    CMessageBoxScript::Clear();
    dlg.answer = odd;
    dlg.OnChooseImage();
    EXPECT_EQ(cp932::ToQString(dlg.m_work.extra[0]), png);
    ASSERT_EQ(CMessageBoxScript::History().size(), 1u);
    EXPECT_EQ(CMessageBoxScript::History()[0].text,
              QStringLiteral("イメージファイルの場所（フォルダ名またはファイル名）に、シフトJISにな"
                             "い文字があるため登録できません。\n%1\n「😀」\n別の場所のファイルを"
                             "選ぶか、名前を変えてください。")
                  .arg(odd));

    dlg.answer = bad; // a file that cannot be read leaves the path
    dlg.OnChooseImage();
    EXPECT_EQ(cp932::ToQString(dlg.m_work.extra[0]), png);
    EXPECT_EQ(dlg.startedIn, QFileInfo(png).absolutePath());

    qobject_cast<QPushButton*>(dlg.Control(D::IDC_IMAGE_DELETE))->click();
    EXPECT_TRUE(dlg.m_work.extra[0].empty());
    EXPECT_TRUE(dlg.PreviewImage().isNull());
    EXPECT_FALSE(dlg.Control(D::IDC_IMAGE_DELETE)->isVisibleTo(&dlg));

    // Choosing a record shows its photo; one that cannot be read shows none.
    PhotoDialog list;
    for (const QString& path : {png, bad}) {
        CPersonRecord r = Person("A");
        r.extra[0] = cp932::FromQString(path);
        list.m_list.Add(std::make_unique<CPersonRecord>(r));
    }
    list.show();
    list.SelectRow(0);
    EXPECT_EQ(list.PreviewImage().size(), QSize(30, 40));
    list.SelectRow(1);
    EXPECT_TRUE(list.PreviewImage().isNull());
    EXPECT_TRUE(list.Control(D::IDC_IMAGE_DELETE)->isVisibleTo(&list));
}

// A record keeps its photo by the file's name alone, in Shift-JIS: a photo whose folder or file
// name holds characters Shift-JIS lacks could never be found again, and is refused with a word
// that names them; the folder is still where the chooser starts next time.
TEST(PersonDataDialogPhoto, APhotoWhoseNameTheRecordCannotKeepIsRefusedWithAWord)
{
    ScopedTestFolders folders;
    QImage face(30, 40, QImage::Format_RGB32);
    face.fill(Qt::red);
    const QString kept = folders.Path(QStringLiteral("写真/face.png"));
    const QString emoji = folders.Path(QStringLiteral("写真 😀/face.png"));
    const QString hangul = folders.Path(QStringLiteral("사진/𠮷.png"));
    for (const QString& path : {kept, emoji, hangul}) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        ASSERT_TRUE(face.save(path));
    }
    PhotoDialog dlg;
    dlg.show();
    dlg.answer = kept;
    UserClick(dlg.Control(D::IDC_PREVIEW));
    ASSERT_EQ(cp932::ToQString(dlg.m_work.extra[0]), kept);
    EXPECT_TRUE(CMessageBoxScript::History().empty());

    struct Case {
        QString path;
        QString lost;
    };
    for (const Case& c : {Case{emoji, QStringLiteral("「😀」")},
                          Case{hangul, QStringLiteral("「사」「진」「𠮷」")}}) {
        SCOPED_TRACE(c.path.toStdString());
        CMessageBoxScript::Clear();
        dlg.answer = c.path;
        UserClick(dlg.Control(D::IDC_PREVIEW));
        EXPECT_EQ(cp932::ToQString(dlg.m_work.extra[0]), kept) << "the photo stays as it was";
        ASSERT_EQ(CMessageBoxScript::History().size(), 1u);
        const QString said = CMessageBoxScript::History()[0].text;
        EXPECT_TRUE(said.contains(c.path)) << said.toStdString();
        EXPECT_TRUE(said.contains(c.lost)) << said.toStdString();
        dlg.answer.clear();
        UserClick(dlg.Control(D::IDC_PREVIEW));
        EXPECT_EQ(dlg.startedIn, QFileInfo(c.path).absolutePath());
    }
}

class PersonDataDialogAddress : public PersonDataDialogTest {
protected:
    void SetUp() override
    {
        ASSERT_EQ(m_dict.Open(QStringLiteral(QUORVI_TEST_DATA "/postal")), 1);
        m_dlg.m_pPostalDict = &m_dict;
    }
    CPostalDictionary m_dict;
};

TEST_F(PersonDataDialogAddress, AddressSearchFillsTheFields)
{
    Open();
    const struct {
        int category;
        const char* postal;
        const char* address;
        const char* postalAfter;
        const char* addressAfter;
        const char* companyAfter;
    } cases[] = {
        {0, "1000005", "", "100-0005", "東京都千代田区丸の内", ""},
        {0, "100-0005", "東京都千代田区丸の内２－７－２", "100-0005",
         "東京都千代田区丸の内２－７－２", ""}, // already holds the result: kept
        {0, "", "東京都千代田区丸の内", "", "東京都千代田区丸の内", ""},
        {0, "1", "千代田区霞が関", "100-0013", "東京都千代田区霞が関", ""},
        {0, "260-0822", "", "260-0822", "", ""}, // two towns: nothing
        {0, "100-8798", "", "100-8798", "東京都千代田区霞が関１丁目３－２", ""},
        {1, "100-8798", "", "100-8798", "東京都千代田区霞が関１丁目３－２", "ポスト商事株式会社"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.postal);
        SetCategory(c.category);
        Type(D::IDC_COMPANY1, "");
        Type(D::IDC_POSTAL, c.postal);
        Type(D::IDC_ADDRESS1, c.address);
        Click(D::IDC_ADDRESS_SEARCH);
        EXPECT_EQ(Edit(D::IDC_POSTAL)->text(), QString::fromUtf8(c.postalAfter));
        EXPECT_EQ(Edit(D::IDC_ADDRESS1)->text(), QString::fromUtf8(c.addressAfter));
        EXPECT_EQ(Edit(D::IDC_ADDRESS1)->cursorPosition(), Edit(D::IDC_ADDRESS1)->text().size());
        if (c.category) {
            EXPECT_EQ(Edit(D::IDC_COMPANY1)->text(), QString::fromUtf8(c.companyAfter));
        }
    }
    // The completed values are in the working record.
    EXPECT_EQ(cp932::ToUtf8(m_dlg.m_work.fields[1][0][0]), "ポスト商事株式会社");
    EXPECT_EQ(m_dlg.m_work.fields[1][0][5], "100-8798");
}

// The dialog as the user sees it: nothing cut off. The pictures are kept for a look when asked
// for (person_data_dialog_0.png and _1.png, tests/TestPictures.h).
TEST_F(PersonDataDialogTest, EveryTextFitsItsControl)
{
    m_dlg.m_list.Add(std::make_unique<CPersonRecord>(Person("山田太郎")));
    Open({"佐藤花子"});
    SelectRow(0);
    // Company in Japanese, then personal in English (the longest kind labels).
    for (int lang = 0; lang < 2; ++lang) {
        SetCategory(1 - lang);
        SetLanguage(lang);
        QApplication::processEvents();
        const QImage shot = m_dlg.grab().toImage();
        KeepPictureToLookAt(shot, QStringLiteral("person_data_dialog_%1.png").arg(lang));
        EXPECT_GE(shot.width(), 700);
        for (QWidget* w : m_dlg.findChildren<QWidget*>()) {
            if (!w->isVisible() || w == m_dlg.Control(D::IDC_PREVIEW))
                continue;
            if (auto* combo = qobject_cast<QComboBox*>(w)) {
                // Every entry of a kind list fits.
                for (int i = 0; i < combo->count(); ++i)
                    EXPECT_GT(combo->width(),
                              combo->fontMetrics().horizontalAdvance(combo->itemText(i)) + 20)
                        << combo->itemText(i).toStdString();
            } else if (qobject_cast<QLabel*>(w) || qobject_cast<QPushButton*>(w) ||
                       qobject_cast<QRadioButton*>(w)) {
                EXPECT_GE(w->width(), w->minimumSizeHint().width())
                    << w->objectName().toStdString();
            }
        }
    }
}

} // namespace

// The names, and in the Japanese view the addresses and the company block, switch the input
// method to full-width hiragana while they have the focus; leaving them gives the state back.
TEST(PersonDataDialogIme, JapaneseFieldsSwitchTheInputMethodWhileFocused)
{
    ScopedTestFolders folders;
    FakeIme ime;
    CImeHelper::SetBackend(&ime);
    {
        D dlg;
        QWidget* name = dlg.Control(D::IDC_NAME);
        QWidget* address = dlg.Control(D::IDC_ADDRESS1);
        QWidget* tel = dlg.Control(D::IDC_TEL);
        const FakeIme::State user{0, IME_CMODE_ROMAN, 0}; // closed, Latin
        for (QWidget* w : {static_cast<QWidget*>(&dlg), name, address, tel})
            ime.contexts[w] = user;
        const DWORD hiragana = IME_CMODE_ROMAN | IME_CMODE_NATIVE | IME_CMODE_FULLSHAPE;
        dlg.show();
        dlg.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));

        // The name field has the focus when the dialog opens.
        QTest::mouseClick(name, Qt::LeftButton);
        ASSERT_TRUE(name->hasFocus());
        EXPECT_EQ(ime.contexts[name].open, 1);
        EXPECT_EQ(ime.contexts[name].conversion, hiragana);
        // The user's state goes back through the dialog when the field is left.
        ime.contexts[&dlg] = FakeIme::State{1, 0, 0};
        QTest::mouseClick(tel, Qt::LeftButton);
        ASSERT_TRUE(tel->hasFocus());
        EXPECT_EQ(ime.contexts[&dlg].open, user.open);
        EXPECT_EQ(ime.contexts[&dlg].conversion, user.conversion);
        EXPECT_EQ(ime.contexts[tel].conversion, user.conversion); // a Latin field

        QTest::mouseClick(address, Qt::LeftButton);
        EXPECT_EQ(ime.contexts[address].conversion, hiragana);
        QTest::mouseClick(tel, Qt::LeftButton);

        // In the English view the address takes Latin input as typed.
        ime.contexts[address] = user;
        qobject_cast<QRadioButton*>(dlg.Control(D::IDC_ENGLISH))->click();
        QTest::mouseClick(address, Qt::LeftButton);
        ASSERT_TRUE(address->hasFocus());
        EXPECT_EQ(ime.contexts[address].open, user.open);
        EXPECT_EQ(ime.contexts[address].conversion, user.conversion);
    }
    CImeHelper::SetBackend(nullptr);
    EXPECT_EQ(ime.outstanding, 0);
}
