// The colour samples of a gradient page: two rows of sample buttons (four a row on the
// gradient pages of the parts, six on the background's) over the sample list built from the
// page's gradient with the stops of each colour scheme, scrolled by rows. A click gives the
// page's gradient the sample's stops.
#pragma once

#include "graphics/PaintStyle.h"

#include <QWidget>
#include <vector>

class CPaintButton;
class QScrollBar;

class CColorSampleStrip : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxButtons = 12;

    // columns: buttons a row (4 or 6).
    explicit CColorSampleStrip(QWidget* parent = nullptr, int columns = 4);
    int ButtonCount() const { return 2 * m_nColumns; }

    void SetGradient(PaintStyle* g) { m_g = g; }
    // Rebuilds the list from the gradient and refreshes the buttons (scroll range too).
    void Rebuild();
    // Selects the sample holding the gradient's stops and scrolls to it.
    void FindCurrentSample();
    void ClearSelection();
    // Scrolls to a row (clamped).
    void ScrollTo(int row);
    // A click on button i (0..ButtonCount() - 1); true when a sample was taken.
    bool ClickButton(int i);

    int SelectedSample() const { return m_selected; }
    int FirstShown() const { return m_first; }
    int ScrollMaximum() const;
    int SampleCount() const { return int(m_samples.size()); }
    const PaintStyle& Sample(int i) const { return m_samples[size_t(i)]; }
    CPaintButton* Button(int i) const { return m_buttons[i]; }

signals:
    void sampleChosen();

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void RefreshButtons();

    PaintStyle* m_g = nullptr;
    std::vector<PaintStyle> m_samples;
    int m_nColumns = 4;
    CPaintButton* m_buttons[kMaxButtons] = {};
    QScrollBar* m_bar = nullptr;
    int m_selected = -1;
    int m_first = 0;
};
