// Ordering and searching card records by their field positions (1..47 in the order of the
// record views; 0 stands for no field or, in a search, every field).
#pragma once

#include "model/CPersonDataList.h"

#include <string>

// Latin letters of single-byte characters upper-cased; two-byte characters unchanged.
std::string MbcsUpper(const std::string& text);

// The text a record is ordered by for position (1..47): the field, with the leading kind label
// removed from telephone, mobile and e-mail fields.
std::string SortKeyText(const CPersonRecord& record, int position);

struct PersonSortKeys {
    int key[3] = {1, 0, 0};        // positions, 0 no key
    int descending[3] = {0, 0, 0}; // 1 descending
    bool caseSensitive = true;
};
// Orders list by key 1, then key 2, then key 3, keeping the earlier order of records with equal
// keys; empty texts come first. True when any record moved.
bool SortPersonRecords(CPersonDataList& list, const PersonSortKeys& keys);

// The first record, searching from currentRow (-1: none) up or down without wrapping round,
// whose field at position field (0: any) contains text; -1 when none or nothing was searched.
int FindPersonRecord(const CPersonDataList& list, const std::string& text, int field,
                     bool caseSensitive, int currentRow, bool upwards);
