// Photo papers (PHOTOPAP.DAI): a paper in this list is printed in photo-paper mode on Canon BJ
// printers.
#pragma once

#include "CPaperNameList.h"

class CPhotoPaperList : public CPaperNameList {
public:
    CPhotoPaperList();
};
