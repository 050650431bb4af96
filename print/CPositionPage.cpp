/*
 * Builds five text fields for X, Y, width, height and angle, and moves their contents to and from
 * the page's public strings. The caller sets the strings and the two switches, then calls
 * OnInitDialog to fill the widgets, and later OnKillActive to check the angle and copy the fields
 * back. In between, the edit fields hold the values. The first four spins only report steps and
 * return to a middle position, while the angle spin carries a value of its own.
 */
#include "CPositionPage.h"

#include "platform/DecimalText.h"
#include "platform/DialogHelp.h"
#include "platform/MessageBox.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cstdlib>

namespace {

// Up and down arrows beside a field: the field shows the number, the spin only steps it.
class ArrowsOnly : public QSpinBox {
public:
    using QSpinBox::QSpinBox;

protected:
    // An empty text hides the spin's position, which for the first four fields is a step count and
    // no measure.
    QString textFromValue(int) const override { return {}; }
};

// The leading decimal number of a text, 0 when it has none.
double LeadingNumber(const QString& text)
{
    const QByteArray bytes = text.trimmed().toLatin1();
    return AtofC(bytes.constData());
}

} // namespace

CPositionPage::CPositionPage(QWidget* parent) : QWidget(parent)
{
    SetHelpContext(this, IDD);
    setWindowTitle(QStringLiteral("位置"));
    auto* layout = new QVBoxLayout(this);
    auto makeSpin = [this](int min, int max) {
        auto* spin = new ArrowsOnly(this);
        spin->setRange(min, max);
        spin->setFixedWidth(spin->sizeHint().height());
        return spin;
    };
    auto row = [&](QGridLayout* grid, int r, const QString& label, int field, const char* unit) {
        grid->addWidget(new QLabel(label, this), r, 0);
        m_edit[field] = new QLineEdit(this);
        grid->addWidget(m_edit[field], r, 1);
        m_spin[field] = makeSpin(0, 100);
        grid->addWidget(m_spin[field], r, 2);
        auto* u = new QLabel(QString::fromUtf8(unit), this);
        grid->addWidget(u, r, 3);
        return u;
    };
    auto* posBox = new QGroupBox(QStringLiteral("ブロックの座標"), this);
    auto* pos = new QGridLayout(posBox);
    row(pos, 0, QStringLiteral("X座標(&X)"), 0, "mm");
    row(pos, 1, QStringLiteral("Y座標(&Y)"), 1, "mm");
    layout->addWidget(posBox);

    auto* sizeBox = new QGroupBox(QStringLiteral("ブロックの大きさ"), this);
    auto* size = new QGridLayout(sizeBox);
    row(size, 0, QStringLiteral("幅(&W)"), 2, "mm");
    row(size, 1, QStringLiteral("高さ(&H)"), 3, "mm");
    // These plain texts share the grid cells of the width and height fields; OnInitDialog shows
    // one kind or the other.
    for (int i = 0; i < 2; ++i) {
        m_sizeText[i] = new QLabel(this);
        size->addWidget(m_sizeText[i], i, 1);
        m_sizeText[i]->hide();
    }
    layout->addWidget(sizeBox);

    auto* angleBox = new QGroupBox(QStringLiteral("ブロックの回転角度"), this);
    auto* angle = new QGridLayout(angleBox);
    // Caption and unit are kept as members because OnInitDialog enables or greys them together
    // with the field.
    m_angleLabel = new QLabel(QStringLiteral("角度(&R)"), this);
    angle->addWidget(m_angleLabel, 0, 0);
    m_edit[4] = new QLineEdit(this);
    angle->addWidget(m_edit[4], 0, 1);
    m_spin[4] = makeSpin(0, 360);
    angle->addWidget(m_spin[4], 0, 2);
    m_angleUnit = new QLabel(QStringLiteral("度"), this);
    angle->addWidget(m_angleUnit, 0, 3);
    layout->addWidget(angleBox);

    // The spins of X, Y, width and height rest at 50; a notch steps the field by 0.1 mm.
    static constexpr int kSpinField[4] = {0, 1, 2, 3};
    // The distance from 50 is the number of notches: position 51 gives 1, position 49 gives -1.
    // The field number is captured by value because the handler outlives the loop.
    for (int field : kSpinField) {
        connect(m_spin[field], &QSpinBox::valueChanged, this, [this, field](int v) {
            const int n = v - 50;
            if (n != 0)
                StepField(field, n);
        });
    }
    // The angle spin writes its position into the field.
    connect(m_spin[4], &QSpinBox::valueChanged, this,
            [this](int v) { m_edit[4]->setText(QString::number(v)); });
}

int CPositionPage::AngleValue(const QString& text)
{
    // Only the leading integer counts: "45.7" gives 45, "-5" gives -5.
    const QByteArray bytes = text.trimmed().toLatin1();
    return std::atoi(bytes.constData());
}

void CPositionPage::OnInitDialog()
{
    const QString* texts[5] = {&m_strX, &m_strY, &m_strWidth, &m_strHeight, &m_strAngle};
    for (int i = 0; i < 5; ++i)
        m_edit[i]->setText(*texts[i]);
    // The constructor leaves these spins at 0, where a first notch up would count as 1 - 50 = -49
    // steps, so they must be put to 50 before use.
    for (int i = 0; i < 4; ++i) {
        const QSignalBlocker block(m_spin[i]);
        m_spin[i]->setRange(0, 100);
        m_spin[i]->setValue(50);
    }
    for (int i = 0; i < 2; ++i) {
        m_edit[2 + i]->setVisible(m_bSizeEditable);
        m_spin[2 + i]->setVisible(m_bSizeEditable);
        m_sizeText[i]->setVisible(!m_bSizeEditable);
        m_sizeText[i]->setText(i == 0 ? m_strWidth : m_strHeight);
    }
    {
        // Without the blocker the angle spin would write its integer over the text filled in
        // above, turning "45.7" into "45".
        const QSignalBlocker block(m_spin[4]);
        m_spin[4]->setRange(0, 360);
        m_spin[4]->setValue(AngleValue(m_strAngle));
    }
    for (QWidget* w : {m_angleLabel, static_cast<QWidget*>(m_edit[4]),
                       static_cast<QWidget*>(m_spin[4]), m_angleUnit})
        w->setEnabled(m_bAngleEditable);
}

void CPositionPage::StepField(int field, int n)
{
    // The step starts from the field's present text, so a number typed by hand counts. The result
    // is rounded to one decimal: "12.34" one notch up is 12.44 and becomes "12.4".
    const double value = LeadingNumber(m_edit[field]->text()) + n * 0.1;
    m_edit[field]->setText(QString::asprintf("%.1f", value));
    const QSignalBlocker block(m_spin[field]);
    // Without this return to rest, a second notch would arrive as 52 and step by 0.2 instead of
    // 0.1.
    m_spin[field]->setValue(50);
}

bool CPositionPage::OnKillActive()
{
    // The angle is checked before anything is copied, so a refused page leaves all five strings as
    // they were.
    const int angle = AngleValue(m_edit[4]->text());
    if (angle < 0 || angle > 360) {
        ShowMessageBox(QStringLiteral("角度は 0～360°の範囲で指定してください。"), MB_OK);
        m_edit[4]->setFocus();
        return false;
    }
    m_strX = m_edit[0]->text();
    m_strY = m_edit[1]->text();
    // When the size is fixed its fields are hidden, and the two strings keep the caller's values.
    if (m_bSizeEditable) {
        m_strWidth = m_edit[2]->text();
        m_strHeight = m_edit[3]->text();
    }
    m_strAngle = m_edit[4]->text();
    return true;
}
