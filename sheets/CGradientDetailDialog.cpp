/*
 * Edits a copy of a gradient through rows of slider, edit box and spin arrows chosen by the
 * gradient's kind, plus a bar for the colour stops. SetGradient copies the input and builds the
 * rows; from then on each control writes to m_g through Store, and the controls are refilled from
 * m_g through Shown. The two are opposite directions of one conversion, so a changed unit has to
 * go into both, and into Range and Tick. The preview paints straight from m_g, so a handler only
 * has to store and call update().
 */
#include "CGradientDetailDialog.h"

#include "CGradientBarDialog.h"
#include "GradientStyles.h"

#include "platform/DialogHelp.h"
#include "print/CSpinArrows.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

// Holds a pointer to the dialog's m_g, not a copy, so each repaint shows the current values.
class DetailPreview : public QWidget {
public:
    DetailPreview(QWidget* parent, const PaintStyle* g) : QWidget(parent), m_g(g) { }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(Qt::black);
        // drawRect with a one-pixel pen covers one pixel more than the given width and height,
        // hence the -1: 199 by 149 frames a 200 by 150 widget.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
        gradstyles::DrawGradient(p, rect().adjusted(1, 1, -1, -1), *m_g, 64, true);
    }

private:
    const PaintStyle* m_g;
};

// The text is returned as UTF-8 bytes and needs QString::fromUtf8. kStep has no case of its own
// and takes the default.
const char* Label(int id)
{
    switch (id) {
    case CGradientDetailDialog::kShiftX: return "横移動";
    case CGradientDetailDialog::kShiftY: return "縦移動";
    case CGradientDetailDialog::kRotation: return "回転";
    case CGradientDetailDialog::kZoom: return "拡大";
    case CGradientDetailDialog::kAmount: return "色の量";
    case CGradientDetailDialog::kRatio: return "割合";
    case CGradientDetailDialog::kAspect: return "縦横比";
    case CGradientDetailDialog::kInterval: return "反転間隔";
    case CGradientDetailDialog::kRays: return "放射数";
    default: return "変化間隔";
    }
}

// Tick distance in shown units, not stored ones: kind 12 shows its aspect as 0..10 and gets a tick
// per unit, the other kinds show 0..100 and get one per 10.
int Tick(int id, int kind)
{
    switch (id) {
    case CGradientDetailDialog::kRotation: return 45;
    case CGradientDetailDialog::kAspect: return kind == 12 ? 1 : 10;
    case CGradientDetailDialog::kInterval: return 1;
    case CGradientDetailDialog::kRays: return 2;
    default: return 10;
    }
}

} // namespace

CGradientDetailDialog::CGradientDetailDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("グラデーション詳細設定"));
    // Preview and parameter rows side by side, the colour stops with the reset button below
    // them, the dialog's buttons at the bottom; the dialog takes the size its parts need.
    auto* top = new QVBoxLayout(this);
    top->setSizeConstraint(QLayout::SetFixedSize);
    auto* upper = new QHBoxLayout;
    auto* previewColumn = new QVBoxLayout;
    previewColumn->addWidget(new QLabel(QStringLiteral("プレビュー"), this));
    m_preview = new DetailPreview(this, &m_g);
    m_preview->setObjectName(QStringLiteral("detailPreview"));
    m_preview->setFixedSize(200, 150);
    previewColumn->addWidget(m_preview);
    previewColumn->addStretch();
    upper->addLayout(previewColumn);
    // The rows are placed in this area by SetGradient, one every 25 pixels: room for six rows
    // and the check box below them.
    m_rowArea = new QWidget(this);
    m_rowArea->setFixedSize(324, 176);
    upper->addWidget(m_rowArea, 0, Qt::AlignTop);
    top->addLayout(upper);

    auto* lower = new QHBoxLayout;
    auto* group = new QGroupBox(QStringLiteral("色指定"), this);
    auto* groupLayout = new QVBoxLayout(group);
    m_bar = new CGradientBarDialog(group);
    m_bar->setObjectName(QStringLiteral("gradientBar"));
    groupLayout->addWidget(m_bar);
    // The bar keeps its own stops; they reach m_g only through this handler.
    connect(m_bar, &CGradientBarDialog::changed, this, [this] {
        m_bar->GetStops(m_g);
        ShowValues();
        m_preview->update();
    });
    lower->addWidget(group);
    auto* reset = new QPushButton(QStringLiteral("リセット(&R)"), this);
    reset->setObjectName(QStringLiteral("detailReset"));
    connect(reset, &QPushButton::clicked, this, [this] { Reset(); });
    lower->addWidget(reset, 0, Qt::AlignTop);
    lower->addStretch();
    top->addLayout(lower);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
    QPushButton* help = buttons->addButton(QStringLiteral("ヘルプ"), QDialogButtonBox::HelpRole);
    help->setObjectName(QStringLiteral("detailHelp"));
    top->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    AttachDialogHelp(this, help, kDialogId);
}

// A kind has at most one row that is stored in gradDetail (amount, aspect, interval, rays or step)
// and at most one in gradScale (zoom or ratio). A new combination must keep to this, or two rows
// would overwrite each other.
std::vector<int> CGradientDetailDialog::RowsOfKind(int kind)
{
    const std::vector<int> base{kShiftX, kShiftY, kRotation};
    switch (kind) {
    case 4: return {kAmount, kRatio};
    case 5:
    case 7:
    case 10: return {kShiftX, kShiftY, kRotation, kZoom};
    case 6:
    case 8:
    case 12: return {kShiftX, kShiftY, kRotation, kZoom, kAspect};
    case 9: return {kShiftX, kShiftY, kRotation, kZoom, kInterval};
    case 11: return {kShiftX, kShiftY, kRotation, kZoom, kRays};
    case 13: return {kShiftX, kShiftY, kRotation, kZoom, kStep};
    default: return base;
    }
}

bool CGradientDetailDialog::HasSharpBox(int kind)
{
    return kind == 5 || kind == 7 || kind == 8 || kind == 9 || kind == 11 || kind == 12;
}

// Limits in shown units. Multiplied by the factors in Store, the upper ends of interval (10), rays
// (20) and kind 12's aspect (10) each come to a gradDetail of 100.
void CGradientDetailDialog::Range(int id, int kind, int* lo, int* hi)
{
    *lo = 0;
    switch (id) {
    case kRotation: *hi = 360; break;
    case kAspect: *hi = kind == 12 ? 10 : 100; break;
    case kInterval: *hi = 10; break;
    case kRays: *hi = 20; break;
    default: *hi = 100; break;
    }
}

// Fractions are cut for display: a shift of 12.7 shows as 12, and a gradDetail of 37 shows as
// interval 3. The field itself keeps its finer value until the row is used.
int CGradientDetailDialog::Shown(int id, const PaintStyle& g)
{
    switch (id) {
    case kShiftX: return int(std::trunc(g.shiftX));
    case kShiftY: return int(std::trunc(g.shiftY));
    case kRotation: return int(std::trunc(g.rotation));
    // Zoom runs against the stored scale: gradScale 30 shows as 70, and Store turns 70 back into
    // 30. Kind 4's ratio uses the same field without the reversal.
    case kZoom: return 100 - g.gradScale;
    case kRatio: return g.gradScale;
    case kAspect: return g.gradKind == 12 ? g.gradDetail / 10 : g.gradDetail;
    case kInterval: return g.gradDetail / 10;
    case kRays: return g.gradDetail / 5;
    default: return g.gradDetail; // amount, step
    }
}

// Does no range check, so callers pass a value already within Range; a zoom above 100 would wrap
// in the unsigned field.
void CGradientDetailDialog::Store(int id, PaintStyle& g, int v)
{
    switch (id) {
    case kShiftX: g.shiftX = v; break;
    case kShiftY: g.shiftY = v; break;
    case kRotation: g.rotation = v; break;
    case kZoom: g.gradScale = std::uint16_t(100 - v); break;
    case kRatio: g.gradScale = std::uint16_t(v); break;
    case kAspect: g.gradDetail = std::uint16_t(g.gradKind == 12 ? 10 * v : v); break;
    case kInterval: g.gradDetail = std::uint16_t(10 * v); break;
    case kRays: g.gradDetail = std::uint16_t(5 * v); break;
    default: g.gradDetail = std::uint16_t(v); break;
    }
}

void CGradientDetailDialog::SetGradient(const PaintStyle& g)
{
    // Holds back the row handlers until the rows, the bar and the values are all in place; set
    // again as the last step.
    m_init = false;
    m_g = g;
    m_initial = g;
    // The rows depend on the kind, so the old widgets are deleted and built anew. Deleting them
    // also ends their connections.
    for (Row& r : m_rows) {
        delete r.label;
        delete r.slider;
        delete r.edit;
        delete r.spin;
    }
    m_rows.clear();
    delete m_sharp;
    m_sharp = nullptr;
    const std::vector<int> ids = RowsOfKind(g.gradKind);
    const int w = m_rowArea->width();
    for (size_t i = 0; i < ids.size(); ++i) {
        const int y = 25 * int(i);
        Row r;
        r.id = ids[i];
        int lo = 0, hi = 0;
        Range(r.id, g.gradKind, &lo, &hi);
        r.label = new QLabel(QString::fromUtf8(Label(r.id)), m_rowArea);
        r.label->setGeometry(0, y + 2, 65, 20);
        r.slider = new QSlider(Qt::Horizontal, m_rowArea);
        r.slider->setRange(lo, hi);
        r.slider->setTickInterval(Tick(r.id, g.gradKind));
        r.slider->setTickPosition(QSlider::TicksBelow);
        // With the area 324 wide the slider runs from 65 to 269 and the edit box starts at 274,
        // which leaves a gap of five pixels.
        r.slider->setGeometry(65, y, w - 65 - 55, 22);
        r.slider->setObjectName(QStringLiteral("paramSlider%1").arg(i));
        // The handlers outlive this pass of the loop, so they capture the id and limits by value
        // rather than the local row.
        const int id = r.id;
        r.edit = new QLineEdit(m_rowArea);
        r.spin = new CSpinArrows(m_rowArea);
        r.edit->setGeometry(w - 50, y, 50 - r.spin->width(), 22);
        r.edit->setObjectName(QStringLiteral("paramEdit%1").arg(i));
        r.spin->setGeometry(w - r.spin->width(), y, r.spin->width(), 22);
        r.spin->setObjectName(QStringLiteral("paramSpin%1").arg(i));
        r.spin->SetRangeAndPos(lo, hi, Shown(r.id, g));
        r.spin->SetStepHandler([this, id, lo, hi](int steps) {
            if (!m_init)
                return;
            // Steps count from the stored value and stop at the limits without wrapping: rotation
            // 358 plus 5 gives 360.
            Store(id, m_g, std::clamp(Shown(id, m_g) + steps, lo, hi));
            ShowValues();
            m_preview->update();
        });
        QSlider* slider = r.slider;
        connect(slider, &QSlider::valueChanged, this, [this, id](int v) {
            if (!m_init)
                return;
            Store(id, m_g, v);
            ShowValues();
            m_preview->update();
        });
        // textEdited fires for typing only, not for setText, so ShowValues does not come back
        // here.
        connect(r.edit, &QLineEdit::textEdited, this, [this, id, lo, hi](const QString& t) {
            if (!m_init)
                return;
            bool ok = false;
            const int v = t.toInt(&ok);
            // Empty, non-numeric or out-of-range text leaves the last good value stored; typing
            // 400 for a rotation stores 4, then 40, and stays at 40.
            if (ok && v >= lo && v <= hi)
                Store(id, m_g, v);
            // The edit keeps what is typed; sliders and arrows follow the stored value.
            for (Row& row : m_rows) {
                // Without the blocker the slider's handler would call ShowValues and rewrite the
                // text under the cursor, turning a typed "07" into "7".
                const QSignalBlocker b(row.slider);
                row.slider->setValue(Shown(row.id, m_g));
                row.spin->SetPos(Shown(row.id, m_g));
            }
            m_preview->update();
        });
        // Children added to a parent that is already visible stay hidden until shown, which
        // matters when SetGradient runs on an open dialog.
        r.label->show();
        r.slider->show();
        r.edit->show();
        r.spin->show();
        m_rows.push_back(r);
    }
    if (HasSharpBox(g.gradKind)) {
        m_sharp = new QCheckBox(QStringLiteral("色の境目をｼｬｰﾌﾟにする"), m_rowArea);
        m_sharp->setObjectName(QStringLiteral("sharpBorders"));
        m_sharp->setGeometry(0, 25 * int(ids.size()) + 2, 200, 20);
        // Set before the connection below, so the initial state does not count as a change. Only
        // bit 0 belongs to the box; the handler keeps the other flag bits.
        m_sharp->setChecked(g.gradFlags & 1);
        m_sharp->show();
        connect(m_sharp, &QCheckBox::toggled, this, [this](bool on) {
            m_g.gradFlags = std::uint16_t(on ? (m_g.gradFlags | 1) : (m_g.gradFlags & ~1));
            m_preview->update();
        });
    }
    m_bar->SetGradient(g);
    ShowValues();
    m_preview->update();
    m_init = true;
}

void CGradientDetailDialog::ShowValues()
{
    for (Row& r : m_rows) {
        // A slider clamps to its range, so a stored -5 puts it at 0 while the edit box shows -5.
        // Blocking its signal keeps that clamped 0 from being stored in m_g.
        const QSignalBlocker b1(r.slider), b2(r.edit);
        const int v = Shown(r.id, m_g);
        r.slider->setValue(v);
        r.edit->setText(QString::number(v));
        r.spin->SetPos(v);
    }
}

// Puts back the parameters that SetGradient received. The colour stops are not among them, so the
// bar's edits stay.
void CGradientDetailDialog::Reset()
{
    m_g.gradKind = m_initial.gradKind;
    m_g.raster = m_initial.raster;
    m_g.rotation = m_initial.rotation;
    m_g.shiftX = m_initial.shiftX;
    m_g.shiftY = m_initial.shiftY;
    m_g.gradFlags = m_initial.gradFlags;
    m_g.gradScale = m_initial.gradScale;
    m_g.gradDetail = m_initial.gradDetail;
    m_g.reserved1 = m_initial.reserved1;
    if (m_sharp) {
        // m_g already has the flags; the blocker keeps the box from running its handler for them.
        const QSignalBlocker b(m_sharp);
        m_sharp->setChecked(m_g.gradFlags & 1);
    }
    ShowValues();
    m_preview->update();
}
