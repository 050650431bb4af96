// The square preview of the stamp page: the working record laid out in a temporary stamp of the
// sheet's proportions and drawn on white inside a black frame.
#pragma once

#include <QFrame>

class CStampSheet;
class CStampDialog;

class CStampPreview : public QFrame {
public:
    CStampPreview(CStampDialog* page, QWidget* parent = nullptr);

    // The picture of the preview for a widget of w x h pixels.
    QImage Render(int w, int h) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CStampDialog* m_page;
};
