#include "ComboHistory.h"

#include "platform/Cp932.h"

void FillComboFromLists(QComboBox* combo, const std::deque<std::string>& first,
                        const std::deque<std::string>* second)
{
    if (!combo)
        return;
    combo->clear();
    for (const std::string& s : first)
        combo->addItem(cp932::ToQString(s));
    if (second)
        for (const std::string& s : *second)
            combo->addItem(cp932::ToQString(s));
}

void AddComboHistory(QComboBox* combo, const std::string& text, std::deque<std::string>& history,
                     int limit)
{
    if (!combo || text.empty())
        return;
    const QString item = cp932::ToQString(text);
    if (combo->findText(item, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0)
        return;
    history.push_front(text);
    combo->insertItem(0, item);
    while (int(history.size()) > limit && !history.empty()) {
        const QString last = cp932::ToQString(history.back());
        history.pop_back();
        int at = combo->findText(last, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (at >= 0)
            combo->removeItem(at);
    }
}
