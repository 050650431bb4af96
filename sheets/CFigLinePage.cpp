/*
 * Edits the line and arrowhead settings of a figure. Load fills the controls from a record and
 * Gather writes them back into one, clamping the typed numbers on the way. User changes end in
 * Apply, which calls the sheet's ApplyToSelection unless the sheet is loading. Each number has an
 * edit and a slider that follow each other, with signals blocked where one would set off the
 * other. Until the page is first shown m_init is false, and Refresh, Gather and Apply do nothing.
 */
#include "CFigLinePage.h"

#include "CColorButton.h"
#include "CLineStyleComboBox.h"

#include "model/CTxBezierParts.h"
#include "model/CTxPolyParts.h"
#include "platform/DialogHelp.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <cmath>

namespace {

QString Tenths(double v)
{
    return QString::asprintf("%.1f", v);
}

// The picture of an arrowhead kind: a short line ending in the head at the left.
QPixmap ArrowPicture(int kind)
{
    QPixmap pm(34, 14);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1.2));
    p.setBrush(Qt::black);
    const QPointF tip(3, 7);
    // The shaft begins at x = 8, behind the tip at x = 3, so that it does not show in front of the
    // filled heads. The open head of kind 0 joins the two with a line of its own.
    p.drawLine(QPointF(8, 7), QPointF(33, 7));
    switch (kind) {
    case 0:
        p.drawLine(tip, QPointF(12, 2));
        p.drawLine(tip, QPointF(12, 12));
        p.drawLine(tip, QPointF(12, 7));
        break;
    case 1: p.drawPolygon(QPolygonF({tip, QPointF(13, 2), QPointF(13, 12)})); break;
    case 2: p.drawPolygon(QPolygonF({tip, QPointF(14, 2), QPointF(10, 7), QPointF(14, 12)})); break;
    default: p.drawEllipse(QPointF(7, 7), 4, 4); break;
    }
    return pm;
}

QSlider* MakeSlider(QWidget* parent, int lo, int hi, const QRect& r, const char* name)
{
    auto* s = new QSlider(Qt::Horizontal, parent);
    s->setRange(lo, hi);
    s->setGeometry(r);
    s->setObjectName(QLatin1String(name));
    return s;
}

QLineEdit* MakeEdit(QWidget* parent, const QRect& r, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setGeometry(r);
    e->setObjectName(QLatin1String(name));
    return e;
}

QLabel* MakeLabel(QWidget* parent, const QString& text, const QRect& r)
{
    auto* l = new QLabel(text, parent);
    l->setGeometry(r);
    return l;
}

} // namespace

CFigLinePage::CFigLinePage(CFigureSheet* sheet)
    : CTxPropertyPage(QStringLiteral("図形")), m_sheet(sheet)
{
    SetHelpContext(this, IDD);
    setMinimumSize(290, 250);
    MakeLabel(this, QStringLiteral("線種"), QRect(6, 8, 40, 20));
    m_kind = new CLineStyleComboBox(this);
    m_kind->setObjectName(QStringLiteral("lineKind"));
    // Kinds are added in order from 0, so the index in the list is the line kind itself. Load and
    // Gather depend on this.
    for (int kind = 0; kind <= 5; ++kind)
        m_kind->AddItem(kind);
    m_kind->setGeometry(48, 6, 130, 22);
    MakeLabel(this, QStringLiteral("色"), QRect(190, 8, 20, 20));
    m_color = new CColorButton(this);
    m_color->setObjectName(QStringLiteral("lineColor"));
    m_color->setGeometry(212, 6, 60, 22);
    MakeLabel(this, QStringLiteral("太さ(mm)"), QRect(6, 38, 60, 20));
    m_width = MakeEdit(this, QRect(70, 36, 46, 22), "lineWidth");
    // The width and length sliders count tenths of a millimetre, so 100 stands for 10.0 mm. The
    // angle slider counts whole degrees.
    m_widthSlider = MakeSlider(this, 0, 100, QRect(122, 36, 150, 22), "lineWidthSlider");

    auto* box = new QGroupBox(QStringLiteral("矢印"), this);
    box->setGeometry(4, 66, 280, 180);
    // The heads and the positions share one parent box. Without two button groups all eight radio
    // buttons would exclude one another.
    auto* heads = new QButtonGroup(this);
    for (int i = 0; i < 4; ++i) {
        m_head[i] = new QRadioButton(box);
        m_head[i]->setIcon(QIcon(ArrowPicture(i)));
        m_head[i]->setIconSize(QSize(34, 14));
        m_head[i]->setObjectName(QStringLiteral("arrowKind%1").arg(i));
        m_head[i]->setGeometry(8 + 66 * i, 20, 64, 22);
        heads->addButton(m_head[i], i);
    }
    static const char* const kPos[4] = {"なし", "始点", "終点", "両端"};
    auto* positions = new QButtonGroup(this);
    for (int i = 0; i < 4; ++i) {
        m_pos[i] = new QRadioButton(QString::fromUtf8(kPos[i]), box);
        m_pos[i]->setObjectName(QStringLiteral("arrowPos%1").arg(i));
        m_pos[i]->setGeometry(8 + 66 * i, 50, 64, 22);
        positions->addButton(m_pos[i], i);
    }
    MakeLabel(box, QStringLiteral("角度(度)"), QRect(8, 88, 60, 20));
    m_angle = MakeEdit(box, QRect(70, 86, 46, 22), "arrowAngle");
    m_angleSlider = MakeSlider(box, 1, 80, QRect(122, 86, 150, 22), "arrowAngleSlider");
    MakeLabel(box, QStringLiteral("長さ(mm)"), QRect(8, 122, 60, 20));
    m_length = MakeEdit(box, QRect(70, 120, 46, 22), "arrowLength");
    m_lengthSlider = MakeSlider(box, 0, 100, QRect(122, 120, 150, 22), "arrowLengthSlider");

    connect(m_kind, &QComboBox::activated, this, [this] {
        if (!isVisible())
            return;
        UpdateEnabling();
        Apply();
    });
    connect(m_color, &CColorButton::colorChosen, this, [this] {
        if (isVisible())
            Apply();
    });
    // A typed number is applied once it is whole and in range (the slider follows), the text
    // left as the user types it; whatever stands when the editing ends is applied, clamped.
    auto typed = [this](QLineEdit* edit, QSlider* slider, bool tenths) {
        connect(edit, &QLineEdit::textEdited, this, [=, this](const QString& t) {
            if (!isVisible())
                return;
            bool ok = false;
            const double v = tenths ? t.toDouble(&ok) : double(t.toInt(&ok));
            // The slider position for the text: "2.5" gives int(25.5) = 25. Text that is no
            // number, or lies outside the slider's range, is left alone until the editing ends.
            const int pos = tenths ? int(10 * v + 0.5) : int(v);
            if (!ok || pos < slider->minimum() || pos > slider->maximum())
                return;
            {
                // Without the blocker the slider's valueChanged would rewrite the text under the
                // user's cursor.
                const QSignalBlocker b(slider);
                slider->setValue(pos);
            }
            // m_typing tells Gather which edit to leave as it is, so it is set just for the
            // duration of this Apply.
            m_typing = edit;
            Apply();
            m_typing = nullptr;
            m_typedText = t;
        });
        connect(edit, &QLineEdit::editingFinished, this, [=, this] {
            // editingFinished also comes when the focus leaves an edit nobody typed in, and that
            // must not apply anything. setText clears the modified flag as well.
            if (!edit->isModified())
                return;
            edit->setModified(false);
            // Text already applied while typing is not applied twice. Typing "25" as a width
            // applies "2" at the first key and skips "25" because 250 is past the slider's end;
            // here "25" differs from "2", so it is applied and cut to 10.0.
            if (edit->text() != m_typedText)
                Apply();
            m_typedText.clear();
        });
    };
    typed(m_width, m_widthSlider, true);
    typed(m_length, m_lengthSlider, true);
    typed(m_angle, m_angleSlider, false);
    // A moved slider writes its value into the edit first, because Gather reads the edits and not
    // the sliders.
    connect(m_widthSlider, &QSlider::valueChanged, this, [this](int v) {
        m_width->setText(Tenths(v / 10.0));
        Apply();
    });
    connect(m_lengthSlider, &QSlider::valueChanged, this, [this](int v) {
        m_length->setText(Tenths(v / 10.0));
        Apply();
    });
    connect(m_angleSlider, &QSlider::valueChanged, this, [this](int v) {
        m_angle->setText(QString::number(v));
        Apply();
    });
    connect(heads, &QButtonGroup::idClicked, this, [this] { Apply(); });
    connect(positions, &QButtonGroup::idClicked, this, [this] {
        UpdateEnabling();
        Apply();
    });
}

void CFigLinePage::showEvent(QShowEvent* event)
{
    CTxPropertyPage::showEvent(event);
    // The set-up runs at the first showing only; later showings keep the state of the controls.
    if (!m_init)
        OnInitDialog();
}

void CFigLinePage::OnInitDialog()
{
    // Must be set before Refresh, which returns at once while it is false.
    m_init = true;
    Refresh();
}

int CFigLinePage::Position() const
{
    for (int i = 0; i < 4; ++i)
        if (m_pos[i]->isChecked())
            return i;
    // With no button checked the answer is 0, which is なし.
    return 0;
}

int CFigLinePage::HeadKind() const
{
    for (int i = 0; i < 4; ++i)
        if (m_head[i]->isChecked())
            return i;
    return 0;
}

void CFigLinePage::Load(const CFigureSheet::Records& rec)
{
    // Keeps the filling of these controls from being taken for user input. The sliders are set
    // afterwards, from the texts, in Refresh.
    const QSignalBlocker b1(m_kind), b2(m_width), b3(m_angle), b4(m_length);
    m_type = rec.figureType;
    // A kind the list does not have selects nothing; Gather then leaves the record's kind as it
    // is.
    m_kind->setCurrentIndex(rec.line.kind >= 0 && rec.line.kind <= 5 ? rec.line.kind : -1);
    m_color->SetColor(rec.line.color);
    // Widths and lengths are recorded in tenths of a millimetre, so 25 is shown as "2.5". A width
    // of zero is shown as a plain "0".
    m_width->setText(rec.line.width == 0 ? QStringLiteral("0") : Tenths(rec.line.width / 10));
    m_pos[std::clamp(rec.arrow.ends, 0, 3)]->setChecked(true);
    m_head[std::clamp(rec.arrow.headKind, 0, 3)]->setChecked(true);
    m_angle->setText(QString::number(rec.arrow.angle));
    // The length code has no control. It is kept here so that Gather can write it back unchanged.
    m_lengthCode = rec.arrow.lengthCode;
    m_length->setText(Tenths(rec.arrow.length / 10));
    Refresh();
}

void CFigLinePage::SetFigureType(int type)
{
    m_type = type;
    Refresh();
}

void CFigLinePage::Refresh()
{
    if (!m_init)
        return;
    SlidersFromTexts();
    UpdateEnabling();
    m_color->update();
}

void CFigLinePage::SlidersFromTexts()
{
    // Moving a slider normally rewrites its text and applies it; blocked, the sliders just follow
    // the texts. "2.5" puts the width slider at 25.
    const QSignalBlocker b1(m_widthSlider), b2(m_angleSlider), b3(m_lengthSlider);
    m_widthSlider->setValue(int(m_width->text().toDouble() * 10));
    m_angleSlider->setValue(m_angle->text().toInt());
    m_lengthSlider->setValue(int(m_length->text().toDouble() * 10));
}

bool CFigLinePage::ArrowsAllowed() const
{
    CTxParts* part = m_sheet->EditedPart();
    // Arrowheads need a line with ends. With no part being edited, or no type set, the controls
    // stay usable.
    if (!part || m_type == 0 || m_type == CFigureSheet::kTypeLine ||
        m_type == CFigureSheet::kTypeArc)
        return true;
    if (m_type == CFigureSheet::kTypePoly || m_type == CFigureSheet::kTypeBezier) {
        // Polygons and Bezier curves qualify only while they are open, so the part itself has to
        // be asked.
        if (auto* p = dynamic_cast<CTxPolyParts*>(part))
            return !p->IsClosed();
        if (auto* p = dynamic_cast<CTxBezierParts*>(part))
            return !p->IsClosed();
    }
    return false;
}

void CFigLinePage::UpdateEnabling()
{
    // Kind 0 has neither colour nor width. An unlisted kind has index -1 and keeps both enabled.
    const bool line = m_kind->currentIndex() != 0;
    m_color->setEnabled(line);
    m_width->setEnabled(line);
    m_widthSlider->setEnabled(line);
    const bool arrows = ArrowsAllowed();
    for (int i = 0; i < 4; ++i) {
        m_head[i]->setEnabled(arrows);
        m_pos[i]->setEnabled(arrows);
    }
    // Angle and length are disabled for the position なし only when a part is being edited. Without
    // one they can still be set.
    const bool sizes = arrows && !(m_sheet->EditedPart() && Position() == 0);
    for (QWidget* w : {static_cast<QWidget*>(m_angle), static_cast<QWidget*>(m_angleSlider),
                       static_cast<QWidget*>(m_length), static_cast<QWidget*>(m_lengthSlider)})
        w->setEnabled(sizes);
}

void CFigLinePage::Gather(CFigureSheet::Records& rec)
{
    if (!m_init)
        return;
    const QSignalBlocker b1(m_width), b2(m_angle), b3(m_length);
    // The texts are clamped and rewritten, except the one the user is typing into.
    auto rewrite = [this](QLineEdit* edit, const QString& text) {
        if (edit != m_typing)
            edit->setText(text);
    };
    // Width 0..10.0 mm.
    double width = m_width->text().toDouble();
    // An empty text is not rewritten, and further down it leaves the recorded value untouched.
    if (width < 0)
        rewrite(m_width, QStringLiteral("0"));
    else if (width > 10.0)
        rewrite(m_width, Tenths(10.0));
    else if (!m_width->text().isEmpty())
        rewrite(m_width, Tenths(width));
    const int position = Position();
    if (position != 0) {
        if (!m_angle->text().isEmpty()) {
            const int a = m_angle->text().toInt();
            if (a < 1)
                rewrite(m_angle, QStringLiteral("1"));
            else if (a > 80)
                rewrite(m_angle, QStringLiteral("80"));
        }
        // The length is held within 0 to 10.0 mm: "12" becomes "10.0".
        const double len = m_length->text().toDouble();
        if (!m_length->text().isEmpty())
            rewrite(m_length, Tenths(std::clamp(len, 0.0, 10.0)));
    }
    rec.line.kind = m_kind->currentIndex() >= 0 ? m_kind->currentIndex() : rec.line.kind;
    if (rec.line.kind != 0) {
        // Converts to tenths of a millimetre and rounds to three decimals to remove floating-point
        // residue, so "2.5" is stored as 25. With kind 0 the record keeps its old width and
        // colour.
        if (!m_width->text().isEmpty())
            rec.line.width = std::round(m_width->text().toDouble() * 10 * 1000) / 1000;
        rec.line.color = m_color->Color();
    }
    rec.arrow.ends = position;
    // Without arrowheads the kind, angle and length in the record stay as they were.
    if (position != 0) {
        rec.arrow.headKind = HeadKind();
        const QString at = m_angle->text();
        static constexpr int kCodes[4] = {15, 30, 45, 60};
        // Codes 0 to 3 stand for the angles 15, 30, 45 and 60, and 4 for any other: "30" gives
        // code 1, "40" gives code 4. The angle itself is stored as well.
        rec.arrow.angleCode = 4;
        for (int i = 0; i < 4; ++i)
            if (!at.isEmpty() && at == QString::number(kCodes[i]))
                rec.arrow.angleCode = i;
        if (!at.isEmpty())
            rec.arrow.angle = at.toInt();
        rec.arrow.lengthCode = m_lengthCode;
        if (!m_length->text().isEmpty())
            rec.arrow.length = std::round(m_length->text().toDouble() * 10 * 1000) / 1000;
    }
    // The texts may have been clamped above, so the sliders are set to match them again.
    SlidersFromTexts();
}

void CFigLinePage::Apply()
{
    // Loading a record changes the controls too; without this test those changes would be applied
    // back to the selection.
    if (!m_init || m_sheet->IsLoading())
        return;
    m_sheet->ApplyToSelection(0);
}
