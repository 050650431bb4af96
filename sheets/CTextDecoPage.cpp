/*
 * Edits the fill of text frames through a list of fields, each reading a value from a frame,
 * writing it back, showing it in a control and taking it from there. The gradient is split into
 * six parts that travel as raw byte arrays, cut out of FrameTextPaint by Extract and put back by
 * Insert. m_kind holds the fill kind and m_known the gradient parts that have a common value; a
 * getter returns an invalid QVariant for whatever is not known. The picker has to be initialised
 * on the first show before ReloadGradient has any effect.
 */
#include "CTextDecoPage.h"

#include "CGradientPicker.h"
#include "CTextFillControls.h"
#include "CTextSheet.h"
#include "TextPageSupport.h"

#include "carddata/FrameTextStyle.h"
#include "platform/DialogHelp.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <algorithm>
#include <cstddef>
#include <cstring>

using namespace textpage;

namespace {

// The tail of PaintStyle from gradKind on is taken to have the same byte layout as FrameTextPaint.
// The assertion checks only that the sizes agree, so a reordered field in either struct would
// compile and still mix up values.
FrameTextPaint ToPaint(const PaintStyle& g)
{
    static_assert(sizeof(FrameTextPaint) == sizeof(PaintStyle) - offsetof(PaintStyle, gradKind));
    FrameTextPaint p;
    std::memcpy(static_cast<void*>(&p),
                reinterpret_cast<const char*>(&g) + offsetof(PaintStyle, gradKind), sizeof p);
    return p;
}

// Overwrites only the tail from gradKind on; the members of PaintStyle before it keep their
// values.
void FromPaint(PaintStyle& g, const FrameTextPaint& p)
{
    std::memcpy(reinterpret_cast<char*>(&g) + offsetof(PaintStyle, gradKind), &p, sizeof p);
}

// Where a part of the gradient lies in the frame's gradient block (the stops aside).
struct Slice {
    int offset, size;
};

// Gives the byte range of a fixed-size part. The offsets 8, 16 and 24 are plain numbers and have
// to follow any change in the layout of FrameTextPaint. kStops has no fixed size, so Extract and
// Insert handle it before they call this.
Slice SliceOf(int part)
{
    switch (part) {
    case CGradientPicker::kKind: return {offsetof(FrameTextPaint, gradientKind), 4};
    case CGradientPicker::kRotation: return {8, 8};
    case CGradientPicker::kShiftX: return {16, 8};
    case CGradientPicker::kShiftY: return {24, 8};
    default: return {offsetof(FrameTextPaint, flags), 12}; // the five parameter words
    }
}

constexpr int kPositions = offsetof(FrameTextPaint, pos0);
constexpr int kColors = offsetof(FrameTextPaint, color0);

// A part's bytes; the stops are the count and the positions and colours of the first count.
QByteArray Extract(const FrameTextPaint& p, int part)
{
    const char* raw = reinterpret_cast<const char*>(&p);
    if (part != CGradientPicker::kStops) {
        const Slice s = SliceOf(part);
        return QByteArray(raw + s.offset, s.size);
    }
    // The clamp keeps the copies inside the eight slots when the count is out of range. Three
    // stops give 4 + 12 + 12 = 28 bytes; slots beyond the count are left out, so stale data there
    // does not make two equal gradients look different.
    const int n = std::clamp(p.stopCount, 0, 8);
    QByteArray out(reinterpret_cast<const char*>(&p.stopCount), 4);
    out.append(raw + kPositions, 4 * n);
    out.append(raw + kColors, 4 * n);
    return out;
}

void Insert(FrameTextPaint& p, int part, const QByteArray& v)
{
    char* raw = reinterpret_cast<char*>(&p);
    if (part != CGradientPicker::kStops) {
        const Slice s = SliceOf(part);
        // A value of another length is ignored and the part keeps its bytes.
        if (v.size() == s.size)
            std::memcpy(raw + s.offset, v.constData(), size_t(s.size));
        return;
    }
    if (v.size() < 4)
        return;
    std::int32_t count = 0;
    std::memcpy(&count, v.constData(), 4);
    const int n = std::clamp(count, 0, 8);
    // The length must fit the count it carries: for 3 stops 4 + 8 * 3 = 28 bytes. Anything else
    // leaves the stops untouched, since the positions and colours would be read from the wrong
    // places.
    if (v.size() != 4 + 8 * n)
        return;
    p.stopCount = count;
    std::memcpy(raw + kPositions, v.constData() + 4, size_t(4 * n));
    std::memcpy(raw + kColors, v.constData() + 4 + 4 * n, size_t(4 * n));
}

} // namespace

CTextDecoPage::CTextDecoPage(CTextSheet* sheet, QWidget* parent)
    : CTxPropertyPage(QStringLiteral("文字色"), parent), m_sheet(sheet)
{
    SetHelpContext(this, IDD);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);
    auto* kindBox = new QGroupBox(QStringLiteral("塗り色(&M)"), this);
    auto* kindLayout = new QHBoxLayout(kindBox);
    m_group = new QButtonGroup(this);
    static const char* const kKinds[3] = {"色指定", "パターン", "グラデーション"};
    for (int i = 0; i < 3; ++i) {
        m_radio[i] = new QRadioButton(QString::fromUtf8(kKinds[i]), kindBox);
        m_radio[i]->setObjectName(QStringLiteral("fillKind%1").arg(i));
        m_group->addButton(m_radio[i], i);
        kindLayout->addWidget(m_radio[i]);
    }
    m_radio[1]->hide(); // the pattern fill is not offered
    kindLayout->addStretch(1);
    column->addWidget(kindBox);

    m_fill =
        new CTextFillControls(&FrameTextStyle::fill, QStringLiteral("fill"), false,
                              QStringLiteral("パターン(&P)"), QStringLiteral("背景色(&B)"), this);
    column->addWidget(m_fill);

    m_picker = new CGradientPicker(this);
    m_picker->UseTextLayout();
    m_picker->SetResetColors(0x000000, 0xFFFFFF);
    column->addWidget(m_picker);
    column->addStretch(1);

    // ---- Fields: the kind first; the others are written for the kinds that use them ----
    AddField({[](CTxParts* p) -> QVariant {
                  const FrameTextStyle* s = CTextSheet::StyleOf(p);
                  return s ? QVariant(int(s->fill.kind)) : QVariant();
              },
              [](CTxParts* p, const QVariant& v) {
                  if (FrameTextStyle* s = CTextSheet::StyleOf(p))
                      s->fill.kind = v.toInt();
              },
              [this](const QVariant& v) {
                  // An invalid value means no common kind and becomes 0. Kinds run from 1 and
                  // radio ids from 0, so kind 3 checks radio 2.
                  m_kind = v.isValid() ? v.toInt() : 0;
                  ShowRadio(m_group,
                            m_kind >= 1 && m_kind <= 3 ? QVariant(m_kind - 1) : QVariant());
                  ShowKindControls();
              },
              [this]() { return m_kind >= 1 && m_kind <= 3 ? QVariant(m_kind) : QVariant(); },
              QVariant(1)});
    // These setters look at the kind stored in the frame, not at m_kind. A frame turning from
    // colour to gradient therefore needs its kind written first, or its gradient values would be
    // dropped.
    AddField(m_fill->ColorField());
    AddField(m_fill->PatternField());
    AddField(m_fill->BackField());
    for (int part :
         {CGradientPicker::kKind, CGradientPicker::kRotation, CGradientPicker::kShiftX,
          CGradientPicker::kShiftY, CGradientPicker::kParameters, CGradientPicker::kStops})
        AddGradientField(part);

    // ---- Handlers ----
    connect(m_group, &QButtonGroup::idClicked, this, [this](int id) {
        // idClicked follows a click and not a setChecked from code. Ids 0 to 2 become kinds 1 to
        // 3.
        m_kind = id + 1;
        ShowKindControls();
        if (m_kind == 3)
            m_picker->Redraw();
        ControlChanged();
    });
    connect(m_fill, &CTextFillControls::changed, this, [this] { ControlChanged(); });
    // The argument is a mask of the parts just changed. Marking them known lets their getters
    // return a value, while parts that still differ between the frames stay unwritten.
    connect(m_picker, &CGradientPicker::changed, this, [this](int parts) {
        m_known |= parts;
        ControlChanged();
    });
    ShowKindControls();
}

// Registers one part as a field of its own, so that frames sharing, say, the rotation but not the
// stops can still show and change the one without levelling the other. The part number doubles as
// its bit in m_known.
void CTextDecoPage::AddGradientField(int part)
{
    AddField({[part](CTxParts* p) -> QVariant {
                  const FrameTextStyle* s = CTextSheet::StyleOf(p);
                  return s ? QVariant(Extract(s->paint, part)) : QVariant();
              },
              [part](CTxParts* p, const QVariant& v) {
                  // Only a gradient fill takes it; the raster stays, no page edits it.
                  FrameTextStyle* s = CTextSheet::StyleOf(p);
                  if (s && s->fill.kind == 3)
                      Insert(s->paint, part, v.toByteArray());
              },
              [this, part](const QVariant& v) {
                  if (v.isValid()) {
                      // The whole paint is copied out, one part replaced and the result copied
                      // back, so the parts loaded by the other fields survive whatever the order.
                      FrameTextPaint paint = ToPaint(m_picker->Gradient());
                      Insert(paint, part, v.toByteArray());
                      FromPaint(m_picker->Gradient(), paint);
                      m_known |= part;
                  } else {
                      // Only the bit is cleared; the picker keeps its earlier bytes, and the
                      // getter below withholds them.
                      m_known &= ~part;
                  }
              },
              [this, part]() -> QVariant {
                  if (!(m_known & part))
                      return QVariant();
                  return Extract(ToPaint(m_picker->Gradient()), part);
              },
              QVariant(Extract(FrameTextPaint{}, part))});
}

void CTextDecoPage::showEvent(QShowEvent* event)
{
    CTxPropertyPage::showEvent(event);
    // Init runs once, on the first show; later shows only refresh which controls are visible.
    if (!m_pickerReady) {
        m_picker->Init();
        m_pickerReady = true;
    }
    ShowKindControls();
}

void CTextDecoPage::ShowKindControls()
{
    if (m_kind == 0)
        return; // the edited frames differ: the controls stay as they are
    const bool gradient = m_kind == 3;
    m_fill->ShowKind(m_kind, QStringLiteral("文字色(&F)"), QStringLiteral("前景色(&F)"));
    m_picker->setVisible(gradient);
    if (gradient)
        m_picker->SetupScroll();
}

void CTextDecoPage::ReloadGradient()
{
    if (!m_pickerReady)
        return;
    // kStyle covers several parts and counts as known only when all its bits are set, so a single
    // differing part leaves the style unknown. The stops are a single part and are tested
    // separately.
    m_picker->Reload((m_known & CGradientPicker::kStyle) == CGradientPicker::kStyle,
                     (m_known & CGradientPicker::kStops) != 0);
}

void CTextDecoPage::OnReset()
{
    m_picker->Reset();
}

bool CTextDecoPage::OpenDetail()
{
    return m_picker->OpenDetail();
}

CColorButton* CTextDecoPage::ColorButton() const
{
    return m_fill->ColorButton();
}

CColorButton* CTextDecoPage::BackButton() const
{
    return m_fill->BackButton();
}

CPaintStyleComboBox* CTextDecoPage::PatternCombo() const
{
    return m_fill->PatternCombo();
}
