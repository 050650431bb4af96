// The trimming preview of a background or photo placed by trimming: the picture fitted into the
// control, the largest rectangle of the label's proportions inside it (100 %), and the trimming
// frame that the user moves, or resizes at its handles keeping its proportions. The frame's
// size and offset percentages are what the background stores; every drag step and the finished
// drag are reported.
#pragma once

#include "graphics/Geometry.h"
#include "platform/WinTypes.h"

#include <QWidget>
#include <functional>
#include <optional>

class CDIB;

class CTrimmingPreview : public QWidget {
    Q_OBJECT
public:
    struct Values {
        int sizeX = 100, sizeY = 100; // percent of the 100 % frame
        int offsetX = 0, offsetY = 0; // frame centre from the picture centre, percent
        bool operator==(const Values&) const = default;
    };
    // How a dragged frame becomes percentages: to the nearest, keeping exactly what the drag
    // did not change (the frame laid out again stays where it was dropped), or every value
    // recomputed by integer multiply-then-divide (truncated).
    enum class Percents { kNearest, kTruncated };
    // The picture rectangle P, the 100 % frame R0 and the trimming frame F.
    struct Frames {
        RECT picture{0, 0, 0, 0};
        RECT whole{0, 0, 0, 0};
        RECT frame{0, 0, 0, 0};
    };

    // The layout in a drawing area for a picture of width x height: the picture fitted into the
    // area shrunk by 10 pixels (never enlarged), R0 of the label's proportions (the picture's
    // when the label has no area) and F from the values.
    static Frames LayoutFrames(const QRect& area, int width, int height, const DRect& label,
                               const Values& values);
    // The values of frames.frame dragged from start (whose values were before); a move never
    // changes the size.
    static Values FrameValues(const Frames& frames, const RECT& start, const Values& before,
                              bool move, Percents rule);
    // The frame start dragged at a handle to pt, keeping its proportions; none when it would be
    // turned inside out or lose its area.
    static std::optional<RECT> DragHandle(const RECT& start, int handle, const QPoint& pt);

    explicit CTrimmingPreview(QWidget* parent = nullptr);

    // The picture (null: none) and the label whose proportions the frame has.
    void SetPicture(std::function<CDIB*()> picture) { m_picture = std::move(picture); }
    void SetLabelRect(std::function<DRect()> label) { m_label = std::move(label); }
    // Whether trimming applies (a picture placed by trimming): else only the plain area shows.
    void SetActive(bool active);
    bool IsActive() const { return m_active; }
    void SetRotation(int degrees);
    void SetValues(const Values& values);
    Values GetValues() const { return m_values; }
    void SetPercents(Percents rule) { m_percents = rule; }

    // The layout: the picture rectangle P, the 100 % frame R0 and the trimming frame F.
    void Layout();
    RECT PictureRect() const { return m_p; }
    RECT BaseRect() const { return m_r0; }
    RECT Frame() const { return m_f; }
    bool Dragging() const { return m_drag != kNone; }

    // The mouse steps of a drag (widget coordinates): a press on a handle or inside the frame
    // starts one (false elsewhere); each step that changes the frame updates its values and
    // reports frameMoved; the release lays the frame out from the values and reports
    // frameDropped.
    bool BeginDrag(const QPoint& pt);
    void DragTo(const QPoint& pt);
    void EndDrag();

signals:
    // A drag step changed the frame (its values are already updated).
    void frameMoved();
    void frameDropped();

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    static constexpr int kNone = -2, kMove = -1;
    QRect Area() const;
    void StoreFrame();

    std::function<CDIB*()> m_picture;
    std::function<DRect()> m_label;
    bool m_active = false;
    Percents m_percents = Percents::kNearest;
    int m_rotation = 0;
    Values m_values;
    RECT m_p{}, m_r0{}, m_f{};
    RECT m_start{};
    Values m_startValues;
    QPoint m_press;
    int m_drag = kNone;
};
