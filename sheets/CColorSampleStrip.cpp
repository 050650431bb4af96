/*
 * Shows a two-row window onto a list of gradients derived from the page's gradient, and writes the
 * clicked one back into it. m_first is the sample behind button 0, while the scroll bar counts
 * rows, so the two are converted by m_nColumns. The gradient is the page's own object, reached
 * through m_g; the list follows its changes only when Rebuild is called.
 */
#include "CColorSampleStrip.h"

#include "CPaintButton.h"
#include "GradientStyles.h"

#include <QScrollBar>
#include <algorithm>

// The clamp keeps two rows of buttons within the fixed m_buttons array.
CColorSampleStrip::CColorSampleStrip(QWidget* parent, int columns)
    : QWidget(parent), m_nColumns(std::clamp(columns, 1, kMaxButtons / 2))
{
    for (int i = 0; i < ButtonCount(); ++i) {
        m_buttons[i] = new CPaintButton(this);
        m_buttons[i]->SetMargin(2);
        m_buttons[i]->setObjectName(QStringLiteral("sample%1").arg(i));
        connect(m_buttons[i], &QAbstractButton::clicked, this, [this, i] { ClickButton(i); });
    }
    m_bar = new QScrollBar(Qt::Vertical, this);
    m_bar->setObjectName(QStringLiteral("sampleScroll"));
    m_bar->setPageStep(2);
    connect(m_bar, &QScrollBar::valueChanged, this, [this](int row) { ScrollTo(row); });
}

void CColorSampleStrip::resizeEvent(QResizeEvent*)
{
    const int bar = 14;
    const int w = (width() - bar - 2) / m_nColumns;
    const int h = height() / 2;
    for (int i = 0; i < ButtonCount(); ++i)
        m_buttons[i]->setGeometry((i % m_nColumns) * w, (i / m_nColumns) * h, w - 2, h - 2);
    m_bar->setGeometry(width() - bar, 0, bar, height());
}

int CColorSampleStrip::ScrollMaximum() const
{
    const int n = int(m_samples.size());
    // Rows rounded up, less the two visible: with 4 columns, 20 samples give 15 / 4 = 3 and 21
    // give 16 / 4 = 4.
    return n > ButtonCount() ? (n - m_nColumns - 1) / m_nColumns : 0;
}

void CColorSampleStrip::Rebuild()
{
    m_samples.clear();
    if (m_g)
        for (const auto& s : gradstyles::Samples())
            m_samples.push_back(gradstyles::SampleGradient(*m_g, s));
    // Blocked because a new range can change the bar's value, which would call ScrollTo before
    // m_first is adjusted.
    const QSignalBlocker b(m_bar);
    m_bar->setRange(0, ScrollMaximum());
    m_bar->setVisible(int(m_samples.size()) > ButtonCount());
    m_first = std::min(m_first, std::max(0, int(m_samples.size()) - ButtonCount()));
    RefreshButtons();
}

void CColorSampleStrip::RefreshButtons()
{
    for (int i = 0; i < ButtonCount(); ++i) {
        const int index = m_first + i;
        if (index >= int(m_samples.size())) {
            m_buttons[i]->hide();
            continue;
        }
        m_buttons[i]->SetGradient(&m_samples[size_t(index)]);
        m_buttons[i]->SetSelected(index == m_selected);
        m_buttons[i]->show();
    }
}

void CColorSampleStrip::ScrollTo(int row)
{
    row = std::clamp(row, 0, ScrollMaximum());
    // When the bar itself made the call its value already matches; otherwise it is moved silently,
    // so ScrollTo is not entered again.
    if (m_bar->value() != row) {
        const QSignalBlocker b(m_bar);
        m_bar->setValue(row);
    }
    if (row * m_nColumns != m_first) {
        m_first = row * m_nColumns;
        RefreshButtons();
    }
}

void CColorSampleStrip::FindCurrentSample()
{
    m_selected = m_g ? gradstyles::FindSample(m_samples, *m_g) : -1;
    if (m_selected >= 0 && (m_selected < m_first || m_selected >= m_first + ButtonCount())) {
        const int row = m_selected / m_nColumns;
        const QSignalBlocker b(m_bar);
        m_bar->setValue(row);
        // Stops at the last full page: with 20 samples and 8 buttons, sample 18 lies in row 4, and
        // min(16, 12) shows samples 12 to 19.
        m_first = std::min(row * m_nColumns, std::max(0, int(m_samples.size()) - ButtonCount()));
    }
    RefreshButtons();
}

void CColorSampleStrip::ClearSelection()
{
    m_selected = -1;
    m_first = 0;
    const QSignalBlocker b(m_bar);
    m_bar->setValue(0);
    RefreshButtons();
}

bool CColorSampleStrip::ClickButton(int i)
{
    const int index = m_first + i;
    // Without a gradient there is nothing to write to, and a button past the end of the list has
    // no sample.
    if (!m_g || i < 0 || i >= ButtonCount() || index >= int(m_samples.size()))
        return false;
    m_selected = index;
    const PaintStyle& s = m_samples[size_t(index)];
    // Copied member by member, so anything else in the page's PaintStyle stays as it was.
    m_g->gradKind = s.gradKind;
    m_g->rotation = s.rotation;
    m_g->shiftX = s.shiftX;
    m_g->shiftY = s.shiftY;
    m_g->stopCount = s.stopCount;
    std::copy(std::begin(s.stopPos), std::end(s.stopPos), std::begin(m_g->stopPos));
    std::copy(std::begin(s.stopColor), std::end(s.stopColor), std::begin(m_g->stopColor));
    m_g->gradFlags = s.gradFlags;
    m_g->gradScale = s.gradScale;
    m_g->gradDetail = s.gradDetail;
    m_g->reserved1 = s.reserved1;
    m_g->reserved2 = s.reserved2;
    RefreshButtons();
    emit sampleChosen();
    return true;
}
