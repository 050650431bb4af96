// Filling combo boxes from string lists and keeping an input history (CP932 strings).
#pragma once

#include <QComboBox>
#include <deque>
#include <string>
#include <vector>

// Empties combo, then adds the strings of first and of second (when given), in list order.
void FillComboFromLists(QComboBox* combo, const std::deque<std::string>& first,
                        const std::deque<std::string>* second = nullptr);

// An empty text, or one the combo box already holds exactly, changes nothing. Otherwise the
// text goes to the head of history and to position 0 of the combo box; while history holds
// more than limit strings, its last string is removed from it and, when present, from the box.
void AddComboHistory(QComboBox* combo, const std::string& text, std::deque<std::string>& history,
                     int limit);
