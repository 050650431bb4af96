#include "CPaperInfoDialog.h"

#include "model/CPaperInfo.h"
#include "platform/Cp932.h"
#include "platform/DecimalText.h"
#include "platform/DialogHelp.h"

#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>

namespace {

std::string Sj(const char* utf8)
{
    return cp932::FromUtf8(utf8);
}

const char* SizeName(int code)
{
    static const char* const names[] = {"A3",   "A4",       "A5", "B4",  "B5",
                                        "葉書", "往復葉書", "A2", "ﾚﾀｰ", "ﾘｰｶﾞﾙ"};
    return code >= 1 && code <= 10 ? names[code - 1] : "ﾌﾘｰ";
}

const char* UnitText(int unit)
{
    return unit == 1 ? "inch" : unit == 2 ? " ×0.1mm" : "mm";
}

std::string Dimensions(double w, double h, int unit)
{
    return FormatFixedC(w, 1) + Sj("×") + FormatFixedC(h, 1) + Sj(UnitText(unit));
}

} // namespace

std::string CPaperInfoDialog::FormatSize(const CPaperInfo& paper)
{
    return Sj(SizeName(paper.m_nSizeCode)) + "(" +
        Dimensions(paper.m_dWidth, paper.m_dHeight, paper.m_nUnit) + ")";
}

std::string CPaperInfoDialog::FormatLabels(const CPaperInfo& paper)
{
    std::string out;
    int number = 0;
    auto line = [&](double w, double h) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%d : ", ++number);
        out += Sj("ﾗﾍﾞﾙ") + buf + Dimensions(w, h, paper.m_nUnit) + "\r\n";
    };
    if (paper.m_nLayoutKind == kPaperLayoutFixed)
        for (const CPaperFixedBlock& b : paper.m_Front.m_Blocks)
            line(b.m_dWidth, b.m_dHeight);
    else if (paper.m_nLayoutKind == kPaperLayoutFree)
        for (const CPaperFreeLabel& l : paper.m_Front.m_Labels)
            line(l.m_dWidth, l.m_dHeight);
    return out;
}

CPaperInfoDialog::CPaperInfoDialog(QWidget* parent) : QDialog(parent)
{
    AttachDialogHelp(this, nullptr, IDD);
    setWindowTitle(QStringLiteral("用紙情報"));
    setObjectName(QString::number(IDD));
    const int ids[6] = {IDC_GROUP, IDC_USE, IDC_MAKER, IDC_PRODUCT, IDC_SIZE, IDC_SURFACES};
    const char* captions[6] = {"グループ", "用途", "機種", "型番", "用紙サイズ", "面付け"};
    auto* form = new QFormLayout;
    const int width = QFontMetrics(font()).horizontalAdvance(QLatin1Char('M')) * 34;
    for (int i = 0; i < 6; ++i) {
        m_fields[i] = new QLineEdit(this);
        m_fields[i]->setObjectName(QString::number(ids[i]));
        m_fields[i]->setReadOnly(true);
        m_fields[i]->setMinimumWidth(width);
        form->addRow(QString::fromUtf8(captions[i]), m_fields[i]);
    }
    m_labels = new QPlainTextEdit(this);
    m_labels->setObjectName(QString::number(IDC_LABELS));
    m_labels->setReadOnly(true);
    m_labels->setMinimumWidth(width);
    m_labels->setFixedHeight(QFontMetrics(font()).lineSpacing() * 6 + 12);
    form->addRow(QStringLiteral("名刺サイズ"), m_labels);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* close = buttons->addButton(QStringLiteral("閉じる"), QDialogButtonBox::AcceptRole);
    close->setObjectName(QString::number(IDOK));
    close->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* all = new QVBoxLayout(this);
    all->addLayout(form);
    all->addWidget(buttons);
}

QLineEdit* CPaperInfoDialog::Field(int id) const
{
    for (QLineEdit* f : m_fields)
        if (f->objectName().toInt() == id)
            return f;
    return nullptr;
}

void CPaperInfoDialog::OnInitDialog()
{
    if (const CPaperInfo* p = m_pPaper) {
        m_strGroup = p->m_strGroupName;
        m_strUse = p->m_strSheetUse;
        m_strMaker = p->m_strCompanyName;
        m_strProduct = p->m_strProductName;
        m_strSurfaces = p->m_strSheetSurfaces;
        m_strSize = FormatSize(*p);
        m_strLabels = FormatLabels(*p);
    }
    const std::string* texts[6] = {&m_strGroup,   &m_strUse,  &m_strMaker,
                                   &m_strProduct, &m_strSize, &m_strSurfaces};
    for (int i = 0; i < 6; ++i) {
        m_fields[i]->setText(cp932::ToQString(*texts[i]));
        m_fields[i]->setCursorPosition(0);
    }
    // The edit shows the stored CR LF line ends as plain lines.
    QString labels = cp932::ToQString(m_strLabels);
    labels.remove(QLatin1Char('\r'));
    if (labels.endsWith(QLatin1Char('\n')))
        labels.chop(1);
    m_labels->setPlainText(labels);
    m_initialised = true;
}

void CPaperInfoDialog::showEvent(QShowEvent* event)
{
    if (!m_initialised)
        OnInitDialog();
    QDialog::showEvent(event);
}
