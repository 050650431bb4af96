// Gives every label that marks a letter with "&" the control that its letter reaches.
#include "LabelMnemonics.h"

#include "ApplicationFilter.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>

namespace {

// Watches the application's events and sets a label's buddy when the label is polished or shown.
// HasMnemonic decides from the text whether a letter is marked, and MnemonicTarget walks the focus
// chain for the control. A label that already has a buddy is left alone, and events always pass on
// to their receivers.
class CLabelMnemonicFilter : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::Polish || type == QEvent::Show) {
            if (auto* label = qobject_cast<QLabel*>(watched);
                label && !label->buddy() && HasMnemonic(label->text()))
                if (QWidget* target = MnemonicTarget(label))
                    label->setBuddy(target);
        }
        return false;
    }
};

} // namespace

int HasMnemonic(const QString& text)
{
    // The first single "&" decides, and one at the very end marks nothing. A doubled "&&" is
    // skipped as a pair, so "A&&B" gives 0 and "A&&&B" gives 1.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char('&'))
            continue;
        if (text[i + 1] == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return text[i + 1].isSpace() ? 0 : 1;
    }
    return 0;
}

QWidget* MnemonicTarget(QLabel* label)
{
    if (label->buddy())
        return label->buddy();
    // The first control after it that is not hidden on purpose; else the first at all.
    QWidget* window = label->window();
    QWidget* first = nullptr;
    // The focus chain is a ring, so coming back to the label ends the walk.
    for (QWidget* w = label->nextInFocusChain(); w && w != label; w = w->nextInFocusChain()) {
        if (w->window() != window)
            continue;
        if (qobject_cast<QLabel*>(w) || !(w->focusPolicy() & Qt::TabFocus))
            continue;
        // isHidden rather than isVisible: while the window is not yet shown, its controls are not
        // visible either.
        if (!w->isHidden())
            return w;
        if (!first)
            first = w;
    }
    return first;
}

void InstallLabelMnemonics()
{
    InstallApplicationFilter<CLabelMnemonicFilter>();
}

int LabelMnemonicsInstalled()
{
    return ApplicationFilter<CLabelMnemonicFilter>() ? 1 : 0;
}
