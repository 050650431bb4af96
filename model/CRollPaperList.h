// Roll papers (ROLLPAP.DAI): a paper in this list is printed in roll-paper mode on EPSON printers.
#pragma once

#include "CPaperNameList.h"

class CRollPaperList : public CPaperNameList {
public:
    CRollPaperList();
};
