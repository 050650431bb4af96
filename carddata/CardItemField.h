// Where a bound item of a flow-in frame (its item group and field index) reads the card record:
// the record store's category, language and field index. Groups 1 and 2 are the names (field 2
// the person's picture), 3 and 4 the personal fields, 5 and 6 the company fields; odd groups
// Japanese, even groups English.
#pragma once

struct CardItemField {
    int category = -2; // CPersonDataList::Category
    int language = 0;
    int index = 0;
};

CardItemField CardItemFieldOf(int itemGroup, int fieldIndex);
