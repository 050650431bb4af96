#include "ComboHistory.h"

void FillComboFromLists(QComboBox* combo, const std::deque<QString>& first,
                        const std::deque<QString>* second)
{
    if (!combo)
        return;
    combo->clear();
    for (const QString& s : first)
        combo->addItem(s);
    if (second)
        for (const QString& s : *second)
            combo->addItem(s);
}

void AddComboHistory(QComboBox* combo, const QString& text, std::deque<QString>& history, int limit)
{
    if (!combo || text.isEmpty())
        return;
    if (combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0)
        return;
    history.push_front(text);
    combo->insertItem(0, text);
    while (int(history.size()) > limit && !history.empty()) {
        const QString last = history.back();
        history.pop_back();
        int at = combo->findText(last, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (at >= 0)
            combo->removeItem(at);
    }
}
