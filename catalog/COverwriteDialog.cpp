/*
 * Builds the question once, but fills in its text and preselects a radio only when the window is
 * about to appear, so the caller can set the members after construction and show the same object
 * repeatedly. Both buttons end in Close, which stores the answer and then accepts. The dialog
 * result is therefore the same for either radio, and the decision is in m_nAnswer.
 */
#include "COverwriteDialog.h"
#include "platform/DialogHelp.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

COverwriteDialog::COverwriteDialog(QWidget* parent) : QDialog(parent)
{
    AttachDialogHelp(this, nullptr, IDD);
    setWindowTitle(QStringLiteral("上書き方法"));
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("1996"));
    m_choice = new QButtonGroup(this);
    auto* overwrite = new QRadioButton(QStringLiteral("上書きする"), this);
    overwrite->setObjectName(QStringLiteral("1892"));
    auto* leave = new QRadioButton(QStringLiteral("キャンセルする"), this);
    leave->setObjectName(QStringLiteral("1896"));
    m_choice->addButton(overwrite, 0);
    m_choice->addButton(leave, 1);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true);
    auto* all = new QPushButton(QStringLiteral("以降すべて(&A)"), this);
    all->setObjectName(QStringLiteral("all"));
    auto* radios = new QVBoxLayout;
    radios->addWidget(overwrite);
    radios->addWidget(leave);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(all);
    buttons->addStretch();
    auto* row = new QHBoxLayout;
    row->addLayout(radios, 1);
    row->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addLayout(row);
    connect(ok, &QPushButton::clicked, this, [this] { Close(false); });
    connect(all, &QPushButton::clicked, this, [this] { Close(true); });
}

COverwriteDialog::~COverwriteDialog() = default;

void COverwriteDialog::setVisible(bool visible)
{
    // The text before the window is placed: it is centred at the size it shows with.
    if (visible && !isVisible()) {
        // Both values go in with one arg call, so a file name that itself contains "%2" is not
        // substituted again.
        m_text->setText(
            QStringLiteral("デザイン「%1」は%2先に既にあります。\n上書き方法を選択してください。")
                .arg(m_strFileName, m_strLabel));
        // The previous answer is the preselection, so a repeated question opens on the last
        // choice; values other than 1 select overwriting.
        m_choice->button(m_nAnswer == 1 ? 1 : 0)->setChecked(true);
        adjustSize();
    }
    QDialog::setVisible(visible);
}

void COverwriteDialog::Close(bool all)
{
    m_nAnswer = m_choice->checkedId() == 1 ? 1 : 0;
    m_bForAll = all ? 1 : 0;
    accept();
}
