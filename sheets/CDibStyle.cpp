/*
 * Edits a picture's frame: whether it has one, its colour and its width, with a preview that draws
 * the frame over the picture. Each value is bound to the picture style by a StyleField, whose
 * functions read the style, write it, show a value in the control and fetch it back. User changes
 * travel the other way, from the control's signal to a repaint and then ControlChanged.
 */
#include "CDibStyle.h"

#include "CColorButton.h"
#include "CDibPreview.h"
#include "CDibSheet.h"
#include "DibPageFields.h"
#include "platform/DialogHelp.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <algorithm>

using dibpage::StyleField;

CDibStyle::CDibStyle(QWidget* parent) : CTxPropertyPage(QStringLiteral("枠"), parent)
{
    SetHelpContext(this, IDD);
    setObjectName(QStringLiteral("dibStylePage"));
    m_on = new QRadioButton(QStringLiteral("枠を付ける"), this);
    m_on->setGeometry(8, 6, 120, 20);
    m_off = new QRadioButton(QStringLiteral("枠を付けない"), this);
    m_off->setGeometry(8, 28, 120, 20);
    // The ids 0 and 1 double as the off and on values that idClicked hands to the handler below.
    auto* group = new QButtonGroup(this);
    group->addButton(m_off, 0);
    group->addButton(m_on, 1);
    auto* box = new QGroupBox(QStringLiteral("太さ・色"), this);
    box->setGeometry(140, 2, 146, 76);
    m_details = box;
    auto* colorLabel = new QLabel(QStringLiteral("色(&C)"), box);
    colorLabel->setGeometry(8, 20, 50, 20);
    m_color = new CColorButton(box);
    m_color->setObjectName(QStringLiteral("frameColor"));
    m_color->setGeometry(60, 18, 60, 22);
    auto* widthLabel = new QLabel(QStringLiteral("太さ(&W)"), box);
    widthLabel->setGeometry(8, 48, 50, 20);
    m_width = new QSpinBox(box);
    m_width->setObjectName(QStringLiteral("frameWidth"));
    m_width->setRange(0, 20);
    m_width->setGeometry(60, 46, 50, 22);
    auto* mm = new QLabel(QStringLiteral("mm"), box);
    mm->setGeometry(114, 48, 24, 20);
    m_preview = new CDibPreview(this);
    m_preview->setGeometry(8, 84, 278, 150);
    // The sheet is looked up at each call, so the preview follows a change of source without being
    // told; under any other owner there is no picture.
    m_preview->SetPicture([this]() -> CDIB* {
        auto* sheet = qobject_cast<CDibSheet*>(Owner());
        return sheet ? sheet->PreviewDIB() : nullptr;
    });
    m_preview->SetOverlay([this](QPainter& p, const QRect& r) {
        // The rectangle is empty when there is no picture, and then no frame is drawn.
        if (!m_on->isChecked() || !r.isValid())
            return;
        const COLORREF c = m_color->Color();
        // A COLORREF holds red in its lowest byte, then green, then blue: 0x0000FF is pure red.
        QPen pen(QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)));
        // The millimetre number is used directly as a pen width in pixels, so 5 draws a 5-pixel
        // line whatever the picture's scale; 0 still draws one pixel.
        pen.setWidth(std::max(1, m_width->value()));
        p.setPen(pen);
        p.drawRect(r);
    });
    setMinimumSize(292, 240);

    AddField(StyleField([](const PictureStyle& s) { return QVariant(s.frameSwitch != 0); },
                        [](PictureStyle& s, const QVariant& v) { s.frameSwitch = v.toBool(); },
                        [this](const QVariant& v) {
                            const QSignalBlocker a(m_on), b(m_off);
                            if (v.isValid())
                                (v.toBool() ? m_on : m_off)->setChecked(true);
                            m_details->setVisible(v.toBool());
                            m_preview->update();
                        },
                        [this]() -> QVariant {
                            // With neither button checked there is no choice to report, and an
                            // invalid QVariant says so.
                            if (!m_on->isChecked() && !m_off->isChecked())
                                return {};
                            return QVariant(m_on->isChecked());
                        },
                        QVariant(false)));
    AddField(StyleField([](const PictureStyle& s) { return QVariant(uint(s.frameColor)); },
                        [](PictureStyle& s, const QVariant& v) { s.frameColor = v.toUInt(); },
                        [this](const QVariant& v) {
                            // An invalid value puts the button in its no-value state, and the
                            // getter below answers invalid again for it, so an undecided colour is
                            // not turned into a real one by loading and reading back.
                            if (v.isValid())
                                m_color->SetColor(COLORREF(v.toUInt()));
                            else
                                m_color->SetNoValue();
                        },
                        [this]() -> QVariant {
                            return m_color->HasValue() ? QVariant(uint(m_color->Color()))
                                                       : QVariant();
                        },
                        QVariant(uint(0))));
    AddField(StyleField(
        [](const PictureStyle& s) { return QVariant(int(s.frameWidth)); },
        [](PictureStyle& s, const QVariant& v) { s.frameWidth = std::clamp(v.toInt(), 0, 20); },
        [this](const QVariant& v) {
            // setValue emits valueChanged when the number changes, and the handler below calls
            // ControlChanged; without the blocker, merely loading a part would count as an edit.
            const QSignalBlocker b(m_width);
            m_width->setValue(v.toInt());
        },
        [this] { return QVariant(m_width->value()); }, QVariant(0)));

    // idClicked comes from clicks and not from setChecked, so showing a loaded value does not
    // reach this handler. It therefore has to show or hide the details itself, as the field's
    // setter does when loading.
    connect(group, &QButtonGroup::idClicked, this, [this](int on) {
        m_details->setVisible(on != 0);
        m_preview->update();
        ControlChanged(0);
    });
    connect(m_color, &CColorButton::colorChosen, this, [this] {
        m_preview->update();
        ControlChanged(0);
    });
    // This fires at each change of the number, whether typed or stepped, so each one repaints the
    // preview and is reported.
    connect(m_width, &QSpinBox::valueChanged, this, [this] {
        m_preview->update();
        ControlChanged(0);
    });
}

// The width box is the one control here that takes typed text, so its focus alone decides the
// answer.
int CDibStyle::IsEditFocused() const
{
    return m_width->hasFocus() ? 1 : 0;
}
