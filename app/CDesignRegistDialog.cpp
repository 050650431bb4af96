/*
 * Saves the label being edited as a named design file, and deletes or renames such files. The
 * constructor wires the buttons to OnRegister, OnDelete and OnRename. Registering and renaming
 * take the new name from the edit field and pass it through AcceptName; the design to delete or to
 * rename comes from the current list row. m_names and the list widget hold the same names in the
 * same order, so a row number serves both and a change to one must be made to the other.
 * Registering closes the dialog once the name is accepted and any overwrite is confirmed; the
 * other two actions leave it open.
 */
#include "CDesignRegistDialog.h"

#include "CQuorvi3Doc.h"

#include "platform/CWriteTarget.h"
#include "platform/Cp932.h"
#include "platform/DialogHelp.h"
#include "platform/MessageBox.h"
#include "res/StringTable.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {

void Say(const QString& text)
{
    AfxMessageBox(cp932::FromQString(text), MB_OK | MB_ICONEXCLAMATION);
}

} // namespace

CDesignRegistDialog::CDesignRegistDialog(CQuorvi3Doc* doc, int landscape, const QStringList& names,
                                         QWidget* parent)
    : QDialog(parent), m_pDoc(doc), m_bLandscape(landscape), m_names(names)
{
    AttachDialogHelp(this, nullptr, IDD);
    setWindowTitle(QStringLiteral("デザイン登録"));
    setObjectName(QStringLiteral("designRegist"));
    resize(320, 260);
    auto* label = new QLabel(QStringLiteral("デザイン名(&N)"), this);
    label->setGeometry(10, 10, 200, 20);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("name"));
    m_edit->setGeometry(10, 32, 200, 24);
    label->setBuddy(m_edit);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("names"));
    m_list->setGeometry(10, 62, 200, 186);
    m_list->addItems(m_names);
    auto* reg = new QPushButton(QStringLiteral("登録(&R)"), this);
    reg->setObjectName(QStringLiteral("register"));
    reg->setGeometry(220, 32, 90, 26);
    // QDialog makes its push buttons auto-default, so Enter in the edit field would click one of
    // them. With this off on all four, Enter starts no action.
    reg->setAutoDefault(false);
    m_delete = new QPushButton(QStringLiteral("削除(&D)"), this);
    m_delete->setObjectName(QStringLiteral("delete"));
    m_delete->setGeometry(220, 64, 90, 26);
    m_delete->setAutoDefault(false);
    m_rename = new QPushButton(QStringLiteral("名前の変更(&N)"), this);
    m_rename->setObjectName(QStringLiteral("rename"));
    m_rename->setGeometry(220, 96, 90, 26);
    m_rename->setAutoDefault(false);
    auto* cancel = new QPushButton(QStringLiteral("キャンセル(&C)"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setGeometry(220, 222, 90, 26);
    cancel->setAutoDefault(false);
    connect(reg, &QPushButton::clicked, this, &CDesignRegistDialog::OnRegister);
    connect(m_delete, &QPushButton::clicked, this, &CDesignRegistDialog::OnDelete);
    connect(m_rename, &QPushButton::clicked, this, &CDesignRegistDialog::OnRename);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Choosing a row copies its name into the edit field. Row -1 means no current item, where
    // item(row) would be null, so the field then keeps its text.
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            m_edit->setText(m_list->item(row)->text());
        UpdateButtons();
    });
    // The dialog opens with no design chosen. The row signal comes only on a change, so the button
    // states are set directly as well.
    m_list->setCurrentRow(-1);
    UpdateButtons();
}

// The results other than kNameOk double as string table ids, which AcceptName relies on. The empty
// test has to come first because front() needs at least one character.
int CDesignRegistDialog::CheckName(const QString& name)
{
    if (name.isEmpty())
        return kNameEmpty;
    const std::string bytes = cp932::FromQString(name);
    // The limit counts CP932 bytes, not characters: 50 kanji of two bytes each make 100 and pass,
    // 51 make 102 and are refused.
    if (bytes.size() > 100)
        return kNameTooLong;
    if (name.front() == QLatin1Char(' '))
        return kNameInvalid;
    static const QString bad = QStringLiteral("\\/:*?\"<>|");
    // Control characters below 0x20, such as a tab or a line break, are refused along with the
    // listed ones.
    for (QChar c : name)
        if (bad.contains(c) || c.unicode() < 0x20)
            return kNameInvalid;
    // "." and ".." name no file of their own.
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return kNameInvalid;
    return kNameOk;
}

void CDesignRegistDialog::SetName(const QString& name)
{
    m_edit->setText(name);
}

QString CDesignRegistDialog::GetName() const
{
    return m_edit->text();
}

int CDesignRegistDialog::GetSelection() const
{
    return m_list->currentRow();
}

void CDesignRegistDialog::SelectEntry(int index)
{
    m_list->setCurrentRow(index);
}

// Returns the first match or -1. Callers ignore case to find a clash between names, and respect it
// to find the exact entry to change.
int CDesignRegistDialog::IndexOf(const QString& name, Qt::CaseSensitivity cs) const
{
    for (int i = 0; i < m_names.size(); ++i)
        if (m_names[i].compare(name, cs) == 0)
            return i;
    return -1;
}

void CDesignRegistDialog::UpdateButtons()
{
    const bool chosen = m_list->currentRow() >= 0;
    m_delete->setEnabled(chosen);
    m_rename->setEnabled(chosen);
}

bool CDesignRegistDialog::AcceptName(const QString& name)
{
    const int check = CheckName(name);
    if (check == kNameOk)
        return true;
    // An invalid name gets a text that lists the forbidden characters; the other two results are
    // looked up in the string table by their own value.
    if (check == kNameInvalid)
        Say(QStringLiteral("デザイン名が正しくありません。\n先頭のｽﾍﾟｰｽは除いてください。また、"
                           "次の「」内の文字は使わないでください。\n「\\/:*?\"<>|」"));
    else
        Say(ResString(UINT(check)));
    // The refused text is selected so that typing replaces it; an empty field has nothing to
    // select.
    if (check != kNameEmpty)
        m_edit->selectAll();
    m_edit->setFocus();
    return false;
}

void CDesignRegistDialog::OnRegister()
{
    QString name = GetName();
    if (!AcceptName(name))
        return;
    const int listed = IndexOf(name, Qt::CaseInsensitive);
    // Names that differ only in case are one design: it is written over under its listed name.
    if (listed >= 0)
        name = m_names[listed];
    if (listed >= 0 &&
        AfxMessageBox(cp932::FromQString(ResString(42173)), MB_YESNO | MB_ICONQUESTION) != IDYES) {
        m_edit->selectAll();
        m_edit->setFocus();
        return;
    }
    QString why;
    // Without a document nothing is written and why stays empty, so the failure message below is
    // the bare sentence with no path or cause.
    if (m_pDoc && CQuorvi3Doc::WriteDesignFile(name, m_pDoc, &why)) {
        // A listed design was already switched to its listed spelling, so the exact search finds
        // it and no second entry is added. Only a new name is appended.
        int at = IndexOf(name, Qt::CaseSensitive);
        if (at < 0) {
            m_names << name;
            m_list->addItem(name);
            at = m_names.size() - 1;
        }
        m_list->setCurrentRow(at);
        UpdateButtons();
        accept();
        return;
    }
    // As every save says it: the sentence, the file and the cause.
    QString text = ResString(42169);
    if (!why.isEmpty())
        text += QLatin1Char('\n') + CQuorvi3Doc::GetDesignFilePath(name, m_bLandscape) +
            QLatin1Char('\n') + why;
    ShowMessageBox(text, MB_OK | MB_ICONEXCLAMATION, 42169);
    UpdateButtons();
    // A failed registration closes the dialog as well; the caller learns it from the result.
    reject();
}

// Works on the chosen row, whatever the edit field says.
void CDesignRegistDialog::OnDelete()
{
    const int row = m_list->currentRow();
    if (row < 0)
        return;
    const QString name = m_list->item(row)->text();
    const QString ask = QStringLiteral("デザイン\"%1\"を削除します。削除すると復活できません。\n"
                                       "削除してよろしいですか？")
                            .arg(name);
    if (AfxMessageBox(cp932::FromQString(ask), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    if (!QFile::remove(CQuorvi3Doc::GetDesignFilePath(name, m_bLandscape))) {
        Say(ResString(42182));
        return;
    }
    const int at = IndexOf(name, Qt::CaseSensitive);
    if (at >= 0) {
        m_names.removeAt(at);
        // takeItem hands the item over to the caller, so it must be deleted here.
        delete m_list->takeItem(at);
    }
    // The selection stays at the same position or moves to the new last row: deleting row 2 of
    // three leaves two names, and min(2, 1) gives 1. Deleting the only name gives -1.
    const int next = std::min(row, int(m_names.size()) - 1);
    m_list->setCurrentRow(next);
    // The row handler ignores -1, so the field is emptied here when no design is left.
    m_edit->setText(next >= 0 ? m_list->item(next)->text() : QString());
    UpdateButtons();
}

void CDesignRegistDialog::OnRename()
{
    const int row = m_list->currentRow();
    if (row < 0)
        return;
    const QString name = GetName();
    // The new name passes the same checks as a registered one: an empty name or one with a
    // folder separator would move the design out of its folder.
    if (!AcceptName(name))
        return;
    // The design's own name counts too, so a change of case alone, "Label" to "label", is refused
    // as already listed.
    if (IndexOf(name, Qt::CaseInsensitive) >= 0) {
        Say(ResString(42184));
        m_edit->setFocus();
        return;
    }
    const QString old = m_list->item(row)->text();
    const QString from = CQuorvi3Doc::GetDesignFilePath(old, m_bLandscape);
    const QString to = CQuorvi3Doc::GetDesignFilePath(name, m_bLandscape);
    // Only a name where nothing is at all: a file of that name that the list does not show, a
    // link (leading anywhere or nowhere), a named pipe or a folder is neither replaced nor
    // followed, and the design keeps its old name.
    if (CWriteTarget::Rename(from, to) != 0) {
        Say(ResString(42183));
        return;
    }
    // The new name goes in before the old one comes out, which keeps its position. Renaming B to X
    // in A, B, C gives A, X, B, C and then A, X, C.
    m_names.insert(row, name);
    {
        const QSignalBlocker block(m_list);
        m_list->insertItem(row, name);
        m_list->setCurrentRow(row);
    }
    // The insertion pushed the old name down by one, so it is searched for again instead of using
    // row.
    const int at = IndexOf(old, Qt::CaseSensitive);
    if (at >= 0) {
        m_names.removeAt(at);
        // Blocked so that the moving selection does not write a list name into the edit field
        // while the entries are being exchanged.
        const QSignalBlocker block(m_list);
        delete m_list->takeItem(at);
        m_list->setCurrentRow(row < m_names.size() ? row : m_names.size() - 1);
    }
    UpdateButtons();
}
