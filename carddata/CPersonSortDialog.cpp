/*
 * Builds the sort dialog in code, with one row per key (a field list and an ascending/descending
 * pair), and turns the choices into m_keys. Changing a field list runs UpdateOk, which enables OK
 * while at least one key is chosen. OnOk copies the widgets into m_keys and closes the dialog only
 * if a key is set. Control maps the numeric control ids to the widgets, with null for an unknown
 * id.
 */
#include "CPersonSortDialog.h"

#include "CardRecordTransfer.h"
#include "platform/Cp932.h"
#include "platform/DialogHelp.h"
#include "platform/MessageBox.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

CPersonSortDialog::CPersonSortDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("ソート"));
    auto* top = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    const char* titles[3] = {"第1キー", "第2キー", "第3キー"};
    for (int k = 0; k < 3; ++k) {
        grid->addWidget(new QLabel(QString::fromUtf8(titles[k]), this), k, 0);
        m_key[k] = new QComboBox(this);
        m_key[k]->addItem(QStringLiteral("(条件なし)"));
        // Entry 0 means no condition, so field position p sits at list index p + 1: index 1 is
        // position 0.
        for (int p = 0; p < kCardFieldCount; ++p)
            m_key[k]->addItem(cp932::ToQString(FieldPositionLabel(p)));
        m_key[k]->setMaxVisibleItems(20);
        m_key[k]->setCurrentIndex(k == 0 ? 1 : 0);
        grid->addWidget(m_key[k], k, 1);
        // Each row needs its own group: the radio buttons share one parent and would otherwise
        // exclude each other across rows.
        auto* group = new QButtonGroup(this);
        m_up[k] = new QRadioButton(QStringLiteral("昇順"), this);
        m_down[k] = new QRadioButton(QStringLiteral("降順"), this);
        group->addButton(m_up[k]);
        group->addButton(m_down[k]);
        m_up[k]->setChecked(true);
        grid->addWidget(m_up[k], k, 2);
        grid->addWidget(m_down[k], k, 3);
        // Connected after the list is filled and preset, because UpdateOk uses m_okButton, which
        // is still null here.
        connect(m_key[k], &QComboBox::currentIndexChanged, this, [this] { UpdateOk(); });
    }
    grid->setColumnStretch(1, 1);
    top->addLayout(grid);
    m_case = new QCheckBox(QStringLiteral("大／小文字を区別する"), this);
    m_case->setChecked(true);
    top->addWidget(m_case);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    m_okButton = new QPushButton(QStringLiteral("OK"), this);
    m_okButton->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("キャンセル"), this);
    auto* help = new QPushButton(QStringLiteral("ヘルプ"), this);
    bottom->addWidget(m_okButton);
    bottom->addWidget(cancel);
    bottom->addWidget(help);
    top->addLayout(bottom);
    connect(m_okButton, &QPushButton::clicked, this, &CPersonSortDialog::OnOk);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    AttachDialogHelp(this, help, IDD);
    resize(440, sizeHint().height());
}

CPersonSortDialog::~CPersonSortDialog() = default;

QWidget* CPersonSortDialog::Control(int id) const
{
    switch (id) {
    case IDC_KEY1: return m_key[0];
    case IDC_KEY2: return m_key[1];
    case IDC_KEY3: return m_key[2];
    case IDC_UP1: return m_up[0];
    case IDC_DOWN1: return m_down[0];
    case IDC_UP2: return m_up[1];
    case IDC_DOWN2: return m_down[1];
    case IDC_UP3: return m_up[2];
    case IDC_DOWN3: return m_down[2];
    case IDC_CASE: return m_case;
    case IDC_OK: return m_okButton;
    default: return nullptr;
    }
}

void CPersonSortDialog::UpdateOk()
{
    bool any = false;
    for (auto* combo : m_key)
        any = any || combo->currentIndex() > 0;
    m_okButton->setEnabled(any);
}

void CPersonSortDialog::OnOk()
{
    bool any = false;
    for (int k = 0; k < 3; ++k) {
        // An index of -1 (nothing selected) is stored as 0, no condition.
        m_keys.key[k] = std::max(0, m_key[k]->currentIndex());
        m_keys.descending[k] = m_down[k]->isChecked() ? 1 : 0;
        any = any || m_keys.key[k] > 0;
    }
    m_keys.caseSensitive = m_case->isChecked();
    // OnOk is public and can run without the button, so the check is repeated here. By now m_keys
    // already holds the refused choices.
    if (!any) {
        AfxMessageBox("ソート条件を指定してください。", MB_OK);
        return;
    }
    accept();
}
