/*
 * Edits the contrast, brightness, gamma and colouring of a picture style and previews them on the
 * sheet's picture. Each value is tied to its control by a StyleField, and a change by the user
 * runs Renew and then ControlChanged. The preview fetches its picture from Adjusted, which builds
 * a changed copy on demand and keeps it until Renew drops it or the source picture changes.
 */
#include "CDibBright.h"

#include "CColorButton.h"
#include "CDibPreview.h"
#include "CDibSheet.h"
#include "DibPageFields.h"

#include "graphics/CDIB.h"
#include "platform/DialogHelp.h"

#include <QButtonGroup>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <algorithm>
#include <cmath>

using dibpage::StyleField;

namespace {

QSlider* ToneSlider(QWidget* parent, int y, const char* name)
{
    auto* s = new QSlider(Qt::Horizontal, parent);
    s->setObjectName(QLatin1String(name));
    // The same limits as the clamp in the style fields, so the slider can show every value they
    // store.
    s->setRange(-100, 100);
    s->setSingleStep(1);
    s->setPageStep(10);
    s->setGeometry(110, y, 140, 22);
    return s;
}

} // namespace

CDibBright::CDibBright(QWidget* parent) : CTxPropertyPage(QStringLiteral("明るさ調整"), parent)
{
    SetHelpContext(this, IDD);
    setObjectName(QStringLiteral("dibBrightPage"));
    auto* cLabel = new QLabel(QStringLiteral("コントラスト  弱"), this);
    cLabel->setGeometry(8, 8, 100, 20);
    m_contrast = ToneSlider(this, 6, "contrast");
    auto* cStrong = new QLabel(QStringLiteral("強"), this);
    cStrong->setGeometry(254, 8, 20, 20);
    auto* bLabel = new QLabel(QStringLiteral("明るさ  暗"), this);
    bLabel->setGeometry(8, 36, 100, 20);
    m_brightness = ToneSlider(this, 34, "brightness");
    auto* bLight = new QLabel(QStringLiteral("明"), this);
    bLight->setGeometry(254, 36, 20, 20);
    auto* gLabel = new QLabel(QStringLiteral("ガンマ"), this);
    gLabel->setGeometry(8, 64, 60, 20);
    m_gamma = new QDoubleSpinBox(this);
    m_gamma->setObjectName(QStringLiteral("gamma"));
    m_gamma->setRange(0.01, 5.0);
    m_gamma->setDecimals(2);
    m_gamma->setSingleStep(0.01);
    m_gamma->setGeometry(110, 62, 70, 22);
    m_mono = new QButtonGroup(this);
    const QString names[4] = {QStringLiteral("なし"), QStringLiteral("白黒"),
                              QStringLiteral("セピア"), QStringLiteral("色")};
    // Each as wide as its text needs, the last one's colour button beside it.
    const int lefts[4] = {8, 62, 116, 182}, widths[4] = {52, 52, 64, 60};
    for (int i = 0; i < 4; ++i) {
        auto* r = new QRadioButton(names[i], this);
        r->setGeometry(lefts[i], 92, widths[i], 20);
        // The button ids 0 to 3 are the values stored in colorizeSwitch.
        m_mono->addButton(r, i);
    }
    m_color = new CColorButton(this);
    m_color->setObjectName(QStringLiteral("monoColor"));
    m_color->setGeometry(248, 90, 40, 22);
    m_reset = new QPushButton(QStringLiteral("リセット(&R)"), this);
    m_reset->setObjectName(QStringLiteral("toneReset"));
    m_reset->setGeometry(8, 118, 90, 24);
    m_preview = new CDibPreview(this);
    m_preview->setGeometry(8, 148, 278, 120);
    // The preview is given a function instead of a picture, so it asks again whenever it needs one
    // and no pointer to a dropped copy is stored here.
    m_preview->SetPicture([this] { return Adjusted(); });
    setMinimumSize(292, 272);

    // Makes the field for one integer member: read it from a style, write it clamped, show it on
    // the slider, and read the slider back.
    auto intField = [this](std::int32_t PictureStyle::*m, QSlider* slider) {
        return StyleField(
            [m](const PictureStyle& s) { return QVariant(int(s.*m)); },
            [m](PictureStyle& s, const QVariant& v) { s.*m = std::clamp(v.toInt(), -100, 100); },
            [this, slider](const QVariant& v) {
                // Showing a stored value must not pass for a change by the user, so the slider's
                // signal is blocked. That also skips its Renew, which is therefore called
                // directly.
                const QSignalBlocker b(slider);
                slider->setValue(v.toInt());
                Renew();
            },
            [slider] { return QVariant(slider->value()); }, QVariant(0));
    };
    AddField(intField(&PictureStyle::contrast, m_contrast));
    AddField(intField(&PictureStyle::brightness, m_brightness));
    AddField(StyleField(
        [](const PictureStyle& s) { return QVariant(s.gamma); },
        [](PictureStyle& s, const QVariant& v) { s.gamma = std::clamp(v.toDouble(), 0.01, 5.0); },
        [this](const QVariant& v) {
            const QSignalBlocker b(m_gamma);
            // An invalid variant would convert to 0, which the box would raise to 0.01; the
            // neutral gamma 1.0 is shown instead.
            m_gamma->setValue(v.isValid() ? v.toDouble() : 1.0);
            Renew();
        },
        [this] { return QVariant(m_gamma->value()); }, QVariant(1.0)));
    AddField(StyleField(
        [](const PictureStyle& s) { return QVariant(int(s.colorizeSwitch)); },
        [](PictureStyle& s, const QVariant& v) { s.colorizeSwitch = std::clamp(v.toInt(), 0, 3); },
        [this](const QVariant& v) {
            const QSignalBlocker b(m_mono);
            // An id without a button leaves the previous choice checked.
            if (QAbstractButton* r = m_mono->button(v.toInt()))
                r->setChecked(true);
            m_color->setVisible(v.toInt() == 3);
            Renew();
        },
        [this]() -> QVariant {
            // With no button checked the id is -1, which is answered as an invalid variant and not
            // as a choice.
            return m_mono->checkedId() >= 0 ? QVariant(m_mono->checkedId()) : QVariant();
        },
        QVariant(0)));
    AddField(StyleField([](const PictureStyle& s) { return QVariant(uint(s.colorizeColor)); },
                        [](PictureStyle& s, const QVariant& v) { s.colorizeColor = v.toUInt(); },
                        [this](const QVariant& v) {
                            m_color->SetColor(COLORREF(v.toUInt()));
                            Renew();
                        },
                        [this] { return QVariant(uint(m_color->Color())); }, QVariant(uint(0))));

    for (QSlider* s : {m_contrast, m_brightness})
        connect(s, &QSlider::valueChanged, this, [this] {
            Renew();
            ControlChanged(0);
        });
    connect(m_gamma, &QDoubleSpinBox::valueChanged, this, [this] {
        Renew();
        ControlChanged(0);
    });
    connect(m_mono, &QButtonGroup::idClicked, this, [this](int kind) {
        // Choices 1 and 2 have fixed colours, stored in the colour button because the colour field
        // reads it from there. kSepia, 0x4080C0, is red C0, green 80 and blue 40 in COLORREF
        // order. Choice 3 starts from whatever colour the button holds.
        if (kind == 1)
            m_color->SetColor(0);
        else if (kind == 2)
            m_color->SetColor(kSepia);
        m_color->setVisible(kind == 3);
        Renew();
        ControlChanged(0);
    });
    connect(m_color, &CColorButton::colorChosen, this, [this] {
        Renew();
        ControlChanged(0);
    });
    connect(m_reset, &QPushButton::clicked, this, [this] { OnReset(); });
}

CDibBright::~CDibBright()
{
    // Taken out of the unique_ptr first, so that its destructor does not delete a bitmap that
    // ReleaseShared has already dealt with.
    CDIB* dib = m_adjusted.release();
    CDIB::ReleaseShared(dib);
}

void CDibBright::OnReset()
{
    {
        // With the signals blocked, the reset is reported once at the end and not once for each
        // control.
        const QSignalBlocker a(m_contrast), b(m_brightness), c(m_gamma), d(m_mono);
        m_contrast->setValue(0);
        m_brightness->setValue(0);
        m_gamma->setValue(1.0);
        m_mono->button(0)->setChecked(true);
    }
    m_color->SetColor(0);
    m_color->hide();
    Renew();
    ControlChanged(0);
}

// Only drops the cached copy; the new one is built when the preview next asks Adjusted. Clearing
// m_adjustedFrom leaves no pointer to the old source.
void CDibBright::Renew()
{
    CDIB* dib = m_adjusted.release();
    CDIB::ReleaseShared(dib);
    m_adjustedFrom = nullptr;
    m_preview->update();
}

// Answers null without a sheet or a picture. The result stays owned by the page or the sheet, and
// a copy is valid only until the next Renew.
CDIB* CDibBright::Adjusted()
{
    auto* sheet = qobject_cast<CDibSheet*>(Owner());
    CDIB* source = sheet ? sheet->PreviewDIB() : nullptr;
    if (!source)
        return nullptr;
    // The cache is checked against the source pointer, not against the control values, so every
    // change of a control has to go through Renew.
    if (!m_adjusted || m_adjustedFrom != source) {
        CDIB* old = m_adjusted.release();
        CDIB::ReleaseShared(old);
        PictureStyle s;
        // Transparency is switched off, so the preview copy shows the tone and colour settings
        // alone.
        s.transparentSwitch = 0;
        s.contrast = m_contrast->value();
        s.brightness = m_brightness->value();
        s.gamma = m_gamma->value();
        // With no button checked, the id -1 becomes 0, the choice without colouring.
        s.colorizeSwitch = std::max(0, m_mono->checkedId());
        s.colorizeColor = m_color->Color();
        m_adjusted.reset(CTxImageParts::BuildAdjustedCopy(*source, s));
        m_adjustedFrom = source;
    }
    // When no copy could be built the unchanged source is shown, and the next call tries again.
    return m_adjusted ? m_adjusted.get() : source;
}

int CDibBright::IsEditFocused() const
{
    // The gamma box is the one control here that takes typed text; the sliders do not count.
    return m_gamma->hasFocus() ? 1 : 0;
}
