/*
 * Builds the controls for edge blur, picture fit, trimming, rotation and fade, and ties them to a
 * CTxBackGround through AddField entries. An entry reads a value from the part, writes it back,
 * shows it in the controls and collects it from them, with a default as its last argument. User
 * actions do not touch the part: the handlers bring dependent controls into line and then call
 * ControlChanged. Code that sets controls itself must keep the rotation spin box quiet, or showing
 * a value would count as an edit. The picture adjustment takes another path: it works on a clone
 * that the sheet then installs as the new background.
 */
#include "CBackGroundStylePage.h"

#include "CBackGroundSheet.h"
#include "CDibAdjustDialog.h"
#include "CTrimmingPreview.h"
#include "TextPageSupport.h"

#include "model/CTxBackGround.h"
#include "model/CTxImageItem.h"
#include "platform/DialogHelp.h"
#include "platform/MessageBox.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QVariantList>
#include <algorithm>
#include <memory>

namespace {

// Null for a null pointer and for a part of another type, so the field functions below test the
// result before using it.
CTxBackGround* Bg(CTxParts* p)
{
    return dynamic_cast<CTxBackGround*>(p);
}

// The button ids are the indexes in texts, so checkedId() can be used directly as the stored
// level. A row needs dy 0, as for the blur levels: x 8 and dx 66 put the third button at 140.
QButtonGroup* Radios(QGroupBox* box, const QStringList& texts, int x, int y, int dx, int dy, int w)
{
    auto* group = new QButtonGroup(box);
    for (int i = 0; i < texts.size(); ++i) {
        auto* r = new QRadioButton(texts[i], box);
        r->setGeometry(x + i * dx, y + i * dy, w, 20);
        group->addButton(r, i);
    }
    return group;
}

} // namespace

// Inverse of LevelOfBlurWidth for the widths 0, 5, 10 and 20. The clamp keeps the table index
// valid: level 7 reads entry 3 and gives 20.
int CBackGroundStylePage::BlurWidthOfLevel(int level)
{
    static constexpr int kWidths[4] = {0, 5, 10, 20};
    return kWidths[std::clamp(level, 0, 3)];
}

// Widths 5 to 9 give level 1, 10 to 14 level 2, and 15 or more level 3; the first test is needed
// because 20 / 5 would be 4. The way back is not exact for widths outside the table: a stored 7
// shows as level 1 and is written back as 5.
int CBackGroundStylePage::LevelOfBlurWidth(int width)
{
    // Never above 3 nor below 0, so that a radio button is always set.
    return width >= 15 ? 3 : std::max(0, width / 5);
}

CBackGroundStylePage::CBackGroundStylePage(QWidget* parent)
    : CTxPropertyPage(QStringLiteral("調整"), parent)
{
    SetHelpContext(this, IDD);
    setObjectName(QStringLiteral("backgroundStylePage"));
    auto* blurBox = new QGroupBox(QStringLiteral("背景のフチぼかし"), this);
    blurBox->setGeometry(6, 4, 280, 72);
    m_level = Radios(
        blurBox,
        {QStringLiteral("なし"), QStringLiteral("弱"), QStringLiteral("中"), QStringLiteral("強")},
        8, 20, 66, 0, 60);
    const QString sideNames[4] = {QStringLiteral("左辺"), QStringLiteral("上辺"),
                                  QStringLiteral("右辺"), QStringLiteral("下辺")};
    for (int i = 0; i < 4; ++i) {
        m_sides[i] = new QCheckBox(sideNames[i], blurBox);
        m_sides[i]->setGeometry(8 + i * 66, 44, 60, 20);
    }
    m_fitBox = new QGroupBox(QStringLiteral("画像の配置"), this);
    m_fitBox->setGeometry(6, 80, 280, 68);
    // The ids 0 to 4 are passed to SetFitMode as they are and compared with kCustom in
    // EnableControls, so the order of the names must follow the fit mode values.
    m_fit = new QButtonGroup(m_fitBox);
    const QString fitNames[5] = {QStringLiteral("縦"), QStringLiteral("横"),
                                 QStringLiteral("ジャスト"), QStringLiteral("全体表示"),
                                 QStringLiteral("切り抜き")};
    for (int i = 0; i < 5; ++i) {
        auto* r = new QRadioButton(fitNames[i], m_fitBox);
        r->setGeometry(6 + (i % 3) * 90, 20 + (i / 3) * 22, 86, 20);
        m_fit->addButton(r, i);
    }
    m_trimBox = new QGroupBox(QStringLiteral("切り抜き"), this);
    m_trimBox->setGeometry(6, 152, 280, 180);
    m_trim = new CTrimmingPreview(m_trimBox);
    m_trim->setGeometry(8, 18, 264, 124);
    // The owner is looked up when the preview asks, not here, so the page can be built before it
    // belongs to a sheet. Without a sheet there is no picture, and below an empty label rectangle.
    m_trim->SetPicture([this]() -> CDIB* {
        auto* sheet = qobject_cast<CBackGroundSheet*>(Owner());
        return sheet ? sheet->PagePicture() : nullptr;
    });
    m_trim->SetLabelRect([this]() -> DRect {
        auto* sheet = qobject_cast<CBackGroundSheet*>(Owner());
        return sheet ? sheet->LabelRect() : DRect{};
    });
    auto* rotLabel = new QLabel(QStringLiteral("回転"), m_trimBox);
    rotLabel->setGeometry(8, 150, 30, 20);
    m_slider = new QSlider(Qt::Horizontal, m_trimBox);
    m_slider->setRange(0, 359);
    m_slider->setTickInterval(30);
    m_slider->setPageStep(30);
    m_slider->setTickPosition(QSlider::TicksBelow);
    m_slider->setGeometry(40, 148, 84, 24);
    m_rotation = new QSpinBox(m_trimBox);
    m_rotation->setObjectName(QStringLiteral("rotation"));
    m_rotation->setRange(0, 359);
    m_rotation->setGeometry(128, 148, 52, 22);
    auto* deg = new QLabel(QStringLiteral("度"), m_trimBox);
    deg->setGeometry(182, 150, 16, 20);
    m_reset = new QPushButton(QStringLiteral("リセット(&R)"), m_trimBox);
    m_reset->setObjectName(QStringLiteral("trimReset"));
    m_reset->setGeometry(198, 148, 78, 22);
    // Two rows of two: four labels of this length do not fit one row of the frame.
    m_fadeBox = new QGroupBox(QStringLiteral("淡く"), this);
    m_fadeBox->setGeometry(6, 336, 280, 70);
    m_fade = new QButtonGroup(m_fadeBox);
    const QString fadeNames[4] = {QStringLiteral("しない"), QStringLiteral("やや淡く"),
                                  QStringLiteral("中くらい"), QStringLiteral("ごく淡く")};
    for (int i = 0; i < 4; ++i) {
        auto* r = new QRadioButton(fadeNames[i], m_fadeBox);
        r->setGeometry(8 + (i % 2) * 130, 20 + (i / 2) * 22, 120, 20);
        m_fade->addButton(r, i);
    }
    m_adjust = new QPushButton(QStringLiteral("画像調整(&I)"), this);
    m_adjust->setObjectName(QStringLiteral("adjustPicture"));
    m_adjust->setGeometry(6, 412, 110, 24);
    setMinimumSize(292, 442);

    // Edge blur: level x 16 + side bits.
    AddField({[](CTxParts* p) -> QVariant {
                  // Level and sides travel as one value, so a change of either is one field
                  // change. Width 10 with side bits 5 (left and right) becomes 2 * 16 + 5 = 37.
                  CTxBackGround* bg = Bg(p);
                  if (!bg)
                      return {};
                  const BlockEffectStyle& e = bg->GetBlockEffect();
                  return LevelOfBlurWidth(e.blur) * 16 + (e.options & 15);
              },
              [](CTxParts* p, const QVariant& v) {
                  CTxBackGround* bg = Bg(p);
                  if (!bg)
                      return;
                  // The style is copied, changed and set back whole, so the members not named here
                  // keep their values.
                  BlockEffectStyle e = bg->GetBlockEffect();
                  const int level = v.toInt() / 16;
                  e.blur = BlurWidthOfLevel(level);
                  // Only the low four bits are replaced; the other option bits stay. Value 37
                  // gives level 2 and sides 5, while at level 0 the side bits are cleared whatever
                  // the boxes say.
                  e.options = std::uint16_t((e.options & ~15u) | (level > 0 ? v.toInt() & 15 : 0));
                  bg->SetBlockEffect(e);
              },
              [this](const QVariant& v) {
                  // An invalid value counts as 0 for the side boxes, but the radio group is given
                  // an invalid variant instead of level 0.
                  const int value = v.isValid() ? v.toInt() : 0;
                  // OnLevel compares the next click with this, so it must follow each load; a
                  // stale level would make OnLevel set or clear the wrong sides.
                  m_shownLevel = value / 16;
                  textpage::ShowRadio(m_level, v.isValid() ? QVariant(m_shownLevel) : QVariant());
                  for (int i = 0; i < 4; ++i) {
                      const QSignalBlocker b(m_sides[i]);
                      // Bit i belongs to box i: 1 left, 2 top, 4 right, 8 bottom. The collecting
                      // function below uses the same order.
                      m_sides[i]->setChecked(value & (1 << i));
                      m_sides[i]->setEnabled(m_shownLevel > 0);
                  }
              },
              [this]() -> QVariant {
                  // The group answers -1 while no level is checked; the field then yields an
                  // invalid value instead of a made-up level.
                  const int level = m_level->checkedId();
                  if (level < 0)
                      return {};
                  int sides = 0;
                  for (int i = 0; i < 4; ++i)
                      if (m_sides[i]->isChecked())
                          sides |= 1 << i;
                  return level * 16 + sides;
              },
              QVariant(0)});
    // Whether the background shows a picture (read only: enables the picture controls).
    AddField({[](CTxParts* p) -> QVariant {
                  // Both conditions count: a background can hold a picture while its fill kind is
                  // not 4, and then the picture controls stay off. The field has no write
                  // function, since its value follows from the others.
                  CTxBackGround* bg = Bg(p);
                  return bg ? QVariant(bg->GetPaintStyle().fillKind == 4 && bg->GetPicture())
                            : QVariant();
              },
              nullptr,
              [this](const QVariant& v) {
                  // An invalid value turns into false, so the picture controls are also off when
                  // there is no background to read.
                  m_hasPicture = v.toBool();
                  EnableControls();
              },
              [this] { return QVariant(m_hasPicture); }, QVariant(false)});
    // The fit field also decides whether trimming is possible, so showing it runs EnableControls.
    // The picture field above does the same, and the outcome is right whichever of the two is
    // shown last.
    AddField({[](CTxParts* p) -> QVariant {
                  CTxBackGround* bg = Bg(p);
                  return bg ? QVariant(bg->GetFitMode()) : QVariant();
              },
              [](CTxParts* p, const QVariant& v) {
                  if (CTxBackGround* bg = Bg(p))
                      bg->SetFitMode(v.toInt());
              },
              [this](const QVariant& v) {
                  textpage::ShowRadio(m_fit, v);
                  EnableControls();
              },
              [this]() -> QVariant {
                  return m_fit->checkedId() >= 0 ? QVariant(m_fit->checkedId()) : QVariant();
              },
              QVariant(int(CTxBackGround::kCover))});
    AddField({[](CTxParts* p) -> QVariant {
                  CTxBackGround* bg = Bg(p);
                  return bg ? QVariant(int(bg->GetPictureStyle().rotation)) : QVariant();
              },
              [](CTxParts* p, const QVariant& v) {
                  // An angle outside 0 to 359 is ignored and the old one stays; the display
                  // function below clamps instead, because the controls must show something.
                  if (CTxBackGround* bg = Bg(p); bg && v.toInt() >= 0 && v.toInt() <= 359)
                      bg->GetPictureStyle().rotation = v.toInt();
              },
              [this](const QVariant& v) {
                  // Without the blockers setValue would reach the spin box handler, and loading
                  // would be reported as a user change. That handler also feeds the preview, so
                  // the preview gets its angle directly here.
                  const QSignalBlocker b(m_rotation), c(m_slider);
                  const int r = std::clamp(v.toInt(), 0, 359);
                  m_rotation->setValue(r);
                  m_slider->setValue(r);
                  m_trim->SetRotation(r);
              },
              [this] { return QVariant(m_rotation->value()); }, QVariant(0)});
    AddField({[](CTxParts* p) -> QVariant {
                  CTxBackGround* bg = Bg(p);
                  return bg ? QVariant(bg->GetPictureStyle().lightTone) : QVariant();
              },
              [](CTxParts* p, const QVariant& v) {
                  // The button id is the stored tone, 0 for no fading up to 3 for the palest.
                  if (CTxBackGround* bg = Bg(p))
                      bg->GetPictureStyle().lightTone = std::clamp(v.toInt(), 0, 3);
              },
              [this](const QVariant& v) { textpage::ShowRadio(m_fade, v); },
              [this]() -> QVariant {
                  return m_fade->checkedId() >= 0 ? QVariant(m_fade->checkedId()) : QVariant();
              },
              QVariant(0)});
    // The trimming frame: size and offset percents of the picture style.
    AddField({[](CTxParts* p) -> QVariant {
                  CTxBackGround* bg = Bg(p);
                  if (!bg)
                      return {};
                  const PictureStyle& s = bg->GetPictureStyle();
                  return QVariantList{s.sizeX, s.sizeY, s.offsetX, s.offsetY};
              },
              [](CTxParts* p, const QVariant& v) {
                  CTxBackGround* bg = Bg(p);
                  // An invalid variant turns into an empty list, so the size test also keeps the
                  // part unchanged when there is no value.
                  const QVariantList l = v.toList();
                  if (!bg || l.size() != 4)
                      return;
                  // A reference into the background: the assignments take effect at once, with no
                  // setter call. Sizes are kept at 1 percent or more, while offsets may be
                  // negative.
                  PictureStyle& s = bg->GetPictureStyle();
                  s.sizeX = std::max(1, l[0].toInt());
                  s.sizeY = std::max(1, l[1].toInt());
                  s.offsetX = l[2].toInt();
                  s.offsetY = l[3].toInt();
              },
              [this](const QVariant& v) {
                  const QVariantList l = v.toList();
                  // Stays at the default Values when the list does not hold exactly four numbers.
                  CTrimmingPreview::Values t;
                  if (l.size() == 4)
                      t = {l[0].toInt(), l[1].toInt(), l[2].toInt(), l[3].toInt()};
                  m_trim->SetValues(t);
              },
              [this] {
                  const CTrimmingPreview::Values t = m_trim->GetValues();
                  return QVariant(QVariantList{t.sizeX, t.sizeY, t.offsetX, t.offsetY});
              },
              QVariant(QVariantList{100, 100, 0, 0})});

    // The clicked signals come from user clicks, not from setChecked, so loading values into the
    // groups and boxes does not run these handlers.
    connect(m_level, &QButtonGroup::idClicked, this, [this](int level) { OnLevel(level); });
    for (QCheckBox* side : m_sides)
        connect(side, &QCheckBox::clicked, this, [this] { OnSide(); });
    connect(m_fit, &QButtonGroup::idClicked, this, [this] {
        EnableControls();
        ControlChanged(2);
    });
    connect(m_fade, &QButtonGroup::idClicked, this, [this] { ControlChanged(2); });
    // The slider only drives the spin box, whose handler does the rest. Moving it to 90 sets the
    // box to 90, and that handler updates the preview and calls ControlChanged once; the blocker
    // there stops the signal from coming back.
    connect(m_slider, &QSlider::valueChanged, this, [this](int v) { m_rotation->setValue(v); });
    connect(m_rotation, &QSpinBox::valueChanged, this, [this](int v) {
        const QSignalBlocker b(m_slider);
        m_slider->setValue(v);
        m_trim->SetRotation(v);
        ControlChanged(2);
    });
    connect(m_reset, &QPushButton::clicked, this, [this] {
        {
            // Muted so that the reset is reported once, by the ControlChanged below, after angle
            // and frame are both back at their defaults. Unmuted, the spin box would report a
            // half-done reset first.
            const QSignalBlocker b(m_rotation), c(m_slider);
            m_rotation->setValue(0);
            m_slider->setValue(0);
        }
        m_trim->SetRotation(0);
        m_trim->SetValues({});
        ControlChanged(2);
    });
    // A finished drag of the trimming frame is one change.
    connect(m_trim, &CTrimmingPreview::frameDropped, this, [this] { ControlChanged(2); });
    connect(m_adjust, &QPushButton::clicked, this, [this] { OnAdjustPicture(); });
}

// Keeps the side boxes in step with the level. Going from level 0 to 2 checks all four sides, from
// 2 to 3 keeps the user's choice, and going to 0 clears and disables them. A click on the level
// already shown leaves the sides alone but still reports a change.
void CBackGroundStylePage::OnLevel(int level)
{
    if (level != m_shownLevel) {
        // From none to a level: every side; back to none: no side.
        const bool all = m_shownLevel == 0 && level > 0;
        for (QCheckBox* side : m_sides) {
            if (level == 0 || all)
                side->setChecked(level > 0);
            side->setEnabled(level > 0);
        }
        m_shownLevel = level;
    }
    ControlChanged(2);
}

// Reports the change first and shows the notice afterwards, so the choice counts even though it
// has no visible effect. The notice needs a level above 0, no checked side and a visible page.
void CBackGroundStylePage::OnSide()
{
    ControlChanged(2);
    bool any = false;
    for (QCheckBox* side : m_sides)
        any = any || side->isChecked();
    if (m_level->checkedId() > 0 && !any && isVisible())
        AfxMessageBox(
            QStringLiteral("どの辺も指定しない場合は、フチぼかしが無いのと同じになります。"),
            MB_OK);
}

// Reads the state of the fit frame, which EnableControls sets from m_hasPicture. Qt also answers
// false while a parent widget is disabled.
bool CBackGroundStylePage::PictureControlsEnabled() const
{
    return m_fitBox->isEnabled();
}

// Fit and fade need a picture; the trimming frame needs the custom fit as well. It reads
// m_hasPicture and the checked fit button, so it must run after either of them changes.
void CBackGroundStylePage::EnableControls()
{
    const bool trimming = m_hasPicture && m_fit->checkedId() == CTxBackGround::kCustom;
    m_fitBox->setEnabled(m_hasPicture);
    m_fadeBox->setEnabled(m_hasPicture);
    m_trimBox->setEnabled(trimming);
    // The preview is told separately, in addition to the enabled state it inherits from its frame.
    m_trim->SetActive(trimming);
    m_adjust->setEnabled(m_hasPicture);
}

void CBackGroundStylePage::OnAdjustPicture()
{
    auto* sheet = qobject_cast<CBackGroundSheet*>(Owner());
    // The button is disabled without a picture, but this method is public and can be called
    // directly.
    if (!sheet || !m_hasPicture)
        return;
    // Only the first edited part is looked at; an empty list gives null, which the next test
    // catches along with a missing picture or bitmap.
    auto* present = dynamic_cast<CTxBackGround*>(
        sheet->EditedParts().empty() ? nullptr : sheet->EditedParts().front());
    if (!present || !present->GetPicture() || !present->GetPicture()->GetDIB())
        return;
    // A deep copy: the dialog previews the copy's own picture.
    std::unique_ptr<CTxBackGround> copy(static_cast<CTxBackGround*>(present->Clone(0)));
    // Must come before the style is read, so that the dialog starts with the values stored from
    // the sheet and not just those of the present background.
    sheet->StoreToParts(copy.get());
    PictureStyle style = copy->GetPictureStyle();
    if (!CDibAdjustDialog::Adjust(this, copy->GetPicture()->GetDIB(), style))
        return; // cancelled: the copy goes
    // The dialog edits a separate style, which reaches the copy only after it was accepted.
    copy->GetPictureStyle() = style;
    // Ownership goes to the sheet, which takes the background over or deletes it, so the copy must
    // not be touched after this call.
    sheet->ApplyBackGround(copy.release());
}
