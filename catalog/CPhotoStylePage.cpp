/*
 * Shows and edits how a photo lies on the card: edge blur, fit, trimming, rotation and fading.
 * Activate loads the edited background into members and from there into the controls. A user's
 * change goes the other way, through ReadControls into the members and on to Apply, which calls
 * the sheet. StoreToBackGround writes the members into the background, while trimming size and
 * offset have no members here and go straight into it. EnableControls and UpdateLayout judge by
 * the members, so these must be up to date before either is called.
 */
#include "CPhotoStylePage.h"

#include "graphics/CDIB.h"
#include "model/CTxBackGround.h"
#include "model/CTxImageItem.h"
#include "platform/Cp932.h"
#include "platform/DialogHelp.h"
#include "platform/MessageBox.h"
#include "res/StringTable.h"
#include "sheets/CTrimmingPreview.h"
#include "sheets/TextPageSupport.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <algorithm>

namespace {

// Gives each button its index in texts as id, so checkedId() can be stored directly as level, fit
// mode or fade. The grid fills row by row: with 3 columns and dx 90, button 4 lands in column 1,
// row 1, at x 98, y 42.
QButtonGroup* Radios(QGroupBox* box, const QStringList& texts, int columns, int dx, int w)
{
    auto* group = new QButtonGroup(box);
    for (int i = 0; i < texts.size(); ++i) {
        auto* r = new QRadioButton(texts[i], box);
        r->setGeometry(8 + (i % columns) * dx, 20 + (i / columns) * 22, w, 20);
        group->addButton(r, i);
    }
    return group;
}

// The default label: a business card, should the sheet not give one.
constexpr DRect kCardLabel{-455, -275, 455, 275};

} // namespace

// Levels 0 to 3 stand for widths 0, 5, 10 and 15. The division drops the remainder, so 7 shows as
// level 1, while 20 gives 4 and is capped at 3.
int CPhotoStylePage::LevelOfBlurWidth(int width)
{
    // A width set elsewhere (20 for 強 on the background page) still shows a level.
    return std::clamp(width / 5, 0, 3);
}

CPhotoStylePage::CPhotoStylePage(QWidget* parent) : QWidget(parent)
{
    SetHelpContext(this, IDD);
    setObjectName(QStringLiteral("photoStylePage"));
    m_pBlurBox = new QGroupBox(ResString(42241), this);
    m_pBlurBox->setGeometry(6, 4, 280, 70);
    m_pLevel = Radios(
        m_pBlurBox,
        {QStringLiteral("なし"), QStringLiteral("弱"), QStringLiteral("中"), QStringLiteral("強")},
        4, 66, 60);
    const QString sideNames[4] = {QStringLiteral("左辺"), QStringLiteral("上辺"),
                                  QStringLiteral("右辺"), QStringLiteral("下辺")};
    for (int i = 0; i < 4; ++i) {
        m_pSides[i] = new QCheckBox(sideNames[i], m_pBlurBox);
        m_pSides[i]->setGeometry(8 + i * 66, 44, 60, 20);
        // clicked comes from the user's action and not from setChecked, so showing stored values
        // does not run OnSide. The same holds for idClicked of the radio groups below.
        connect(m_pSides[i], &QCheckBox::clicked, this, [this] { OnSide(); });
    }

    m_pFitBox = new QGroupBox(QStringLiteral("画像の配置"), this);
    m_pFitBox->setGeometry(6, 78, 280, 68);
    m_pFit = Radios(m_pFitBox,
                    {QStringLiteral("縦"), QStringLiteral("横"), QStringLiteral("ジャスト"),
                     QStringLiteral("全体表示"), QStringLiteral("切り抜き")},
                    3, 90, 86);

    m_pPreview = new CTrimmingPreview(this);
    m_pPreview->setGeometry(6, 150, 150, 112);
    m_pPreview->SetPercents(CTrimmingPreview::Percents::kTruncated);
    // Both callbacks look up the background and the site when they are called, so a later
    // SetBackGround or SetSite is seen without setting them again.
    m_pPreview->SetPicture([this]() -> CDIB* {
        return HasPicture() ? m_pBackGround->GetPicture()->GetDIB() : nullptr;
    });
    m_pPreview->SetLabelRect([this] { return m_site.labelRect ? m_site.labelRect() : kCardLabel; });
    // Every drag step is stored into the edited background; the release applies.
    connect(m_pPreview, &CTrimmingPreview::frameMoved, this, [this] { StoreFrame(); });
    connect(m_pPreview, &CTrimmingPreview::frameDropped, this, [this] {
        StoreFrame();
        Apply();
    });
    m_pRotationLabels[0] = new QLabel(QStringLiteral("回転"), this);
    m_pRotationLabels[0]->setGeometry(162, 150, 40, 18);
    m_pSlider = new QSlider(Qt::Horizontal, this);
    m_pSlider->setObjectName(QStringLiteral("rotationSlider"));
    m_pSlider->setRange(0, 359);
    m_pSlider->setTickInterval(30);
    m_pSlider->setPageStep(30);
    m_pSlider->setTickPosition(QSlider::TicksBelow);
    m_pSlider->setGeometry(162, 168, 122, 24);
    m_pRotationLabels[1] = new QLabel(QStringLiteral("0"), this);
    m_pRotationLabels[1]->setGeometry(162, 192, 30, 16);
    m_pRotationLabels[2] = new QLabel(QStringLiteral("359"), this);
    m_pRotationLabels[2]->setGeometry(262, 192, 30, 16);
    m_pRotation = new QSpinBox(this);
    m_pRotation->setObjectName(QStringLiteral("rotation"));
    m_pRotation->setRange(0, 359);
    m_pRotation->setGeometry(162, 212, 60, 22);
    // The filter lets the page see the box's focus changes, on which it switches the accelerators.
    m_pRotation->installEventFilter(this);
    m_pRotationLabels[3] = new QLabel(QStringLiteral("度"), this);
    m_pRotationLabels[3]->setGeometry(226, 214, 20, 18);
    m_pReset = new QPushButton(QStringLiteral("リセット(&R)"), this);
    m_pReset->setObjectName(QStringLiteral("trimReset"));
    m_pReset->setGeometry(162, 240, 96, 22);

    m_pFadeBox = new QGroupBox(QStringLiteral("淡く"), this);
    m_pFadeBox->setGeometry(6, 266, 280, 70);
    m_pFade = Radios(m_pFadeBox,
                     {QStringLiteral("しない"), QStringLiteral("やや淡く"),
                      QStringLiteral("中くらい"), QStringLiteral("ごく淡く")},
                     2, 130, 120);
    setMinimumSize(292, 340);

    connect(m_pLevel, &QButtonGroup::idClicked, this, [this] { OnLevel(); });
    // ReadControls has to come first: whether trimming applies depends on m_nFit, which decides
    // both the enabled controls and the preview's state.
    connect(m_pFit, &QButtonGroup::idClicked, this, [this] {
        ReadControls();
        Apply();
        EnableControls();
        UpdateLayout();
    });
    connect(m_pFade, &QButtonGroup::idClicked, this, [this] {
        ReadControls();
        Apply();
    });
    // The slider rewrites the box, whose change applies.
    connect(m_pSlider, &QSlider::valueChanged, this, [this](int v) { m_pRotation->setValue(v); });
    connect(m_pRotation, &QSpinBox::valueChanged, this, [this](int v) { OnRotation(v); });
    connect(m_pReset, &QPushButton::clicked, this, [this] { OnReset(); });
    // No background is set yet, so everything that needs a picture starts disabled.
    EnableControls();
}

CPhotoStylePage::~CPhotoStylePage() = default;

// Each test guards the one after it: the background before its paint style, the picture before its
// DIB, the DIB before IsEmpty. A true result therefore also proves m_pBackGround non-null, which
// StoreFrame relies on.
bool CPhotoStylePage::HasPicture() const
{
    return m_pBackGround && m_pBackGround->GetPaintStyle().fillKind == 4 &&
        m_pBackGround->GetPicture() && m_pBackGround->GetPicture()->GetDIB() &&
        !m_pBackGround->GetPicture()->GetDIB()->IsEmpty();
}

// Tests the page's own m_nFit and not the background's fit mode, so a newly clicked fit counts as
// soon as ReadControls has run.
bool CPhotoStylePage::TrimmingApplies() const
{
    return HasPicture() && m_nFit == CTxBackGround::kCustom;
}

// The order matters: members are loaded first, then shown, and enabling and layout are worked out
// from them last. Without a background the members keep their values and are still shown.
void CPhotoStylePage::Activate()
{
    m_bInitialised = true;
    LoadFromBackGround();
    ShowValues();
    EnableControls();
    UpdateLayout();
}

void CPhotoStylePage::Refresh()
{
    if (m_bInitialised)
        Activate();
}

void CPhotoStylePage::LoadFromBackGround()
{
    if (!m_pBackGround)
        return;
    const BlockEffectStyle& e = m_pBackGround->GetBlockEffect();
    m_nLevel = LevelOfBlurWidth(e.blur);
    // The low four bits of options are the sides: bit 0 left, bit 1 top, bit 2 right, bit 3
    // bottom, the order of m_pSides.
    m_nSides = e.options & 15;
    m_nFit = m_pBackGround->GetFitMode();
    // The cast drops any fraction and the clamp keeps the range of slider and box, so 360 shows as
    // 359.
    m_nRotation = std::clamp(int(m_pBackGround->GetPictureStyle().rotation), 0, 359);
    m_nFade = m_pBackGround->GetPictureStyle().lightTone;
}

// m_bLoading turns Apply into a no-op while the controls are filled, so showing stored values is
// not applied as a change.
void CPhotoStylePage::ShowValues()
{
    m_bLoading = true;
    textpage::ShowRadio(m_pLevel, m_nLevel);
    for (int i = 0; i < 4; ++i) {
        const QSignalBlocker b(m_pSides[i]);
        m_pSides[i]->setChecked(m_nSides & (1 << i));
    }
    textpage::ShowRadio(m_pFit, m_nFit);
    textpage::ShowRadio(m_pFade, m_nFade);
    {
        // Both are blocked because each one's valueChanged leads to the other. Unblocked, the box
        // would also run OnRotation, which reads all the controls back into the members.
        const QSignalBlocker b(m_pRotation), c(m_pSlider);
        m_pRotation->setValue(m_nRotation);
        m_pSlider->setValue(m_nRotation);
    }
    m_bLoading = false;
}

// checkedId() is -1 when no button of a group is checked; the member then keeps its value, so a
// stored value without a button survives. The side bits are rebuilt from zero: left and right
// ticked give 1 | 4 = 5.
void CPhotoStylePage::ReadControls()
{
    if (m_pLevel->checkedId() >= 0)
        m_nLevel = m_pLevel->checkedId();
    m_nSides = 0;
    for (int i = 0; i < 4; ++i)
        if (m_pSides[i]->isChecked())
            m_nSides |= 1 << i;
    if (m_pFit->checkedId() >= 0)
        m_nFit = m_pFit->checkedId();
    if (m_pFade->checkedId() >= 0)
        m_nFade = m_pFade->checkedId();
    m_nRotation = m_pRotation->value();
}

// The side boxes need a level above 0, and as children of the blur box they are also disabled with
// it when there is no picture.
void CPhotoStylePage::EnableControls()
{
    const bool picture = HasPicture();
    const bool trimming = TrimmingApplies();
    m_pBlurBox->setEnabled(picture);
    for (QCheckBox* side : m_pSides)
        side->setEnabled(m_nLevel > 0);
    m_pFitBox->setEnabled(picture);
    m_pFadeBox->setEnabled(picture);
    m_pPreview->setEnabled(trimming);
    for (QLabel* label : m_pRotationLabels)
        label->setEnabled(trimming);
    m_pSlider->setEnabled(trimming);
    m_pRotation->setEnabled(trimming);
    m_pReset->setEnabled(trimming);
}

// Size and offset come from the background, but the angle comes from m_nRotation, so the preview
// can turn before the new angle is stored.
void CPhotoStylePage::UpdateLayout()
{
    if (m_pBackGround) {
        const PictureStyle& s = m_pBackGround->GetPictureStyle();
        m_pPreview->SetValues({s.sizeX, s.sizeY, s.offsetX, s.offsetY});
    }
    m_pPreview->SetRotation(m_nRotation);
    m_pPreview->SetActive(TrimmingApplies());
}

// Trimming size and offset are not written here, since StoreFrame and the resets put them into the
// background directly.
int CPhotoStylePage::StoreToBackGround()
{
    if (!m_bInitialised || !m_pBackGround)
        return 0;
    BlockEffectStyle e = m_pBackGround->GetBlockEffect();
    e.blur = BlurWidthOfLevel(m_nLevel);
    // Replaces just the four side bits and keeps the others: options 0x73 with sides 5 becomes
    // 0x75.
    e.options = std::uint16_t((e.options & ~15u) | unsigned(m_nSides & 15));
    m_pBackGround->SetBlockEffect(e);
    m_pBackGround->SetFitMode(m_nFit);
    if (m_nRotation >= 0 && m_nRotation <= 359)
        m_pBackGround->GetPictureStyle().rotation = m_nRotation;
    m_pBackGround->GetPictureStyle().lightTone = m_nFade;
    return 1;
}

// Keeps the trimming only if the kCustom fit is in force and the name, encoded as CP932, equals
// the stored path. A false flag leaves everything as it is.
void CPhotoStylePage::ResetTrimming(bool flag)
{
    if (!m_bInitialised || !flag || !m_pBackGround)
        return;
    const QString name = m_site.photoName ? m_site.photoName() : QString();
    // A name CP932 cannot hold is stored with '?' in place: another photo may bear it as well.
    if (TrimmingApplies() && cp932::CanEncode(name) &&
        m_pBackGround->GetPicturePath() == cp932::FromQString(name))
        return;
    PictureStyle& s = m_pBackGround->GetPictureStyle();
    s.sizeX = s.sizeY = 100;
    s.offsetX = s.offsetY = 0;
    s.rotation = 0.0;
    m_nRotation = 0;
    // With the signals blocked, setting 0 does not run OnRotation, so this reset does not call
    // Apply by itself.
    const QSignalBlocker b(m_pRotation), c(m_pSlider);
    m_pRotation->setValue(0);
    m_pSlider->setValue(0);
}

int CPhotoStylePage::IsEditFocused() const
{
    return m_pRotation->hasFocus() ? 1 : 0;
}

// Only watches the focus events: each is passed on to the base class, so the box still handles it.
bool CPhotoStylePage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pRotation && m_site.switchAccelerators) {
        if (event->type() == QEvent::FocusIn)
            m_site.switchAccelerators(1);
        else if (event->type() == QEvent::FocusOut)
            m_site.switchAccelerators(0);
    }
    return QWidget::eventFilter(watched, event);
}

// Does nothing before the first Activate, while ShowValues fills the controls, or without an apply
// callback, so handlers may call it unconditionally.
void CPhotoStylePage::Apply()
{
    if (m_bInitialised && !m_bLoading && m_site.apply)
        m_site.apply(2);
}

void CPhotoStylePage::OnLevel()
{
    const int old = m_nLevel;
    ReadControls();
    // Going from なし to 中 gives level 2 with sides 15; going from 中 to 強 leaves the ticks alone.
    // ShowValues must put the new sides into the boxes, because the next ReadControls takes them
    // from there.
    if (m_nLevel != old) {
        // Back to none: no side; from none to a level: every side.
        if (m_nLevel == 0)
            m_nSides = 0;
        else if (old == 0)
            m_nSides = 15;
        ShowValues();
    }
    Apply();
    EnableControls();
}

// The notice comes after Apply and does not undo anything: the empty choice of sides stands.
void CPhotoStylePage::OnSide()
{
    ReadControls();
    Apply();
    if (m_nLevel > 0 && m_nSides == 0)
        AfxMessageBox(
            QStringLiteral("どの辺も指定しない場合は、フチぼかしが無いのと同じになります。"),
            MB_OK);
}

// Typing in the box and moving the slider both end here, as the slider only sets the box. Blocking
// the slider keeps its signal from setting the box again.
void CPhotoStylePage::OnRotation(int value)
{
    {
        const QSignalBlocker b(m_pSlider);
        m_pSlider->setValue(value);
    }
    ReadControls();
    Apply();
    UpdateLayout();
}

// Unlike ResetTrimming, this resets without conditions and applies the result. Size and offset are
// written to the background here because StoreToBackGround does not cover them.
void CPhotoStylePage::OnReset()
{
    if (!m_pBackGround)
        return;
    PictureStyle& s = m_pBackGround->GetPictureStyle();
    s.sizeX = s.sizeY = 100;
    s.offsetX = s.offsetY = 0;
    s.rotation = 0.0;
    m_nRotation = 0;
    ShowValues();
    UpdateLayout();
    Apply();
}

// Takes size and offset only; the rotation belongs to the slider and box. It does not call Apply,
// so steps during a drag change the background without a request to the sheet.
void CPhotoStylePage::StoreFrame()
{
    if (!HasPicture())
        return;
    const CTrimmingPreview::Values v = m_pPreview->GetValues();
    PictureStyle& s = m_pBackGround->GetPictureStyle();
    s.sizeX = v.sizeX;
    s.sizeY = v.sizeY;
    s.offsetX = v.offsetX;
    s.offsetY = v.offsetY;
}
