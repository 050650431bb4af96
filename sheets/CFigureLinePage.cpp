/*
 * Edits the kind and colour of a part's outline through two fields handed to the base page. Each
 * field joins functions that read and write the part's line style with functions that show and
 * read the control, followed by a fixed value. An invalid QVariant means "no value" on both sides,
 * and a change in either control is reported through ControlChanged.
 */
#include "CFigureLinePage.h"

#include "CColorButton.h"
#include "CFigureSheet.h"
#include "CLineStyleComboBox.h"

#include "graphics/LineStyle.h"

#include <QFormLayout>

CFigureLinePage::CFigureLinePage(QWidget* parent) : CTxPropertyPage(QStringLiteral("線"), parent)
{
    auto* form = new QFormLayout(this);
    m_kind = new CLineStyleComboBox(this);
    m_kind->setObjectName(QStringLiteral("lineKind"));
    // The fields below use the combo's index as the line kind itself, so the kinds must be added
    // in order from 0 without gaps.
    for (int kind = 0; kind <= 5; ++kind)
        m_kind->AddItem(kind);
    m_color = new CColorButton(this);
    m_color->setObjectName(QStringLiteral("lineColor"));
    m_color->setFixedSize(m_color->sizeHint());
    form->addRow(QStringLiteral("線種"), m_kind);
    form->addRow(QStringLiteral("線の色"), m_color);

    // A part without an outline reads as invalid and is skipped on writing. Index -1 shows no
    // value, and reading the control turns it back into an invalid variant.
    AddField({[](CTxParts* p) -> QVariant {
                  const LineStyle* s = CFigureSheet::LineStyleOf(p);
                  return s ? QVariant(s->kind) : QVariant();
              },
              [](CTxParts* p, const QVariant& v) {
                  if (LineStyle* s = CFigureSheet::LineStyleOf(p))
                      s->kind = v.toInt();
              },
              [this](const QVariant& v) { m_kind->setCurrentIndex(v.isValid() ? v.toInt() : -1); },
              [this]() -> QVariant {
                  return m_kind->currentIndex() >= 0 ? QVariant(m_kind->currentIndex())
                                                     : QVariant();
              },
              QVariant(1)});
    // The colour travels as uint. Black is 0 and still a valid variant, so validity and not the
    // number tells whether there is a colour.
    AddField({[](CTxParts* p) -> QVariant {
                  const LineStyle* s = CFigureSheet::LineStyleOf(p);
                  return s ? QVariant(uint(s->color)) : QVariant();
              },
              [](CTxParts* p, const QVariant& v) {
                  if (LineStyle* s = CFigureSheet::LineStyleOf(p))
                      s->color = COLORREF(v.toUInt());
              },
              [this](const QVariant& v) {
                  if (v.isValid())
                      m_color->SetColor(COLORREF(v.toUInt()));
                  else
                      m_color->SetNoValue();
              },
              [this]() -> QVariant {
                  return m_color->HasValue() ? QVariant(uint(m_color->Color())) : QVariant();
              },
              QVariant(uint(0))});

    connect(m_kind, &QComboBox::currentIndexChanged, this, [this] { ControlChanged(); });
    connect(m_color, &CColorButton::colorChosen, this, [this] { ControlChanged(); });
}
