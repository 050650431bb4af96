/*
 * Shows one figure's corner rounding, polygon or star, fan variant and closing in controls, with
 * two previews painted from the current texts. Load copies a record into the controls; an edit by
 * the user updates the paired slider or text and goes through Apply to the sheet, whose gathering
 * comes back to Gather. The texts hold the values that Gather reads, and the sliders only mirror
 * them. Until the page has first been shown m_init is false, and Refresh, Gather and Apply do
 * nothing.
 */
#include "CFigShapePage.h"

#include "platform/DialogHelp.h"
#include "platform/WinGdi.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <cmath>
#include <functional>

namespace {

// A white preview box drawn by a function.
class ShapePreview : public QWidget {
public:
    // The function is kept and run at every paint, so it must read the live controls itself;
    // callers only need update() after a change.
    ShapePreview(QWidget* parent, std::function<void(QPainter&, const QRect&)> draw)
        : QWidget(parent), m_draw(std::move(draw))
    { }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(palette().color(QPalette::Dark));
        // An outline one pixel wide reaches one pixel past the rectangle's size, hence the -1 that
        // keeps the right and bottom edges inside the widget.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
        const QRect inner = rect().adjusted(1, 1, -1, -1);
        p.fillRect(inner, Qt::white);
        // Leaves a fifth free on each side, in whole pixels: a 66 x 52 box has an inner area of 64
        // x 50 and gives the function 40 x 30.
        const QRect r = inner.adjusted(inner.width() / 5, inner.height() / 5, -inner.width() / 5,
                                       -inner.height() / 5);
        p.setPen(Qt::black);
        p.setBrush(Qt::white);
        m_draw(p, r);
    }

private:
    std::function<void(QPainter&, const QRect&)> m_draw;
};

QSlider* Slider(QWidget* parent, int lo, int hi, const QRect& r, const char* name)
{
    auto* s = new QSlider(Qt::Horizontal, parent);
    s->setRange(lo, hi);
    s->setSingleStep(1);
    s->setPageStep(1);
    s->setGeometry(r);
    s->setObjectName(QLatin1String(name));
    return s;
}

QLineEdit* Edit(QWidget* parent, const QRect& r, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setGeometry(r);
    e->setObjectName(QLatin1String(name));
    return e;
}

// The integer of a text when it is not empty and in lo..hi.
bool InRange(const QString& t, int lo, int hi, int* v)
{
    // An empty or non-numeric text clears ok, and on any failure *v keeps the caller's value.
    bool ok = false;
    const int n = t.trimmed().toInt(&ok);
    if (!ok || n < lo || n > hi)
        return false;
    *v = n;
    return true;
}

// Limits the integer text to lo..hi (an empty text stays).
void Limit(QLineEdit* e, int lo, int hi)
{
    // Gather takes an empty text as "leave the record's value", so it must not be turned into a
    // number here.
    if (e->text().isEmpty())
        return;
    const int v = e->text().toInt();
    if (v < lo)
        e->setText(QString::number(lo));
    else if (v > hi)
        e->setText(QString::number(hi));
}

} // namespace

CFigShapePage::CFigShapePage(CFigureSheet* sheet)
    : CTxPropertyPage(QStringLiteral("形状")), m_sheet(sheet)
{
    SetHelpContext(this, IDD);
    setMinimumSize(290, 250);
    auto* round = new QGroupBox(QStringLiteral("角の丸み(%)"), this);
    round->setGeometry(4, 2, 280, 70);
    auto* lx = new QLabel(QStringLiteral("横"), round);
    lx->setGeometry(8, 18, 20, 20);
    m_cornerX = Edit(round, QRect(28, 18, 36, 20), "cornerX");
    m_cornerXSlider = Slider(round, 0, 100, QRect(68, 18, 130, 20), "cornerXSlider");
    auto* ly = new QLabel(QStringLiteral("縦"), round);
    ly->setGeometry(8, 44, 20, 20);
    m_cornerY = Edit(round, QRect(28, 44, 36, 20), "cornerY");
    m_cornerYSlider = Slider(round, 0, 100, QRect(68, 44, 130, 20), "cornerYSlider");
    // The percentages are of the full width and height, so half of each result is the radius: in a
    // 40 x 30 box, 50 and 50 give radii of 10 and 7.5, and 100 and 100 give an ellipse. If either
    // text is empty or out of range, no figure is drawn.
    m_roundPreview = new ShapePreview(round, [this](QPainter& p, const QRect& r) {
        int x = 0, y = 0;
        if (InRange(m_cornerX->text(), 0, 100, &x) && InRange(m_cornerY->text(), 0, 100, &y))
            p.drawRoundedRect(r, MulDiv(r.width(), x, 100) / 2.0, MulDiv(r.height(), y, 100) / 2.0);
    });
    m_roundPreview->setObjectName(QStringLiteral("roundPreview"));
    m_roundPreview->setGeometry(206, 14, 66, 52);

    auto* poly = new QGroupBox(QStringLiteral("多角形・星形"), this);
    poly->setGeometry(4, 74, 280, 96);
    m_polygon = new QRadioButton(QStringLiteral("多角形"), poly);
    m_polygon->setGeometry(8, 18, 70, 20);
    m_star = new QRadioButton(QStringLiteral("星形"), poly);
    m_star->setGeometry(80, 18, 60, 20);
    auto* starGroup = new QButtonGroup(this);
    starGroup->addButton(m_polygon, 0);
    starGroup->addButton(m_star, 1);
    auto* lc = new QLabel(QStringLiteral("角数"), poly);
    lc->setGeometry(8, 44, 40, 20);
    m_corners = Edit(poly, QRect(50, 44, 36, 20), "corners");
    m_cornersSlider = Slider(poly, 3, 60, QRect(90, 44, 108, 20), "cornersSlider");
    auto* lr = new QLabel(QStringLiteral("比率"), poly);
    lr->setGeometry(8, 70, 40, 20);
    m_ratio = Edit(poly, QRect(50, 70, 36, 20), "starRatio");
    m_ratioSlider = Slider(poly, 0, 100, QRect(90, 70, 108, 20), "starRatioSlider");
    m_starPreview = new ShapePreview(poly, [this](QPainter& p, const QRect& q) {
        const int choice = StarChoice();
        int n = 0, ratio = 0;
        if (choice < 0 || !InRange(m_corners->text(), 3, 60, &n))
            return;
        // The ratio matters only for a star, so a polygon is still drawn when the ratio text is
        // empty.
        if (choice == 1 && !InRange(m_ratio->text(), 0, 100, &ratio))
            return;
        p.drawPolygon(StarPoints(q, n, choice == 1, ratio));
    });
    m_starPreview->setObjectName(QStringLiteral("starPreview"));
    m_starPreview->setGeometry(206, 14, 66, 76);

    auto* fan = new QGroupBox(QStringLiteral("扇形"), this);
    fan->setGeometry(4, 172, 280, 44);
    static const char* const kFan[3] = {"扇形", "弓形", "円弧"};
    auto* fans = new QButtonGroup(this);
    // The index must stay equal to the record's fanVariant (0, 1, 2), since Load and Gather use it
    // to pick the button.
    for (int i = 0; i < 3; ++i) {
        m_fan[i] = new QRadioButton(QString::fromUtf8(kFan[i]), fan);
        m_fan[i]->setGeometry(8 + 80 * i, 18, 74, 20);
        fans->addButton(m_fan[i], i);
    }
    m_close = new QCheckBox(QStringLiteral("連続直線を閉じる(&C)"), this);
    m_close->setObjectName(QStringLiteral("closeCheck"));
    m_close->setGeometry(8, 222, 270, 22);

    // Ties a text to its slider. The range given here has to agree with the slider's own range,
    // with the limits in Gather and with the checks of the previews.
    auto edited = [this](QLineEdit* e, QSlider* s, int lo, int hi, QWidget* preview) {
        connect(e, &QLineEdit::textEdited, this, [=, this](const QString& t) {
            if (!isVisible())
                return;
            int v = 0;
            if (InRange(t, lo, hi, &v)) {
                // Without the blocker the slider's handler would rewrite the text during typing,
                // turning "07" into "7", and would apply the change a second time.
                const QSignalBlocker b(s);
                s->setValue(v);
            }
            // update() only schedules the paint, so the preview is drawn after Apply, from texts
            // that Gather has already limited.
            preview->update();
            Apply();
        });
        // setText does not emit textEdited, so the text's handler does not run in turn.
        connect(s, &QSlider::valueChanged, this, [=, this](int v) {
            e->setText(QString::number(v));
            preview->update();
            Apply();
        });
    };
    edited(m_cornerX, m_cornerXSlider, 0, 100, m_roundPreview);
    edited(m_cornerY, m_cornerYSlider, 0, 100, m_roundPreview);
    edited(m_corners, m_cornersSlider, 3, 60, m_starPreview);
    edited(m_ratio, m_ratioSlider, 0, 100, m_starPreview);
    // idClicked comes from clicks and not from setChecked, so Load can set the buttons without
    // applying anything. Enabling is redone because the ratio controls depend on this choice.
    connect(starGroup, &QButtonGroup::idClicked, this, [this] {
        UpdateEnabling();
        m_starPreview->update();
        Apply();
    });
    connect(fans, &QButtonGroup::idClicked, this, [this] { Apply(); });
    connect(m_close, &QCheckBox::clicked, this, [this] {
        // m_closing decides the state, not the box's own toggle: 0 becomes 1, while 1 and 2 both
        // become 0. ShowClosing then overwrites whatever the click made of the box.
        m_closing = m_closing == 0 ? 1 : 0;
        ShowClosing();
        Apply();
    });
}

// Places the points clockwise from the top on the ellipse that fits q. A polygon with n = 4 in a
// 40 x 40 box at the origin gives (20,0), (40,20), (20,40), (0,20).
QPolygon CFigShapePage::StarPoints(const QRect& q, int n, bool star, int ratio)
{
    const int m = star ? 2 * n : n;
    const int cx = q.left() + q.width() / 2, cy = q.top() + q.height() / 2;
    const double rx = q.width() / 2.0, ry = q.height() / 2.0;
    QPolygon pts;
    for (int i = 0; i < m; ++i) {
        const double a = 2 * M_PI * i / m;
        // A star has 2n points, and the odd ones lie on an ellipse scaled by ratio. With n = 4 and
        // ratio 50 in that box, point 1 has radius 10 and falls on (27,13).
        const bool inner = star && (i & 1);
        const double fx = inner ? rx * ratio / 100 : rx;
        const double fy = inner ? ry * ratio / 100 : ry;
        // Cutting towards zero keeps opposite sides symmetric: 7.07 and -7.07 become 7 and -7,
        // where rounding down would give -8.
        pts << QPoint(cx + int(std::trunc(std::sin(a) * fx)),
                      cy - int(std::trunc(std::cos(a) * fy)));
    }
    return pts;
}

int CFigShapePage::StarChoice() const
{
    return m_star->isChecked() ? 1 : m_polygon->isChecked() ? 0 : -1;
}

// Only the first show does any work. m_init has to be set before Refresh, which returns early
// without it. With no figure type loaded, the initial "unchanged" closing value becomes open.
void CFigShapePage::showEvent(QShowEvent* event)
{
    CTxPropertyPage::showEvent(event);
    if (m_init)
        return;
    if (m_type == 0)
        m_closing = 0;
    m_init = true;
    Refresh();
}

// May run before the page is shown: the texts and buttons are set at once, and the sliders,
// enabling and check box follow in Refresh on the first show.
void CFigShapePage::Load(const CFigureSheet::Records& rec)
{
    const QSignalBlocker b1(m_cornerX), b2(m_cornerY), b3(m_corners), b4(m_ratio);
    m_type = rec.figureType;
    m_cornerX->setText(QString::number(int(std::trunc(rec.shape.cornerX))));
    m_cornerY->setText(QString::number(int(std::trunc(rec.shape.cornerY))));
    (rec.shape.star ? m_star : m_polygon)->setChecked(true);
    m_corners->setText(QString::number(rec.shape.vertexCount));
    m_ratio->setText(QString::number(int(std::trunc(rec.shape.innerRadius))));
    m_closing = rec.closed ? 1 : 0;
    // The clamp keeps an odd variant from indexing outside the three buttons.
    m_fan[std::clamp(rec.fanVariant, 0, 2)]->setChecked(true);
    Refresh();
}

void CFigShapePage::Refresh()
{
    if (!m_init)
        return;
    SlidersFromTexts();
    UpdateEnabling();
    ShowClosing();
    m_roundPreview->update();
    m_starPreview->update();
}

void CFigShapePage::ShowClosing()
{
    m_close->setCheckState(m_closing == 1       ? Qt::Checked
                               : m_closing == 2 ? Qt::PartiallyChecked
                                                : Qt::Unchecked);
}

// The blockers keep valueChanged from writing back into the texts and applying. An empty corner
// count reads as 0, which the slider bounds to 3, and the text still stays empty.
void CFigShapePage::SlidersFromTexts()
{
    const QSignalBlocker b1(m_cornerXSlider), b2(m_cornerYSlider), b3(m_cornersSlider),
        b4(m_ratioSlider);
    m_cornerXSlider->setValue(m_cornerX->text().toInt());
    m_cornerYSlider->setValue(m_cornerY->text().toInt());
    m_cornersSlider->setValue(m_corners->text().toInt());
    m_ratioSlider->setValue(m_ratio->text().toInt());
}

void CFigShapePage::UpdateEnabling()
{
    const bool corners =
        m_type == CFigureSheet::kTypeRect || m_type == CFigureSheet::kTypeRoundRect;
    for (QWidget* w :
         {static_cast<QWidget*>(m_cornerX), static_cast<QWidget*>(m_cornerY),
          static_cast<QWidget*>(m_cornerXSlider), static_cast<QWidget*>(m_cornerYSlider)})
        w->setEnabled(corners);
    // Type 0, no figure type, also enables these, so that a polygon or star can be chosen without
    // a figure.
    const bool poly = m_type == CFigureSheet::kTypePolygon || m_type == 0;
    for (QWidget* w : {static_cast<QWidget*>(m_polygon), static_cast<QWidget*>(m_star),
                       static_cast<QWidget*>(m_corners), static_cast<QWidget*>(m_cornersSlider)})
        w->setEnabled(poly);
    // Follows the choice and not the figure type: only a checked polygon disables the ratio.
    const bool ratio = StarChoice() != 0;
    m_ratio->setEnabled(ratio);
    m_ratioSlider->setEnabled(ratio);
    const bool fan = m_type == CFigureSheet::kTypePie || m_type == CFigureSheet::kTypeChord ||
        m_type == CFigureSheet::kTypeArc;
    for (QRadioButton* r : m_fan)
        r->setEnabled(fan);
    m_close->setEnabled(m_type == CFigureSheet::kTypePoly || m_type == CFigureSheet::kTypeBezier);
}

// Limits the texts first and then writes them into rec, so 99 corners are shown and stored as 60.
// What the page leaves undecided, such as an empty text, keeps its value in rec.
void CFigShapePage::Gather(CFigureSheet::Records& rec)
{
    if (!m_init)
        return;
    const QSignalBlocker b1(m_cornerX), b2(m_cornerY), b3(m_corners), b4(m_ratio);
    Limit(m_cornerX, 0, 100);
    Limit(m_cornerY, 0, 100);
    Limit(m_corners, 3, 60);
    const int choice = StarChoice();
    if (choice == 1)
        Limit(m_ratio, 0, 100);
    if (!m_cornerX->text().isEmpty())
        rec.shape.cornerX = m_cornerX->text().toInt();
    if (!m_cornerY->text().isEmpty())
        rec.shape.cornerY = m_cornerY->text().toInt();
    if (choice >= 0)
        rec.shape.star = choice;
    if (!m_corners->text().isEmpty())
        rec.shape.vertexCount = m_corners->text().toInt();
    // A polygon leaves the stored star ratio alone, so it is still there when the user goes back
    // to a star.
    if (choice == 1 && !m_ratio->text().isEmpty())
        rec.shape.innerRadius = m_ratio->text().toDouble();
    // 2 means unchanged and must not reach rec.closed, which holds 0 or 1.
    if (m_closing != 2)
        rec.closed = m_closing;
    for (int i = 0; i < 3; ++i)
        if (m_fan[i]->isChecked())
            rec.fanVariant = i;
    // Limit may have changed a text, so the sliders are matched to the texts again.
    SlidersFromTexts();
}

void CFigShapePage::Apply()
{
    // The sheet fills the controls under its loading flag; without this test those changes would
    // be stored as if the user had made them.
    if (!m_init || m_sheet->IsLoading())
        return;
    m_sheet->ApplyToSelection(0);
}
