// The trimming preview of a background picture placed by trimming: the picture fitted into the
// control, the largest rectangle of the label's proportions inside it (100 %), and the trimming
// frame that the user moves, or resizes at its handles keeping its proportions. The frame's
// size and offset percentages are what the background stores; a finished drag is reported.
#pragma once

#include "graphics/Geometry.h"
#include "platform/WinTypes.h"

#include <QWidget>
#include <functional>

class CDIB;

class CTrimmingPreview : public QWidget {
    Q_OBJECT
public:
    struct Values {
        int sizeX = 100, sizeY = 100; // percent of the 100 % frame
        int offsetX = 0, offsetY = 0; // frame centre from the picture centre, percent
        bool operator==(const Values&) const = default;
    };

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

    // The layout: the picture rectangle P, the 100 % frame R0 and the trimming frame F.
    void Layout();
    RECT PictureRect() const { return m_p; }
    RECT BaseRect() const { return m_r0; }
    RECT Frame() const { return m_f; }
    bool Dragging() const { return m_drag != kNone; }

    // The mouse steps of a drag (widget coordinates): a press on a handle or inside the frame
    // starts one (false elsewhere); each step moves the frame and its values; the release
    // reports frameDropped.
    bool BeginDrag(const QPoint& pt);
    void DragTo(const QPoint& pt);
    void EndDrag();

signals:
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
    RECT ResizedFrame(const QPoint& pt) const;

    std::function<CDIB*()> m_picture;
    std::function<DRect()> m_label;
    bool m_active = false;
    int m_rotation = 0;
    Values m_values;
    RECT m_p{}, m_r0{}, m_f{};
    RECT m_start{};
    Values m_startValues;
    QPoint m_press;
    int m_drag = kNone;
};
