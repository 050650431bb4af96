/*
 * Offers the shapes as buttons in one exclusive group and puts the chosen one into the sheet's
 * working settings. A button's id carries both engine mode and shape: ids below kCurves are curves
 * in mode 0, the others are envelopes in mode 1 with kCurves taken off. A click goes to Choose,
 * which writes the settings and applies them, and LoadValues does the reverse for a loaded text.
 * The icons are drawn by RenderPreview with a temporary art text while the page is built.
 */
#include "CArtShapePage.h"

#include "CArtSheet.h"
#include "CArtTextPage.h"

#include "platform/CDC.h"
#include "platform/Cp932.h"
#include "platform/DialogHelp.h"
#include "text/CTxArtTextParts.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr int kIconW = 40;
constexpr int kIconH = 28;

} // namespace

CArtShapePage::CArtShapePage(CArtSheet* sheet)
    : CTxPropertyPage(QStringLiteral("形状")), m_sheet(sheet)
{
    SetHelpContext(this, IDD);
    auto* column = new QVBoxLayout(this);
    m_group = new QButtonGroup(this);
    m_group->setExclusive(true);
    // Fills a box five buttons to a row. Envelope 7 gets id 17 and sits in row 1, column 2.
    auto addBox = [&](const QString& title, int first, int count) {
        auto* box = new QGroupBox(title);
        auto* grid = new QGridLayout(box);
        grid->setSpacing(2);
        for (int i = 0; i < count; ++i) {
            const int index = first + i;
            auto* b = new QToolButton;
            b->setObjectName(QStringLiteral("artShape%1").arg(index));
            b->setCheckable(true);
            b->setAutoRaise(false);
            b->setIconSize(QSize(kIconW, kIconH));
            const QImage icon = index < kCurves ? RenderPreview(0, index, kIconW, kIconH)
                                                : RenderPreview(1, index - kCurves, kIconW, kIconH);
            // A shape the engine did not draw still gets its button, without a picture, so the ids
            // stay without gaps.
            if (!icon.isNull())
                b->setIcon(QIcon(QPixmap::fromImage(icon)));
            m_group->addButton(b, index);
            grid->addWidget(b, i / 5, i % 5);
        }
        column->addWidget(box);
    };
    addBox(QStringLiteral("曲線文字"), 0, kCurves);
    addBox(QStringLiteral("変形文字"), kCurves, kEnvelopes);
    column->addStretch(1);
    connect(m_group, &QButtonGroup::idClicked, this, [this](int id) {
        if (!m_loading)
            Choose(id);
    });
}

QImage CArtShapePage::RenderPreview(int mode, int shape, int w, int h)
{
    // Laid out at one unit per pixel, drawn on a picture of the text's size, then fitted.
    QImage layoutPicture(8, 8, QImage::Format_RGB32);
    CDC layoutDc;
    layoutDc.AttachImage(&layoutPicture);
    ArtTextSettings s = DefaultArtTextSettings();
    s.SetText(cp932::FromUtf8(mode == 0 ? "ABCDEFG" : "ABC"));
    s.size10pt = 300;
    s.engineMode = BYTE(mode);
    s.shapeIndex = WORD(shape);
    // The same three envelopes get upright characters in Choose; both places must agree or the
    // icon differs from the result.
    s.uprightChars = BYTE(mode == 1 && (shape == 3 || shape == 5 || shape == 7));
    CTxArtTextParts part;
    // The rectangle is just a start: FitRectToText sets the real extent, which then gives the
    // picture's size.
    part.SetRect({2, 2, 3, 3});
    part.SetSettings(layoutDc, s, 96.0);
    part.FitRectToText(0);
    const DRect r = part.GetRect();
    // A few pixels of margin are added and the size is kept within 8 to 2000: a right edge of
    // 120.6 gives a width of 123.
    const int pw = std::clamp(int(r.right) + 3, 8, 2000);
    const int ph = std::clamp(int(r.bottom) + 3, 8, 2000);
    QImage picture(pw, ph, QImage::Format_RGB32);
    picture.fill(Qt::white);
    {
        CDC dc;
        dc.AttachImage(&picture);
        part.Draw(&dc, nullptr);
    }
    // A coloured pixel or a middle that is not white already proves there is ink, so the slow scan
    // runs just for grey pictures with a white middle.
    if (picture.allGray() && picture.pixel(pw / 2, ph / 2) == qRgb(255, 255, 255)) {
        // Nothing but white in the middle: check the whole picture.
        bool ink = false;
        for (int y = 0; y < ph && !ink; ++y)
            for (int x = 0; x < pw && !ink; ++x)
                ink = picture.pixel(x, y) != qRgb(255, 255, 255);
        if (!ink)
            return QImage();
    }
    QImage icon(w, h, QImage::Format_RGB32);
    icon.fill(Qt::white);
    // The aspect ratio is kept and the rest stays white: a 200 x 70 picture becomes 40 x 14 in a
    // 40 x 28 icon and starts 7 pixels down.
    const QImage fitted = picture.scaled(w, h, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    for (int y = 0; y < fitted.height(); ++y)
        for (int x = 0; x < fitted.width(); ++x)
            icon.setPixel(x + (w - fitted.width()) / 2, y + (h - fitted.height()) / 2,
                          fitted.pixel(x, y));
    return icon;
}

int CArtShapePage::ShapeIndex() const
{
    return m_group->checkedId();
}

QAbstractButton* CArtShapePage::Button(int index) const
{
    return m_group->button(index);
}

// Serves clicks and calls from code alike. An index outside the buttons changes nothing, and a
// button not yet checked is checked first.
void CArtShapePage::Choose(int index)
{
    if (index < 0 || index >= kButtons)
        return;
    if (QAbstractButton* b = m_group->button(index); b && !b->isChecked()) {
        m_loading = true;
        b->setChecked(true);
        m_loading = false;
    }
    ArtTextSettings& s = m_sheet->Settings();
    if (index < kCurves) {
        // The character direction of a curve is the text page's.
        s.engineMode = 0;
        s.shapeIndex = WORD(index);
    } else {
        // Id 15 is envelope 5, which sets upright characters; id 14 is envelope 4, which clears
        // them.
        const int k = index - kCurves;
        s.engineMode = 1;
        s.shapeIndex = WORD(k);
        s.uprightChars = BYTE(k == 3 || k == 5 || k == 7);
    }
    // An envelope may have changed the character direction, so the text page is reloaded before
    // the settings are applied.
    m_sheet->TextPage()->LoadValues();
    m_sheet->ApplyToSelection(0);
}

// Envelope 4 checks button 14. When no button has the index, the one checked before stays checked.
void CArtShapePage::LoadValues()
{
    const ArtTextSettings& s = m_sheet->Settings();
    const int index = s.engineMode == 1 ? s.shapeIndex + kCurves : s.shapeIndex;
    m_loading = true;
    if (QAbstractButton* b = m_group->button(index))
        b->setChecked(true);
    m_loading = false;
}
