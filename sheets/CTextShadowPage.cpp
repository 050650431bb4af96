/*
 * Builds the shadow page and ties its controls to the shadow members of a frame's text style. Each
 * AddField entry bundles four functions and a starting value: read from a part, write to a part,
 * show in the control, take from the control. User actions go through the handlers, which first
 * bring the dependent controls into line and then call ControlChanged. Slider and number box are
 * two views of one offset in tenths of a millimetre, so whichever moves updates the other.
 */
#include "CTextShadowPage.h"

#include "CTextFillControls.h"
#include "CTextSheet.h"
#include "TextPageSupport.h"

#include "carddata/FrameTextStyle.h"
#include "platform/DialogHelp.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>

using namespace textpage;

CTextShadowPage::CTextShadowPage(CTextSheet* sheet, QWidget* parent)
    : CTxPropertyPage(QStringLiteral("影"), parent), m_sheet(sheet)
{
    SetHelpContext(this, IDD);
    auto* grid = new QGridLayout(this);
    m_on = new QCheckBox(QStringLiteral("影をつける(&S)"), this);
    m_on->setObjectName(QStringLiteral("shadowOn"));
    grid->addWidget(m_on, 0, 0, 1, 2);

    auto* placeBox = new QGroupBox(QStringLiteral("影の位置"), this);
    auto* place = new QGridLayout(placeBox);
    static const char* const kAxes[2][3] = {{"水平(&H)", "左", "右"}, {"垂直(&V)", "上", "下"}};
    // Each axis takes two grid rows, the title on axis * 2 and its controls below: the vertical
    // axis (1) uses rows 2 and 3.
    for (int axis = 0; axis < 2; ++axis) {
        auto* title = new QLabel(QString::fromUtf8(kAxes[axis][0]), placeBox);
        place->addWidget(title, axis * 2, 0, 1, 3);
        place->addWidget(new QLabel(QString::fromUtf8(kAxes[axis][1]), placeBox), axis * 2 + 1, 0);
        m_slider[axis] = new QSlider(Qt::Horizontal, placeBox);
        m_slider[axis]->setObjectName(axis ? QStringLiteral("shadowSliderY")
                                           : QStringLiteral("shadowSliderX"));
        // A position is the offset in tenths of a millimetre plus 200, so 0 is -20.0 mm, 200 is no
        // offset and 400 is 20.0 mm. This must match the range of the number box.
        m_slider[axis]->setRange(0, 400);
        m_slider[axis]->setSingleStep(1);
        m_slider[axis]->setPageStep(1);
        m_slider[axis]->setTickInterval(50);
        m_slider[axis]->setTickPosition(QSlider::TicksBelow);
        m_slider[axis]->setFixedWidth(110);
        title->setBuddy(m_slider[axis]);
        place->addWidget(m_slider[axis], axis * 2 + 1, 1);
        place->addWidget(new QLabel(QString::fromUtf8(kAxes[axis][2]), placeBox), axis * 2 + 1, 2);
        m_offset[axis] = new QDoubleSpinBox(placeBox);
        m_offset[axis]->setObjectName(axis ? QStringLiteral("shadowOffsetY")
                                           : QStringLiteral("shadowOffsetX"));
        m_offset[axis]->setRange(-20.0, 20.0);
        m_offset[axis]->setDecimals(1);
        m_offset[axis]->setSingleStep(0.1);
        // A typed value that is not acceptable goes to the nearest valid one instead of back to
        // the previous value.
        m_offset[axis]->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
        SwitchAcceleratorsWithFocus(this, m_offset[axis]);
        place->addWidget(m_offset[axis], axis * 2 + 1, 3);
        place->addWidget(new QLabel(QStringLiteral("mm"), placeBox), axis * 2 + 1, 4);
    }
    grid->addWidget(placeBox, 1, 0, 1, 2);

    auto* paintBox = new QGroupBox(QStringLiteral("塗り色(&M)"), this);
    auto* paint = new QGridLayout(paintBox);
    m_group = new QButtonGroup(this);
    static const char* const kKinds[2] = {"色指定", "パターン"};
    for (int i = 0; i < 2; ++i) {
        m_radio[i] = new QRadioButton(QString::fromUtf8(kKinds[i]), paintBox);
        m_radio[i]->setObjectName(QStringLiteral("shadowKind%1").arg(i));
        m_group->addButton(m_radio[i], i);
        paint->addWidget(m_radio[i], i, 0);
    }
    // The member pointer selects the paint these controls edit; their colour, pattern and
    // background fields are added to this page's list below.
    m_fill = new CTextFillControls(&FrameTextStyle::shadowFill, QStringLiteral("shadow"), true,
                                   QStringLiteral("パターン"), QStringLiteral("背景色"), paintBox);
    paint->addWidget(m_fill, 0, 1, 3, 1);
    grid->addWidget(paintBox, 2, 0, 1, 2);
    grid->setRowStretch(3, 1);

    // ---- Fields: on, kind, colour and offsets; pattern and background only for patterns ----
    AddField({[](CTxParts* p) -> QVariant {
                  // A part without an editable text style gives an invalid value, not a shadow
                  // that is off.
                  const FrameTextStyle* s = CTextSheet::StyleOf(p);
                  return s ? QVariant(s->shadow ? 1 : 0) : QVariant();
              },
              [](CTxParts* p, const QVariant& v) {
                  if (FrameTextStyle* s = CTextSheet::StyleOf(p))
                      s->shadow = std::int16_t(v.toInt() ? 1 : 0);
              },
              [this](const QVariant& v) {
                  ShowCheck(m_on, v);
                  UpdateEnabling();
              },
              [this]() { return TakeCheck(m_on); }, QVariant(0)});
    AddField({[](CTxParts* p) -> QVariant {
                  const FrameTextStyle* s = CTextSheet::StyleOf(p);
                  return s ? QVariant(int(s->shadowFill.kind)) : QVariant();
              },
              [](CTxParts* p, const QVariant& v) {
                  if (FrameTextStyle* s = CTextSheet::StyleOf(p))
                      s->shadowFill.kind = v.toInt();
              },
              [this](const QVariant& v) {
                  // Radio ids are 0 and 1 but the stored kinds are 1 and 2. Kind 2 checks id 1 and
                  // any other valid kind checks id 0; the take function below maps them back, id 1
                  // to kind 2.
                  ShowRadio(m_group, v.isValid() ? QVariant(v.toInt() == 2 ? 1 : 0) : QVariant());
                  ShowKindControls();
              },
              [this]() -> QVariant {
                  const QVariant r = TakeRadio(m_group);
                  return r.isValid() ? QVariant(r.toInt() == 1 ? 2 : 1) : QVariant();
              },
              QVariant(1)});
    AddField(m_fill->ColorField());
    for (int axis = 0; axis < 2; ++axis) {
        std::int32_t FrameTextStyle::*member =
            axis ? &FrameTextStyle::shadowY : &FrameTextStyle::shadowX;
        AddField({[member](CTxParts* p) -> QVariant {
                      const FrameTextStyle* s = CTextSheet::StyleOf(p);
                      return s ? QVariant(int(s->*member)) : QVariant();
                  },
                  [member](CTxParts* p, const QVariant& v) {
                      if (FrameTextStyle* s = CTextSheet::StyleOf(p))
                          s->*member = std::clamp(v.toInt(), -200, 200);
                  },
                  [this, axis](const QVariant& v) {
                      ShowTenths(m_offset[axis], v);
                      // Signals stay blocked because OnSlider would treat loading a value as a
                      // user change. An invalid value has no position, so the slider rests at the
                      // centre, 200.
                      const QSignalBlocker block(m_slider[axis]);
                      m_slider[axis]->setValue(v.isValid() ? std::clamp(v.toInt(), -200, 200) + 200
                                                           : 200);
                  },
                  [this, axis]() { return TakeTenths(m_offset[axis]); }, QVariant(3)});
    }
    AddField(m_fill->PatternField());
    AddField(m_fill->BackField());

    // ---- Handlers ----
    connect(m_on, &QCheckBox::clicked, this, [this] {
        SettleCheck(m_on);
        UpdateEnabling();
        ControlChanged();
    });
    connect(m_group, &QButtonGroup::idClicked, this, [this] {
        ShowKindControls();
        ControlChanged();
    });
    for (int axis = 0; axis < 2; ++axis) {
        connect(m_slider[axis], &QSlider::valueChanged, this,
                [this, axis](int position) { OnSlider(axis, position); });
        connect(m_offset[axis], &QDoubleSpinBox::valueChanged, this,
                [this, axis] { OnOffsetTyped(axis); });
    }
    connect(m_fill, &CTextFillControls::changed, this, [this] { ControlChanged(); });
    // No signal has run yet, so the dependent controls are set once by hand.
    ShowKindControls();
    UpdateEnabling();
}

// Turns a slider position into the offset: 203 becomes 3, shown as 0.3 mm. If the box already
// holds that offset nothing is applied, which avoids a needless change; a box without a valid
// value is always filled.
void CTextShadowPage::OnSlider(int axis, int position)
{
    const QVariant old = TakeTenths(m_offset[axis]);
    const int offset = position - 200;
    if (old.isValid() && old.toInt() == offset)
        return;
    ShowTenths(m_offset[axis], offset);
    ControlChanged();
}

// Moves the slider to the typed offset: -1.5 mm is -15 tenths, position 185. The slider's signal
// is blocked so that one edit is reported once, from here. Without a valid number the slider stays
// and nothing is applied.
void CTextShadowPage::OnOffsetTyped(int axis)
{
    const QVariant tenths = TakeTenths(m_offset[axis]);
    if (!tenths.isValid())
        return;
    const QSignalBlocker block(m_slider[axis]);
    m_slider[axis]->setValue(tenths.toInt() + 200);
    ControlChanged();
}

// A partially checked box counts as on, so the controls stay usable when the check box shows
// neither a plain yes nor a plain no.
void CTextShadowPage::UpdateEnabling()
{
    const bool on = m_on->checkState() != Qt::Unchecked;
    for (int axis = 0; axis < 2; ++axis) {
        m_slider[axis]->setEnabled(on);
        m_offset[axis]->setEnabled(on);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{m_radio[0], m_radio[1], m_fill})
        w->setEnabled(on);
}

// Radio id 0 gives kind 1 and id 1 gives kind 2. With no radio checked, checkedId is -1 and the
// fill controls get kind 0.
void CTextShadowPage::ShowKindControls()
{
    const int id = m_group->checkedId();
    m_fill->ShowKind(id + 1, QStringLiteral("影の色"), QStringLiteral("前景色"));
}

CColorButton* CTextShadowPage::ColorButton() const
{
    return m_fill->ColorButton();
}

CColorButton* CTextShadowPage::BackButton() const
{
    return m_fill->BackButton();
}

CPaintStyleComboBox* CTextShadowPage::PatternCombo() const
{
    return m_fill->PatternCombo();
}
