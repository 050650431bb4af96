#include "CTextDecoPage.h"

#include "CColorButton.h"
#include "CPaintStyleComboBox.h"
#include "CTextSheet.h"
#include "TextPageSupport.h"

#include "carddata/FrameTextStyle.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <cstring>

using namespace textpage;

namespace {

QByteArray PaintBytes(const FrameTextPaint& paint)
{
    return QByteArray(reinterpret_cast<const char*>(&paint), sizeof paint);
}

FrameTextPaint PaintOf(const QByteArray& bytes)
{
    FrameTextPaint paint;
    if (bytes.size() == int(sizeof paint))
        std::memcpy(static_cast<void*>(&paint), bytes.constData(), sizeof paint);
    return paint;
}

QColor ToQColor(COLORREF c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

COLORREF StopColor(const FrameTextPaint& p, int i)
{
    return i == 0 ? p.color0 : i == 1 ? p.color1 : p.colors[i - 2];
}

int StopPosition(const FrameTextPaint& p, int i)
{
    return i == 0 ? p.pos0 : i == 1 ? p.pos1 : p.positions[i - 2];
}

int ColorOrNone(CColorButton* b)
{
    return b->HasValue() ? int(b->Color()) : -1;
}

} // namespace

CTextDecoPage::CTextDecoPage(CTextSheet* sheet, QWidget* parent)
    : CTxPropertyPage(QStringLiteral("文字色"), parent), m_sheet(sheet)
{
    auto* grid = new QGridLayout(this);
    auto* kindBox = new QGroupBox(QStringLiteral("塗り色(&M)"), this);
    auto* kindLayout = new QVBoxLayout(kindBox);
    m_group = new QButtonGroup(this);
    static const char* const kKinds[3] = {"色指定", "パターン", "グラデーション"};
    for (int i = 0; i < 3; ++i) {
        m_radio[i] = new QRadioButton(QString::fromUtf8(kKinds[i]), kindBox);
        m_radio[i]->setObjectName(QStringLiteral("fillKind%1").arg(i));
        m_group->addButton(m_radio[i], i);
        kindLayout->addWidget(m_radio[i]);
    }
    m_radio[1]->hide(); // the pattern fill is not offered
    grid->addWidget(kindBox, 0, 0, 3, 1);

    m_colorLabel = new QLabel(this);
    m_color = new CColorButton(this);
    m_color->setObjectName(QStringLiteral("fillColor"));
    m_color->setFixedSize(m_color->sizeHint());
    m_patternLabel = new QLabel(QStringLiteral("パターン(&P)"), this);
    m_pattern = new CPaintStyleComboBox(this);
    m_pattern->setObjectName(QStringLiteral("fillPattern"));
    for (int h = 0; h < 6; ++h)
        m_pattern->AddItem(2 * 65536 + h);
    m_backLabel = new QLabel(QStringLiteral("背景色(&B)"), this);
    m_back = new CColorButton(this);
    m_back->setObjectName(QStringLiteral("fillBack"));
    m_back->setFixedSize(m_back->sizeHint());
    m_colorLabel->setBuddy(m_color);
    m_patternLabel->setBuddy(m_pattern);
    m_backLabel->setBuddy(m_back);
    grid->addWidget(m_colorLabel, 0, 1);
    grid->addWidget(m_color, 0, 2);
    grid->addWidget(m_patternLabel, 1, 1);
    grid->addWidget(m_pattern, 1, 2);
    grid->addWidget(m_backLabel, 2, 1);
    grid->addWidget(m_back, 2, 2);

    m_gradientLabel = new QLabel(QStringLiteral("グラデーション"), this);
    m_preview = new QLabel(this);
    m_preview->setObjectName(QStringLiteral("fillPreview"));
    m_preview->setFixedSize(96, 24);
    m_preview->setFrameShape(QFrame::Box);
    m_detail = new QPushButton(QStringLiteral("詳細設定(&S)"), this);
    m_detail->setObjectName(QStringLiteral("gradientDetail"));
    m_detail->setEnabled(false); // the gradient editors come with the figure sheet's pages
    m_reset = new QPushButton(QStringLiteral("リセット(&R)"), this);
    m_reset->setObjectName(QStringLiteral("gradientReset"));
    grid->addWidget(m_gradientLabel, 3, 0);
    grid->addWidget(m_preview, 3, 1, 1, 2);
    grid->addWidget(m_detail, 4, 1);
    grid->addWidget(m_reset, 4, 2);
    grid->setRowStretch(5, 1);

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
                  m_kind = v.isValid() ? v.toInt() : 0;
                  ShowRadio(m_group,
                            m_kind >= 1 && m_kind <= 3 ? QVariant(m_kind - 1) : QVariant());
                  ShowKindControls();
              },
              [this]() { return m_kind >= 1 && m_kind <= 3 ? QVariant(m_kind) : QVariant(); },
              QVariant(1)});
    auto colorField = [this](CColorButton* button, COLORREF FrameTextFill::*member, bool colour,
                             COLORREF def) {
        AddField({[member](CTxParts* p) -> QVariant {
                      const FrameTextStyle* s = CTextSheet::StyleOf(p);
                      return s ? QVariant(uint(s->fill.*member)) : QVariant();
                  },
                  [member, colour](CTxParts* p, const QVariant& v) {
                      FrameTextStyle* s = CTextSheet::StyleOf(p);
                      if (s && (s->fill.kind == 2 || (colour && s->fill.kind == 1)))
                          s->fill.*member = COLORREF(v.toUInt());
                  },
                  [button](const QVariant& v) {
                      if (v.isValid())
                          button->SetColor(COLORREF(v.toUInt()));
                      else
                          button->SetNoValue();
                  },
                  [button]() -> QVariant {
                      return button->HasValue() ? QVariant(uint(button->Color())) : QVariant();
                  },
                  QVariant(uint(def))});
    };
    colorField(m_color, &FrameTextFill::color, true, 0);
    AddField({[](CTxParts* p) -> QVariant {
                  const FrameTextStyle* s = CTextSheet::StyleOf(p);
                  return s ? QVariant(int(s->fill.hatch)) : QVariant();
              },
              [](CTxParts* p, const QVariant& v) {
                  FrameTextStyle* s = CTextSheet::StyleOf(p);
                  if (s && s->fill.kind == 2)
                      s->fill.hatch = v.toInt();
              },
              [this](const QVariant& v) {
                  const QSignalBlocker block(m_pattern);
                  m_pattern->setCurrentIndex(v.isValid() ? std::clamp(v.toInt(), 0, 5) : -1);
              },
              [this]() -> QVariant {
                  return m_pattern->currentIndex() >= 0 ? QVariant(m_pattern->currentIndex())
                                                        : QVariant();
              },
              QVariant(0)});
    colorField(m_back, &FrameTextFill::hatchBack, false, 0xFFFFFF);
    AddField({[](CTxParts* p) -> QVariant {
                  const FrameTextStyle* s = CTextSheet::StyleOf(p);
                  return s ? QVariant(PaintBytes(s->paint)) : QVariant();
              },
              [](CTxParts* p, const QVariant& v) {
                  FrameTextStyle* s = CTextSheet::StyleOf(p);
                  if (!s || s->fill.kind != 3)
                      return;
                  // Everything but the raster, which no page edits.
                  FrameTextPaint paint = PaintOf(v.toByteArray());
                  paint.raster = s->paint.raster;
                  s->paint = paint;
              },
              [this](const QVariant& v) {
                  m_gradient = v.isValid() ? v.toByteArray() : QByteArray();
                  RepaintPreview();
              },
              [this]() { return m_gradient.isEmpty() ? QVariant() : QVariant(m_gradient); },
              QVariant(PaintBytes(FrameTextPaint{}))});

    // ---- Handlers ----
    connect(m_group, &QButtonGroup::idClicked, this, [this](int id) {
        m_kind = id + 1;
        if (m_kind == 3 && m_gradient.isEmpty())
            m_gradient = PaintBytes(FrameTextPaint{});
        ShowKindControls();
        RepaintPreview();
        ControlChanged();
    });
    for (CColorButton* b : {m_color, m_back})
        connect(b, &CColorButton::colorChosen, this, [this] {
            RepaintPreview();
            ControlChanged();
        });
    connect(m_pattern, &QComboBox::activated, this, [this] { ControlChanged(); });
    connect(m_reset, &QPushButton::clicked, this, [this] { OnReset(); });
    ShowKindControls();
}

void CTextDecoPage::ShowKindControls()
{
    if (m_kind == 0)
        return; // the edited frames differ: the controls stay as they are
    const bool colour = m_kind == 1, pattern = m_kind == 2, gradient = m_kind == 3;
    m_colorLabel->setText(pattern ? QStringLiteral("前景色(&F)") : QStringLiteral("文字色(&F)"));
    m_colorLabel->setVisible(colour || pattern);
    m_color->setVisible(colour || pattern);
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_patternLabel, m_pattern, m_backLabel, m_back})
        w->setVisible(pattern);
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_gradientLabel, m_preview, m_detail, m_reset})
        w->setVisible(gradient);
}

void CTextDecoPage::OnReset()
{
    FrameTextPaint paint = PaintOf(m_gradient);
    const int raster = paint.raster;
    paint = FrameTextPaint{};
    paint.raster = raster;
    paint.color0 = 0x000000;
    paint.color1 = 0xFFFFFF;
    m_gradient = PaintBytes(paint);
    RepaintPreview();
    ControlChanged();
}

void CTextDecoPage::RepaintPreview()
{
    QPixmap pix(m_preview->size());
    pix.fill(Qt::white);
    QPainter p(&pix);
    if (m_kind == 3 && !m_gradient.isEmpty()) {
        const FrameTextPaint paint = PaintOf(m_gradient);
        QLinearGradient g(0, 0, pix.width(), 0);
        const int n = std::clamp(paint.stopCount, 2, 8);
        for (int i = 0; i < n; ++i)
            g.setColorAt(std::clamp(StopPosition(paint, i), 0, 100) / 100.0,
                         ToQColor(StopColor(paint, i)));
        p.fillRect(pix.rect(), g);
    } else if (ColorOrNone(m_color) >= 0) {
        p.fillRect(pix.rect(), ToQColor(m_color->Color()));
    }
    p.end();
    m_preview->setPixmap(pix);
}
