#include "CPhotoPaperList.h"

CPhotoPaperList::CPhotoPaperList()
    : CPaperNameList("PHOTOPAP.DAI", ";      カルセトニア 写真用紙定義ファイル      ;")
{ }
