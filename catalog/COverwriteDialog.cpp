#include "COverwriteDialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

COverwriteDialog::COverwriteDialog(QWidget* parent) : QDialog(parent)
{
    m_text = new QLabel(this);
    m_forAll = new QCheckBox(QStringLiteral("以降のファイルにも同じ処理をする"), this);
    auto* yes = new QPushButton(QStringLiteral("上書き"), this);
    auto* no = new QPushButton(QStringLiteral("スキップ"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(yes);
    buttons->addWidget(no);
    auto* all = new QVBoxLayout(this);
    all->addWidget(m_text);
    all->addWidget(m_forAll);
    all->addLayout(buttons);
    connect(yes, &QPushButton::clicked, this, &COverwriteDialog::Overwrite);
    connect(no, &QPushButton::clicked, this, &COverwriteDialog::Skip);
}

COverwriteDialog::~COverwriteDialog() = default;

void COverwriteDialog::showEvent(QShowEvent* event)
{
    setWindowTitle(QStringLiteral("デザインの%1").arg(m_strLabel));
    m_text->setText(
        QStringLiteral("デザイン %1 はすでにあります。\n上書きしますか？").arg(m_strFileName));
    m_forAll->setChecked(m_bForAll != 0);
    QDialog::showEvent(event);
}

void COverwriteDialog::Overwrite()
{
    m_nAnswer = 0;
    m_bForAll = m_forAll->isChecked() ? 1 : 0;
    accept();
}

void COverwriteDialog::Skip()
{
    m_nAnswer = 1;
    m_bForAll = m_forAll->isChecked() ? 1 : 0;
    accept();
}
