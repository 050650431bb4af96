// The picture button of the card-record editor: a bitmap or a metafile scaled into the button
// keeping its proportions, or the word "イメージ" when it has none or is disabled. The pictures
// belong to the button's owner; the button draws them and can release their data.
#pragma once

#include <QAbstractButton>
#include <QRect>

class CDIB;
class CWMF;

class CPreviewButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit CPreviewButton(QWidget* parent = nullptr);
    ~CPreviewButton() override;

    void SetImage(CDIB* dib)
    {
        m_pDib = dib;
        update();
    }
    void SetMetafile(CWMF* wmf)
    {
        m_pWmf = wmf;
        update();
    }
    CDIB* Image() const { return m_pDib; }
    CWMF* Metafile() const { return m_pWmf; }
    // Releases the data of the bitmap (0), the metafile (1) or both (-1) and forgets them.
    void FreeImage(int which);
    // Where an iw x ih picture goes in the target rectangle.
    static QRect PictureRect(const QRect& target, int iw, int ih);

    QSize sizeHint() const override { return QSize(80, 80); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    CDIB* m_pDib = nullptr;
    CWMF* m_pWmf = nullptr;
};
