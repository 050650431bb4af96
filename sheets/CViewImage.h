// Side panel of image parts (clip-art catalogue, files, scanner).
// Until the image sheet is built the panel holds its caption and the TWAIN button, which
// inserts a scanned picture through the handler the main frame gives it.
#pragma once

#include "CSidePanelView.h"

#include <QPushButton>
#include <functional>

class CViewImage : public CSidePanelView {
public:
    explicit CViewImage(QWidget* parent = nullptr)
        : CSidePanelView(QStringLiteral("イメージ"), parent)
    {
        m_twain = new QPushButton(QStringLiteral("TWAIN"), this);
        m_twain->setGeometry(91, 9, 72, 20);
        connect(m_twain, &QPushButton::clicked, this, [this] {
            if (m_onTwain)
                m_onTwain();
        });
    }

    void SetTwainHandler(std::function<void()> handler) { m_onTwain = std::move(handler); }
    QPushButton* TwainButton() const { return m_twain; }

private:
    QPushButton* m_twain = nullptr;
    std::function<void()> m_onTwain;
};
