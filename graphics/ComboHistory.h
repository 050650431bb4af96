// Filling combo boxes from string lists and keeping an input history (texts kept as they are
// typed).
#pragma once

#include <QComboBox>
#include <QString>
#include <deque>

// Empties combo, then adds the strings of first and of second (when given), in list order.
void FillComboFromLists(QComboBox* combo, const std::deque<QString>& first,
                        const std::deque<QString>* second = nullptr);

// An empty text, or one the combo box already holds exactly, changes nothing. Otherwise the
// text goes to the head of history and to position 0 of the combo box; while history holds
// more than limit strings, its last string is removed from it and, when present, from the box.
void AddComboHistory(QComboBox* combo, const QString& text, std::deque<QString>& history,
                     int limit);
