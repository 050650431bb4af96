#include "CArt3DPage.h"

#include "CArtSheet.h"
#include "CColorButton.h"

#include "platform/CDC.h"
#include "platform/DialogHelp.h"
#include "res/StringTable.h"
#include "text/CArtShared.h"
#include "text/CText3D.h"

#include <QButtonGroup>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>

namespace {

constexpr double kTurnLimit = 70.0;
constexpr double kDepthMin = 10.0;
constexpr double kDepthMax = 200.0;

// The preview frame: hands the mouse to the page and paints the engine's picture.
class Art3DPreview : public QWidget {
public:
    Art3DPreview(CArt3DPage* page, const CArtSheet* sheet) : m_page(page), m_sheet(sheet)
    {
        setMinimumSize(260, 150);
        setMouseTracking(false);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(palette().color(QPalette::Dark));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
        const QRect r = rect().adjusted(1, 1, -1, -1);
        if (!isEnabled()) {
            p.fillRect(r, Qt::white);
            return;
        }
        p.drawImage(r.topLeft(),
                    CArt3DPage::RenderPreview(m_sheet->Settings(), r.size(), m_page->IsDragging()));
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton)
            m_page->PreviewPress(e->position().toPoint());
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        if (e->buttons() & Qt::LeftButton)
            m_page->PreviewMove(e->position().toPoint());
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton)
            m_page->PreviewRelease();
    }

private:
    CArt3DPage* m_page;
    const CArtSheet* m_sheet;
};

// The number in a box's text without its unit; false when it cannot be read.
bool ReadBox(const QDoubleSpinBox* box, double& value)
{
    bool ok = false;
    value = box->locale().toDouble(box->cleanText().trimmed(), &ok);
    if (!ok)
        value = box->cleanText().trimmed().toDouble(&ok);
    return ok;
}

} // namespace

CArt3DPage::CArt3DPage(CArtSheet* sheet)
    : CTxPropertyPage(QStringLiteral("３Ｄ描画")), m_sheet(sheet)
{
    SetHelpContext(this, IDD);
    auto* column = new QVBoxLayout(this);
    auto* onOff = new QGroupBox(QStringLiteral("3D表示(&T)"));
    auto* row = new QHBoxLayout(onOff);
    m_on = new QRadioButton(QStringLiteral("3D表示にする"));
    m_off = new QRadioButton(QStringLiteral("3D表示にしない"));
    m_on->setObjectName(QStringLiteral("art3DOn"));
    m_off->setObjectName(QStringLiteral("art3DOff"));
    auto* radios = new QButtonGroup(this);
    radios->addButton(m_on, 0);
    radios->addButton(m_off, 1);
    row->addWidget(m_on);
    row->addWidget(m_off);
    column->addWidget(onOff);

    auto* box = new QGroupBox(QStringLiteral("設定"));
    auto* grid = new QGridLayout(box);
    auto* colorLabel = new QLabel(QStringLiteral("側面色(&S)"));
    m_color = new CColorButton;
    m_color->setObjectName(QStringLiteral("art3DSideColor"));
    colorLabel->setBuddy(m_color);
    m_reset = new QPushButton(QStringLiteral("リセット(&R)"));
    m_reset->setObjectName(QStringLiteral("art3DReset"));
    grid->addWidget(colorLabel, 0, 0);
    grid->addWidget(m_color, 0, 1);
    grid->addWidget(m_reset, 0, 2, Qt::AlignRight);
    auto addRow = [&](int at, const QString& label, double lo, double hi, const QString& unit,
                      const QString& name, QSlider*& slider, QDoubleSpinBox*& edit) {
        auto* l = new QLabel(label);
        slider = new QSlider(Qt::Horizontal);
        slider->setObjectName(name + QStringLiteral("Slider"));
        slider->setRange(int(lo), int(hi));
        slider->setSingleStep(1);
        slider->setPageStep(1);
        slider->setTickInterval(10);
        slider->setTickPosition(QSlider::TicksBelow);
        edit = new QDoubleSpinBox;
        edit->setObjectName(name);
        edit->setRange(lo, hi);
        edit->setDecimals(1);
        edit->setSingleStep(1.0);
        l->setBuddy(edit);
        grid->addWidget(l, at, 0);
        grid->addWidget(slider, at, 1);
        grid->addWidget(edit, at, 2);
        grid->addWidget(new QLabel(unit), at, 3);
    };
    addRow(1, QStringLiteral("Ｘ軸(&X)"), -kTurnLimit, kTurnLimit, QStringLiteral("度"),
           QStringLiteral("art3DRotateX"), m_xSlider, m_x);
    addRow(2, QStringLiteral("Ｙ軸(&Y)"), -kTurnLimit, kTurnLimit, QStringLiteral("度"),
           QStringLiteral("art3DRotateY"), m_ySlider, m_y);
    addRow(3, QStringLiteral("奥行き(&D)"), kDepthMin, kDepthMax, QStringLiteral("mm"),
           QStringLiteral("art3DDepth"), m_depthSlider, m_depth);
    column->addWidget(box);
    m_preview = new Art3DPreview(this, sheet);
    m_preview->setObjectName(QStringLiteral("art3DPreview"));
    column->addWidget(m_preview, 1);

    connect(radios, &QButtonGroup::idClicked, this, [this](int id) {
        if (m_loading)
            return;
        m_sheet->Settings().extrude = id == 0 ? 1 : 0;
        Enable();
        RepaintAndApply();
    });
    connect(m_color, &CColorButton::colorChosen, this, [this](COLORREF c) {
        if (m_loading)
            return;
        m_sheet->Settings().sideColor = c;
        RepaintAndApply();
    });
    connect(m_x, &QDoubleSpinBox::valueChanged, this,
            [this](double v) { OnValue(offsetof(ArtTextSettings, rotateX), m_xSlider, v); });
    connect(m_y, &QDoubleSpinBox::valueChanged, this,
            [this](double v) { OnValue(offsetof(ArtTextSettings, rotateY), m_ySlider, v); });
    connect(m_depth, &QDoubleSpinBox::valueChanged, this,
            [this](double v) { OnValue(offsetof(ArtTextSettings, depthMm), m_depthSlider, v); });
    connect(m_xSlider, &QSlider::valueChanged, this,
            [this](int v) { OnSlider(offsetof(ArtTextSettings, rotateX), m_x, v); });
    connect(m_ySlider, &QSlider::valueChanged, this,
            [this](int v) { OnSlider(offsetof(ArtTextSettings, rotateY), m_y, v); });
    connect(m_depthSlider, &QSlider::valueChanged, this,
            [this](int v) { OnSlider(offsetof(ArtTextSettings, depthMm), m_depth, v); });
    connect(m_reset, &QPushButton::clicked, this, [this] { OnReset(); });
}

void CArt3DPage::LoadValues()
{
    const ArtTextSettings& s = m_sheet->Settings();
    m_loading = true;
    (s.extrude == 1 ? m_on : m_off)->setChecked(true);
    m_color->SetColor(s.sideColor);
    m_x->setValue(s.rotateX);
    m_y->setValue(s.rotateY);
    m_depth->setValue(s.depthMm);
    m_xSlider->setValue(int(s.rotateX));
    m_ySlider->setValue(int(s.rotateY));
    m_depthSlider->setValue(int(s.depthMm));
    m_loading = false;
    m_last = m_preview->rect().center();
    Enable();
    m_preview->update();
}

void CArt3DPage::Enable()
{
    const bool on = m_sheet->Settings().extrude == 1;
    for (QWidget* w : std::initializer_list<QWidget*>{m_color, m_x, m_y, m_depth, m_xSlider,
                                                      m_ySlider, m_depthSlider, m_reset, m_preview})
        w->setEnabled(on);
}

// The settings record is packed: its doubles are read and written byte-wise.
double CArt3DPage::Field(std::size_t offset) const
{
    double v;
    std::memcpy(&v, reinterpret_cast<const char*>(&m_sheet->Settings()) + offset, sizeof v);
    return v;
}

void CArt3DPage::SetField(std::size_t offset, double value)
{
    std::memcpy(reinterpret_cast<char*>(&m_sheet->Settings()) + offset, &value, sizeof value);
}

void CArt3DPage::OnValue(std::size_t field, QSlider* slider, double value)
{
    if (m_loading || Field(field) == value)
        return;
    SetField(field, value);
    {
        const QSignalBlocker b(slider);
        slider->setValue(int(value));
    }
    RepaintAndApply();
}

void CArt3DPage::OnSlider(std::size_t field, QDoubleSpinBox* box, int position)
{
    if (m_loading || Field(field) == double(position))
        return;
    SetField(field, double(position));
    {
        const QSignalBlocker b(box);
        box->setValue(double(position));
    }
    RepaintAndApply();
}

void CArt3DPage::RepaintAndApply()
{
    m_preview->update();
    if (!m_suspended)
        m_sheet->ApplyToSelection(0);
}

void CArt3DPage::OnReset()
{
    ArtTextSettings& s = m_sheet->Settings();
    s.rotateX = 0.0;
    s.rotateY = 0.0;
    s.depthMm = 50.0;
    m_loading = true;
    m_x->setValue(0.0);
    m_y->setValue(0.0);
    m_depth->setValue(50.0);
    m_xSlider->setValue(0);
    m_ySlider->setValue(0);
    m_depthSlider->setValue(50);
    m_loading = false;
    RepaintAndApply();
}

int CArt3DPage::IsEditFocused() const
{
    return m_x->hasFocus() || m_y->hasFocus() || m_depth->hasFocus() ? 1 : 0;
}

bool CArt3DPage::CanLeave()
{
    if (m_sheet->Settings().extrude != 1)
        return true;
    struct Check {
        QDoubleSpinBox* box;
        double lo, hi;
    };
    for (const Check& c :
         {Check{m_depth, kDepthMin, kDepthMax}, Check{m_x, -kTurnLimit, kTurnLimit},
          Check{m_y, -kTurnLimit, kTurnLimit}}) {
        double v = 0.0;
        if (!ReadBox(c.box, v) || v < c.lo || v > c.hi) {
            c.box->setFocus();
            return false;
        }
    }
    return true;
}

void CArt3DPage::Turn(const QPoint& pt)
{
    ArtTextSettings& s = m_sheet->Settings();
    const double cx = m_preview->width() / 2;
    const double cy = m_preview->height() / 2;
    double x = s.rotateX;
    double y = s.rotateY;
    if (cy > 0)
        x += double((m_last.y() - pt.y()) * 90) / cy;
    if (cx > 0)
        y += double((pt.x() - m_last.x()) * 90) / cx;
    x = std::clamp(x, -kTurnLimit, kTurnLimit);
    y = std::clamp(y, -kTurnLimit, kTurnLimit);
    // Through the boxes, so the values are kept as they read (one decimal).
    m_x->setValue(x);
    m_y->setValue(y);
}

void CArt3DPage::PreviewPress(const QPoint& pt)
{
    const QRect r = m_preview->rect().adjusted(1, 1, -1, -1);
    if (m_sheet->Settings().extrude != 1 || !r.contains(pt)) {
        m_dragging = false;
        return;
    }
    // Nothing changes until the mouse moves; the release applies the whole drag at once.
    m_last = pt;
    m_dragging = true;
    m_suspended = true; // the preview keeps the mouse until the release (Qt's implicit grab)
    m_preview->update();
}

void CArt3DPage::PreviewMove(const QPoint& pt)
{
    if (m_sheet->Settings().extrude != 1 || !m_dragging)
        return;
    Turn(pt);
    m_preview->update();
    m_last = pt;
}

void CArt3DPage::PreviewRelease()
{
    m_suspended = false;
    if (m_sheet->Settings().extrude != 1 || !m_dragging)
        return;
    m_dragging = false;
    RepaintAndApply();
}

QImage CArt3DPage::RenderPreview(const ArtTextSettings& record, const QSize& size, bool dragging,
                                 bool* ok)
{
    QImage picture(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    picture.fill(Qt::white);
    if (ok)
        *ok = true;
    if (record.extrude != 1)
        return picture;
    CDC dc;
    dc.AttachImage(&picture);
    ArtTextSettings s = record;
    const std::string face = LoadResString(42049);
    std::memset(s.faceName, 0, sizeof s.faceName);
    std::memcpy(s.faceName, face.data(),
                std::min<size_t>(face.size(), ArtTextSettings::kFaceBytes - 1));
    s.size10pt = kPreviewSize10pt;
    s.horizontal = 1;
    s.SetText("ABC");
    int drawn = 0;
    CArtShared shared(CArtSheet::kLayoutScale);
    if (shared.GetGlyphMetrics(dc, s)) {
        s.outlineWidthPt = 0;
        const int w = s.extentCx;
        const int h = s.extentCy;
        const int left = picture.width() / 2 - w / 2;
        const int top = picture.height() / 2 - (h / 5) * 3;
        s.depthMm *= kPreviewDepthShare;
        CText3D body;
        body.Setup(s, left, top, w, h);
        drawn = body.DrawPreview(dc, CArtSheet::kLayoutScale, s, dragging);
    }
    if (ok)
        *ok = drawn != 0;
    return picture;
}
