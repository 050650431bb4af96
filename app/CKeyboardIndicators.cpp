// Shows the keyboard lock state in the status bar.
#include "CKeyboardIndicators.h"

#include <QLabel>
#include <QStatusBar>
#include <QTimer>

namespace {

std::function<KeyboardLocks()>& TestReader()
{
    static std::function<KeyboardLocks()> reader;
    return reader;
}

const char* const kTexts[4] = {"カナ", "CAP", "NUM", "SCRL"};

} // namespace

void CKeyboardIndicators::SetReaderForTest(std::function<KeyboardLocks()> reader)
{
    TestReader() = std::move(reader);
}

KeyboardLocks CKeyboardIndicators::Read()
{
    return TestReader() ? TestReader()() : ReadKeyboardLocks();
}

CKeyboardIndicators* CKeyboardIndicators::AddTo(QStatusBar* bar)
{
    if (!Read().known)
        return nullptr;
    return new CKeyboardIndicators(bar);
}

CKeyboardIndicators::CKeyboardIndicators(QStatusBar* bar) : QObject(bar)
{
    for (int i = 0; i < 4; ++i) {
        auto* label = new QLabel(bar);
        label->setObjectName(QStringLiteral("indicator%1").arg(i));
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        label->setAlignment(Qt::AlignCenter);
        label->setMinimumWidth(
            label->fontMetrics().horizontalAdvance(QString::fromUtf8(kTexts[i])) + 8);
        bar->addPermanentWidget(label);
        m_labels[i] = label;
    }
    // The server tells no one of a lock key pressed in another window: the state is read
    // again a few times a second.
    m_timer = new QTimer(this);
    m_timer->setInterval(300);
    connect(m_timer, &QTimer::timeout, this, &CKeyboardIndicators::Refresh);
    m_timer->start();
    Refresh();
}

void CKeyboardIndicators::Refresh()
{
    const KeyboardLocks locks = Read();
    const bool on[4] = {locks.kana, locks.caps, locks.num, locks.scroll};
    for (int i = 0; i < 4; ++i)
        m_labels[i]->setText(on[i] ? QString::fromUtf8(kTexts[i]) : QString());
}
