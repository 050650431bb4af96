/*
 * Lets the user pick a horizontal and a vertical alignment and previews the pair on three shapes.
 * The public choice fields serve as input and output: the caller sets them and the title, calls
 * OnInitDialog to bring the radio buttons in line, and reads them after the dialog ends. Clicks
 * run through UpdateChoices, which copies the checked ids into the fields and repaints the
 * preview, and the preview reads the same fields.
 */
#include "CAlignDialog.h"
#include "platform/DialogHelp.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QPainter>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The preview: three shapes placed by the dialog's current choices.
class AlignPreview : public QWidget {
public:
    explicit AlignPreview(CAlignDialog* dialog) : QWidget(dialog), m_dialog(dialog)
    {
        setMinimumSize(120, 90);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QRect area = rect().adjusted(1, 1, -1, -1);
        p.fillRect(area, Qt::white);
        const int w = area.width(), h = area.height();
        // The inset of a fifth exceeds the largest shift of a sixth, so a shifted shape stays
        // inside the white area: with w = 120 the base starts 24 in and moves by 20.
        const QRect base = area.adjusted(w / 5, h / 5, -(w / 5), -(h / 5));
        const int u = w / 6, v = h / 6;
        int dx[3], dy[3];
        CAlignDialog::PreviewOffsets(m_dialog->m_nHorz, 0, dx);
        CAlignDialog::PreviewOffsets(m_dialog->m_nVert, 1, dy);
        p.setPen(Qt::black);
        p.setBrush(QColor(0, 255, 255)); // cyan rectangle
        p.drawRect(base.translated(dx[0] * u, dy[0] * v));
        p.setBrush(QColor(255, 0, 0)); // red ellipse
        p.drawEllipse(base.translated(dx[1] * u, dy[1] * v));
        p.setBrush(QColor(255, 255, 0)); // yellow triangle
        const QRect t = base.translated(dx[2] * u, dy[2] * v);
        const QPoint tri[3] = {QPoint(t.center().x(), t.top()), t.bottomRight(), t.bottomLeft()};
        p.drawPolygon(tri, 3);
    }

private:
    CAlignDialog* m_dialog;
};

} // namespace

CAlignDialog::CAlignDialog(QWidget* parent) : QDialog(parent)
{
    AttachDialogHelp(this, nullptr, IDD);
    auto* layout = new QGridLayout(this);
    auto group = [&](const QString& title, const char* const names[4], QButtonGroup*& buttons) {
        auto* box = new QGroupBox(title, this);
        auto* col = new QVBoxLayout(box);
        buttons = new QButtonGroup(this);
        for (int i = 0; i < 4; ++i) {
            auto* radio = new QRadioButton(QString::fromUtf8(names[i]), box);
            // The button id equals the choice value, so checkedId can be stored in the fields
            // without translation.
            buttons->addButton(radio, i);
            col->addWidget(radio);
        }
        connect(buttons, &QButtonGroup::idClicked, this, [this] { UpdateChoices(); });
        return box;
    };
    static const char* const kHorz[4] = {"左端", "中央", "右端", "なし"};
    static const char* const kVert[4] = {"上端", "中央", "下端", "なし"};
    layout->addWidget(group(QStringLiteral("左右"), kHorz, m_horz), 0, 0);
    layout->addWidget(group(QStringLiteral("上下"), kVert, m_vert), 0, 1);
    m_preview = new AlignPreview(this);
    layout->addWidget(m_preview, 0, 2);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CAlignDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CAlignDialog::reject);
    layout->addWidget(buttons, 1, 0, 1, 3);
}

void CAlignDialog::OnInitDialog()
{
    setWindowTitle(m_strTitle);
    SetChoices(m_nHorz, m_nVert);
}

void CAlignDialog::SetChoices(int horizontal, int vertical)
{
    // button() answers null for an id outside 0 to 3; that group then keeps the button it had.
    if (QAbstractButton* b = m_horz->button(horizontal))
        b->setChecked(true);
    if (QAbstractButton* b = m_vert->button(vertical))
        b->setChecked(true);
    // setChecked does not emit idClicked, so the fields and the preview have to be updated here.
    UpdateChoices();
}

void CAlignDialog::UpdateChoices()
{
    // checkedId is -1 while no button of the group is checked; the field then keeps its value.
    if (m_horz->checkedId() >= 0)
        m_nHorz = m_horz->checkedId();
    if (m_vert->checkedId() >= 0)
        m_nVert = m_vert->checkedId();
    m_preview->update();
}

void CAlignDialog::accept()
{
    UpdateChoices();
    if (m_nHorz == 3 && m_nVert == 3)
        QDialog::reject();
    else
        QDialog::accept();
}

void CAlignDialog::PreviewOffsets(int choice, int vertical, int out[3])
{
    switch (choice) {
    case 0: out[0] = out[1] = out[2] = -1; break;
    case 1: out[0] = out[1] = out[2] = 0; break;
    case 2: out[0] = out[1] = out[2] = 1; break;
    default: // scattered
        // The two axes scatter differently so the shapes spread out: with no choice on either axis
        // the rectangle moves by (1, 0), the ellipse by (-1, -1) and the triangle by (0, 1).
        if (vertical) {
            out[0] = 0, out[1] = -1, out[2] = 1;
        } else {
            out[0] = 1, out[1] = -1, out[2] = 0;
        }
        break;
    }
}
