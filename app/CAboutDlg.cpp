/*
 * Builds the version box in the constructor and leaves one line of it, the paper name, for the
 * caller to fill in later. The getters read their text straight from the labels, so the labels are
 * the only store and no copy can go stale.
 */
#include "CAboutDlg.h"

#include "platform/DialogHelp.h"
#include "res/ShellPictures.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent)
{
    AttachDialogHelp(this, nullptr, IDD);
    setWindowTitle(QStringLiteral("カルセトニア３のバージョン情報"));
    auto* icon = new QLabel(this);
    icon->setPixmap(ProgramIcon().pixmap(48, 48));
    m_version = new QLabel(QStringLiteral("カルセトニア Ver.3.07"), this);
    m_paper = new QLabel(this);
    m_paper->setObjectName(QStringLiteral("1473"));
    auto* close = new QPushButton(QStringLiteral("閉じる"), this);
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    auto* texts = new QVBoxLayout;
    texts->addWidget(m_version);
    texts->addWidget(m_paper);
    auto* top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addLayout(texts, 1);
    top->addWidget(close, 0, Qt::AlignTop);
    // Constructed with the dialog, this becomes the dialog's own layout; the nested layouts are
    // owned by it once they are added.
    auto* all = new QVBoxLayout(this);
    all->addLayout(top);
}

CAboutDlg::~CAboutDlg() = default;

void CAboutDlg::SetPaperLine(const QString& text)
{
    m_paper->setText(text);
}

QString CAboutDlg::PaperLine() const
{
    return m_paper->text();
}

QString CAboutDlg::VersionText() const
{
    return m_version->text();
}
