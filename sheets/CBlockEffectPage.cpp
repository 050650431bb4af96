/*
 * Edits a part's transparency, blur width and circle cut through three fields. The current values
 * live in variant members, not in the controls, so that "no value" can be told from 0. Loading
 * fills the members and controls with m_syncing set, which mutes the handlers; user input updates
 * the members and calls ControlChanged only when a value really differs. Slider, edit box and
 * arrow buttons all lead to the same transparency value. The circle field has an effect only after
 * SetCircleAccess has supplied its functions and OfferCircle has enabled it.
 */
#include "CBlockEffectPage.h"

#include "CTxPropertySheet.h"

#include "model/CTxParts.h"
#include "platform/DialogHelp.h"
#include "platform/MessageBox.h"
#include "res/StringTable.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

// Selects accelerator table 1 while the user types in the edit box and table 0 afterwards. Does
// nothing for a page without an owner or an owner without a site.
void SwitchAccelerators(CTxPropertyPage* page, int typing)
{
    if (page && page->Owner() && page->Owner()->Site())
        page->Owner()->Site()->SelectAccelTable(typing ? 1 : 0);
}

// A width other than 0 also turns on all sides. Width 0 leaves the options as they were, so an
// earlier choice of sides is not lost.
void CBlockEffectPage::StoreInto(BlockEffectStyle& effect, int transparency, int blur)
{
    effect.transparency = transparency;
    effect.blur = blur;
    if (blur != 0)
        effect.options = BlockEffectStyle::kAllSides;
}

CBlockEffectPage::CBlockEffectPage(QWidget* parent)
    : CTxPropertyPage(QStringLiteral("ブロック効果"), parent)
{
    SetHelpContext(this, IDD);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(8, 8, 8, 8);

    m_transparency = new QSlider(Qt::Horizontal, this);
    m_transparency->setObjectName(QStringLiteral("transparencySlider"));
    m_transparency->setRange(0, kMaxTransparency);
    m_transparency->setTickInterval(10);
    m_transparency->setTickPosition(QSlider::TicksBelow);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("transparencyEdit"));
    m_edit->setFixedWidth(m_edit->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 12);
    // Lets eventFilter see the focus changes of the edit box, which switch the accelerators and
    // tidy the text.
    m_edit->installEventFilter(this);
    m_up = new QToolButton(this);
    m_up->setObjectName(QStringLiteral("transparencyUp"));
    m_up->setArrowType(Qt::UpArrow);
    // Holding the button down sends repeated clicks, and each one is a step in OnSpin.
    m_up->setAutoRepeat(true);
    m_down = new QToolButton(this);
    m_down->setObjectName(QStringLiteral("transparencyDown"));
    m_down->setArrowType(Qt::DownArrow);
    m_down->setAutoRepeat(true);
    for (QToolButton* b : {m_up, m_down})
        b->setFixedSize(16, 11);
    auto* spin = new QVBoxLayout;
    spin->setSpacing(0);
    spin->addWidget(m_up);
    spin->addWidget(m_down);

    m_blur = new QSlider(Qt::Horizontal, this);
    m_blur->setObjectName(QStringLiteral("blurSlider"));
    m_blur->setRange(0, kMaxBlurStep);
    m_blur->setTickInterval(1);
    m_blur->setTickPosition(QSlider::TicksBelow);
    m_blur->setPageStep(1);

    m_circle = new QCheckBox(QStringLiteral("円で型抜き"), this);
    m_circle->setObjectName(QStringLiteral("cutCircle"));

    grid->addWidget(new QLabel(QStringLiteral("透過率"), this), 0, 0);
    grid->addWidget(m_transparency, 0, 1);
    grid->addWidget(m_edit, 0, 2);
    grid->addLayout(spin, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("%"), this), 0, 4);
    grid->addWidget(new QLabel(QStringLiteral("フチぼかし"), this), 1, 0);
    grid->addWidget(m_blur, 1, 1);
    grid->addWidget(m_circle, 2, 0, 1, 5);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(3, 1);

    // Transparency.
    AddField({[](CTxParts* p) -> QVariant { return p->GetBlockEffect().transparency; },
              [this](CTxParts* p, const QVariant& v) {
                  if (!IsCreated())
                      return; // a page never shown leaves the part as it is
                  // The style is read, changed and set back whole, so blur and options survive a
                  // change of transparency.
                  BlockEffectStyle e = p->GetBlockEffect();
                  e.transparency = v.toInt();
                  p->SetBlockEffect(e);
              },
              [this](const QVariant& v) {
                  // Kept as it came, even when invalid. The slider cannot show "no value" and goes
                  // to 0, while the edit box is left empty.
                  m_transparencyValue = v;
                  m_syncing = true;
                  m_transparency->setValue(v.isValid() ? v.toInt() : 0);
                  m_edit->setText(v.isValid() ? QString::number(v.toInt()) : QString());
                  m_syncing = false;
                  EnableControls();
              },
              [this]() { return m_transparencyValue; }, QVariant(0)});
    // Blur width.
    AddField({[](CTxParts* p) -> QVariant { return p->GetBlockEffect().blur; },
              [this](CTxParts* p, const QVariant& v) {
                  if (!IsCreated())
                      return;
                  BlockEffectStyle e = p->GetBlockEffect();
                  // Passes the part's own transparency back in, so only the blur, and with it the
                  // sides, can change.
                  StoreInto(e, e.transparency, v.toInt());
                  p->SetBlockEffect(e);
              },
              [this](const QVariant& v) {
                  m_blurValue = v;
                  m_syncing = true;
                  // A width between two steps shows as the lower step, but m_blurValue keeps the
                  // exact width until a slider event or a typed transparency replaces it.
                  m_blur->setValue(v.isValid() ? v.toInt() / kBlurStep : 0);
                  m_syncing = false;
              },
              [this]() { return m_blurValue; }, QVariant(0)});
    // Cut as a circle: only where the owner keeps the value.
    AddField({[this](CTxParts* p) -> QVariant {
                  // A negative answer means that the part has no such value; a missing read
                  // function is treated the same way. Of the other answers only 1 counts as set.
                  const int v = m_readCircle ? m_readCircle(p) : -1;
                  return v < 0 ? QVariant() : QVariant(v == 1 ? 1 : 0);
              },
              [this](CTxParts* p, const QVariant& v) {
                  // While the circle is not offered, 0 is written whatever value was loaded.
                  if (IsCreated() && m_writeCircle)
                      m_writeCircle(p, m_offersCircle ? v.toInt() : 0);
              },
              [this](const QVariant& v) {
                  m_circleValue = v;
                  m_syncing = true;
                  m_circle->setChecked(m_offersCircle && v.toInt() == 1);
                  m_syncing = false;
              },
              [this]() { return m_circleValue; }, QVariant()});

    connect(m_transparency, &QSlider::valueChanged, this, [this] { OnSliderEvent(true); });
    // A release counts even without movement. When no value was loaded the slider stands at 0 and
    // valueChanged cannot report a choice of 0; the release does. After an ordinary drag the
    // values are already stored, and the release reports nothing new.
    connect(m_transparency, &QSlider::sliderReleased, this, [this] { OnSliderEvent(true); });
    connect(m_blur, &QSlider::valueChanged, this, [this] { OnSliderEvent(false); });
    connect(m_blur, &QSlider::sliderReleased, this, [this] { OnSliderEvent(false); });
    // textChanged also fires when the program sets the text. OnSpin relies on that, and the
    // loading code has to set m_syncing because of it.
    connect(m_edit, &QLineEdit::textChanged, this, [this] { OnEditChanged(); });
    connect(m_up, &QToolButton::clicked, this, [this] { OnSpin(1); });
    connect(m_down, &QToolButton::clicked, this, [this] { OnSpin(-1); });
    connect(m_circle, &QCheckBox::clicked, this, [this] {
        if (m_syncing)
            return;
        // Compared with the stored value and not with the box's former look: an unchecked box may
        // stand for "no value", and that differs from a chosen 0.
        const QVariant was = m_circleValue;
        m_circleValue = m_circle->isChecked() ? 1 : 0;
        if (m_circleValue != was)
            ControlChanged();
    });
    EnableControls();
}

// Without a read function the field loads as invalid, and without a write function nothing is
// stored.
void CBlockEffectPage::SetCircleAccess(std::function<int(CTxParts*)> read,
                                       std::function<void(CTxParts*, int)> write)
{
    m_readCircle = std::move(read);
    m_writeCircle = std::move(write);
}

void CBlockEffectPage::OfferCircle()
{
    m_offersCircle = 1;
    EnableControls();
}

// The controls are on only for the owner's state codes 0 and 2; without an owner the code is -1
// and all are off. The circle box must have been offered as well.
void CBlockEffectPage::EnableControls()
{
    const int state = Owner() ? Owner()->GetStateCode() : -1;
    const bool on = state == 0 || state == 2;
    for (QWidget* w : std::initializer_list<QWidget*>{m_transparency, m_blur, m_edit, m_up, m_down})
        w->setEnabled(on);
    m_circle->setEnabled(on && m_offersCircle);
}

// Tests IsCreated first, so a page that was never shown answers 0.
int CBlockEffectPage::IsEditFocused() const
{
    return IsCreated() && m_edit->hasFocus() ? 1 : 0;
}

void CBlockEffectPage::showEvent(QShowEvent* event)
{
    CTxPropertyPage::showEvent(event);
    // The owner's state may have changed while the page was hidden, and the call in the
    // constructor may have come before there was an owner.
    EnableControls();
}

// Only watches: each event goes on to the base class, so the edit box still handles its own focus
// changes.
bool CBlockEffectPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_edit) {
        if (event->type() == QEvent::FocusIn) {
            SwitchAccelerators(this, 1);
        } else if (event->type() == QEvent::FocusOut) {
            SwitchAccelerators(this, 0);
            // The box shows what the slider holds once the user has left it.
            if (m_transparencyValue.isValid())
                SetEditValue(m_transparency->value());
        }
    }
    return CTxPropertyPage::eventFilter(watched, event);
}

// Returns early when the text already matches, because setText would move the cursor to the end.
// m_syncing keeps the new text from being handled as typing.
void CBlockEffectPage::SetEditValue(int value)
{
    const QString text = QString::number(value);
    if (m_edit->text() == text)
        return;
    m_syncing = true;
    m_edit->setText(text);
    m_syncing = false;
}

// Handles both sliders. The arguments of ControlChanged are not needed to tell them apart, as the
// members already hold the new values.
void CBlockEffectPage::OnSliderEvent(bool fromTransparency)
{
    if (m_syncing)
        return;
    // The old values are saved before they are overwritten, for the comparison at the end.
    const QVariant t = m_transparencyValue, b = m_blurValue;
    // The moved slider gives its value; the other one too where it has one (a loaded blur
    // between two steps takes the step the slider shows).
    if (fromTransparency || m_transparencyValue.isValid())
        m_transparencyValue = m_transparency->value();
    if (!fromTransparency || m_blurValue.isValid())
        m_blurValue = m_blur->value() * kBlurStep;
    if (fromTransparency)
        SetEditValue(m_transparency->value());
    if (t != m_transparencyValue || b != m_blurValue)
        ControlChanged();
}

// Runs at each change of the text, not just when the user has finished. An empty text keeps the
// last value, and one that is not a number brings a message and changes nothing.
void CBlockEffectPage::OnEditChanged()
{
    if (m_syncing || !IsCreated())
        return;
    const QString text = m_edit->text().trimmed();
    if (text.isEmpty())
        return; // the user is about to type a number
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok) {
        ShowMessageBox(ResString(61712), MB_OK | MB_ICONEXCLAMATION, 61712);
        return;
    }
    // A number out of range is reported but not dropped: the nearest limit is applied below, and
    // the edit box keeps the typed text until it loses the focus.
    if (value < 0 || value > kMaxTransparency)
        ShowMessageBox(ResString(61714).arg(0).arg(kMaxTransparency), MB_OK | MB_ICONEXCLAMATION,
                       61714);
    // The slider limits the value to its range.
    const QVariant t = m_transparencyValue, b = m_blurValue;
    // Muted because the slider's handler would write the clamped number into the edit box while
    // the user is typing, and would report the change a second time.
    m_syncing = true;
    m_transparency->setValue(std::clamp(value, 0, kMaxTransparency));
    m_syncing = false;
    m_transparencyValue = m_transparency->value();
    // As with the sliders, a loaded blur between two steps now takes the step shown. An invalid
    // one stays invalid.
    if (m_blurValue.isValid())
        m_blurValue = m_blur->value() * kBlurStep;
    // Typing "050" over "50" changes the text but not the value, so nothing is reported.
    if (t != m_transparencyValue || b != m_blurValue)
        ControlChanged();
}

// Starts from the text in the edit box, or from the slider when the text is not a number. "41" and
// a delta of 1 give 42. An empty box with the slider at 0 gives 1 going up and 0 going down.
void CBlockEffectPage::OnSpin(int delta)
{
    bool ok = false;
    int value = m_edit->text().trimmed().toInt(&ok);
    if (!ok)
        value = m_transparency->value();
    value = std::clamp(value + delta, 0, kMaxTransparency);
    // At a limit the text stays the same, no change signal follows, and so nothing is applied
    // again.
    m_edit->setText(QString::number(value)); // applies through the edit's change
}
