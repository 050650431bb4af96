/*
 * Maps an item group and field index to a record-store position; group 2 with field 2, for
 * example, gives category -1, language 1 and index 0.
 */
#include "CardItemField.h"

CardItemField CardItemFieldOf(int itemGroup, int fieldIndex)
{
    CardItemField a;
    a.index = fieldIndex;
    switch (itemGroup) {
    case 3:
    case 4: a.category = 0; break;
    case 5:
    case 6: a.category = 1; break;
    default:
        a.category = -2;
        if ((itemGroup == 1 || itemGroup == 2) && fieldIndex == 2) {
            a.category = -1;
            a.index = 0;
        }
        break;
    }
    a.language = (itemGroup == 2 || itemGroup == 4 || itemGroup == 6) ? 1 : 0;
    return a;
}
