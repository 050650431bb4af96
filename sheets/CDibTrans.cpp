/*
 * Runs the page that makes chosen colours of a picture see-through. The constructor builds the
 * controls and registers three fields, each a set of functions that carry one value between a
 * PictureStyle and the controls: the on/off switch, the four colours and the tolerance. The
 * colours live in m_colors rather than in a widget; the swatches draw from it, and a click on one
 * moves m_current, the index that PickColor and ClearCurrent write to. User edits end in
 * ControlChanged(0), while the functions that load the controls block signals or just repaint, so
 * loading does not count as an edit.
 */
#include "CDibTrans.h"

#include "CDibPreview.h"
#include "CDibSheet.h"
#include "CProgramCursors.h"
#include "DibPageFields.h"
#include "platform/DialogHelp.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVariantList>
#include <algorithm>

using dibpage::StyleField;

namespace {

// One transparent-colour swatch: its colour, or crossed out when it holds none.
class TransSwatch : public QWidget {
public:
    TransSwatch(CDibTrans* page, int index, QWidget* parent)
        : QWidget(parent), m_page(page), m_index(index)
    { }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QRect r = rect().adjusted(1, 1, -1, -1);
        const COLORREF c = m_page->SwatchColor(m_index);
        if (c == PictureStyle::kNoColor) {
            p.fillRect(r, palette().button());
            p.setPen(Qt::black);
            p.drawLine(r.topLeft(), r.bottomRight());
            p.drawLine(r.topRight(), r.bottomLeft());
        } else {
            // A COLORREF keeps red in its low byte, so 0x0000FF becomes QColor(255, 0, 0).
            p.fillRect(r, QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)));
        }
        // The frame is drawn last, over the fill or the cross, so the current swatch stays marked
        // even when it holds no colour.
        if (m_page->CurrentSwatch() == m_index) {
            QPen pen(Qt::black);
            pen.setWidth(2);
            p.setPen(pen);
            p.drawRect(r.adjusted(1, 1, -1, -1));
        }
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
            m_page->SelectSwatch(m_index);
    }

private:
    // The page owns the swatch through the group box, so this pointer outlives the swatch and is
    // not deleted here.
    CDibTrans* m_page;
    int m_index;
};

} // namespace

CDibTrans::CDibTrans(QWidget* parent) : CTxPropertyPage(QStringLiteral("透明"), parent)
{
    SetHelpContext(this, IDD);
    setObjectName(QStringLiteral("dibTransPage"));
    m_on = new QRadioButton(QStringLiteral("指定色を透明にする"), this);
    m_on->setGeometry(8, 6, 150, 20);
    m_off = new QRadioButton(QStringLiteral("透明にしない"), this);
    m_off->setGeometry(8, 28, 150, 20);
    auto* group = new QButtonGroup(this);
    group->addButton(m_off, 0);
    group->addButton(m_on, 1);
    auto* box = new QGroupBox(QStringLiteral("透明にする色の指定"), this);
    box->setGeometry(8, 52, 278, 76);
    m_details = box;
    for (int i = 0; i < 4; ++i) {
        m_swatches[i] = new TransSwatch(this, i, box);
        m_swatches[i]->setGeometry(8 + i * 30, 20, 26, 22);
    }
    m_clear = new QPushButton(QStringLiteral("色指定の取り消し(&C)"), box);
    m_clear->setObjectName(QStringLiteral("clearSwatch"));
    m_clear->setGeometry(130, 18, 140, 24);
    auto* tolLabel = new QLabel(QStringLiteral("許容範囲"), box);
    tolLabel->setGeometry(8, 48, 60, 20);
    m_tolerance = new QSpinBox(box);
    m_tolerance->setObjectName(QStringLiteral("tolerance"));
    m_tolerance->setRange(0, 100);
    m_tolerance->setGeometry(70, 46, 56, 22);
    m_preview = new CDibPreview(this);
    m_preview->setGeometry(8, 132, 278, 120);
    m_preview->SetHatched(true);
    // The preview gets its picture through a callback, so the page keeps no image pointer of its
    // own. Without a CDibSheet as owner the callback answers null.
    m_preview->SetPicture([this]() -> CDIB* {
        auto* sheet = qobject_cast<CDibSheet*>(Owner());
        return sheet ? sheet->PreviewDIB() : nullptr;
    });
    setMinimumSize(292, 256);

    AddField(
        StyleField([](const PictureStyle& s) { return QVariant(s.transparentSwitch != 0); },
                   [](PictureStyle& s, const QVariant& v) { s.transparentSwitch = v.toBool(); },
                   [this](const QVariant& v) {
                       const QSignalBlocker a(m_on), b(m_off);
                       if (v.isValid())
                           (v.toBool() ? m_on : m_off)->setChecked(true);
                       // An invalid value leaves both buttons as they were, but toBool() is false
                       // for it, so the colour controls are hidden and the picker cursor is
                       // removed.
                       m_details->setVisible(v.toBool());
                       ShowPickerCursor(v.toBool());
                   },
                   [this]() -> QVariant {
                       // With neither button checked there is no answer to give, and the invalid
                       // QVariant says so instead of passing for "off".
                       if (!m_on->isChecked() && !m_off->isChecked())
                           return {};
                       return QVariant(m_on->isChecked());
                   },
                   QVariant(false)));
    AddField(StyleField(
        [](const PictureStyle& s) {
            QVariantList l;
            for (COLORREF c : s.transparent)
                l.push_back(uint(c));
            return QVariant(l);
        },
        [](PictureStyle& s, const QVariant& v) {
            const QVariantList l = v.toList();
            // A list shorter than four changes just the entries it has; the style keeps its other
            // colours.
            for (int i = 0; i < 4 && i < l.size(); ++i)
                s.transparent[i] = COLORREF(l[i].toUInt());
            // The first colour is never "none".
            if (s.transparent[0] == PictureStyle::kNoColor)
                s.transparent[0] = 0xFFFFFF;
        },
        [this](const QVariant& v) {
            const QVariantList l = v.toList();
            for (int i = 0; i < 4; ++i) {
                // Entries missing from the list get the same values as a cleared swatch: white for
                // the first, none for the rest. An empty list therefore resets all four.
                m_colors[i] = i < l.size() ? COLORREF(l[i].toUInt())
                                           : (i == 0 ? 0xFFFFFF : PictureStyle::kNoColor);
                m_swatches[i]->update();
            }
        },
        [this] {
            QVariantList l;
            for (COLORREF c : m_colors)
                l.push_back(uint(c));
            return QVariant(l);
        },
        QVariant(QVariantList{uint(0xFFFFFF), uint(PictureStyle::kNoColor),
                              uint(PictureStyle::kNoColor), uint(PictureStyle::kNoColor)})));
    AddField(StyleField(
        [](const PictureStyle& s) { return QVariant(int(s.tolerance)); },
        [](PictureStyle& s, const QVariant& v) { s.tolerance = std::clamp(v.toInt(), 0, 100); },
        [this](const QVariant& v) {
            // valueChanged is connected to ControlChanged, so without the blocker loading a style
            // would be reported as an edit by the user.
            const QSignalBlocker b(m_tolerance);
            m_tolerance->setValue(v.toInt());
        },
        [this] { return QVariant(m_tolerance->value()); }, QVariant(0)));

    // idClicked comes from clicks and not from setChecked, so the loading function above has to
    // set the visibility and the cursor itself.
    connect(group, &QButtonGroup::idClicked, this, [this](int on) {
        m_details->setVisible(on != 0);
        ShowPickerCursor(on != 0);
        ControlChanged(0);
    });
    connect(m_preview, &CDibPreview::colorPicked, this, [this](COLORREF c) {
        if (m_on->isChecked())
            PickColor(c);
    });
    connect(m_clear, &QPushButton::clicked, this, [this] { ClearCurrent(); });
    connect(m_tolerance, &QSpinBox::valueChanged, this, [this] { ControlChanged(0); });
}

void CDibTrans::SelectSwatch(int i)
{
    // A click on the current swatch ends here and reports no change.
    if (i < 0 || i > 3 || i == m_current)
        return;
    const int old = m_current;
    m_current = i;
    // Both swatches need repainting: the old one loses its frame and the new one gains it.
    m_swatches[old]->update();
    m_swatches[i]->update();
    ControlChanged(0);
}

void CDibTrans::PickColor(COLORREF color)
{
    // m_current stays within 0 to 3 because SelectSwatch is the one place that changes it, so the
    // index needs no check here.
    m_colors[m_current] = color;
    m_swatches[m_current]->update();
    ControlChanged(0);
}

void CDibTrans::ClearCurrent()
{
    m_colors[m_current] = m_current == 0 ? 0xFFFFFF : PictureStyle::kNoColor;
    m_swatches[m_current]->update();
    ControlChanged(0);
}

void CDibTrans::ShowPickerCursor(bool on)
{
    // Colours are picked from the preview only while transparency is on.
    if (on)
        m_preview->setCursor(CProgramCursors::Picker());
    else
        m_preview->unsetCursor();
}

int CDibTrans::IsEditFocused() const
{
    return m_tolerance->hasFocus() ? 1 : 0;
}
