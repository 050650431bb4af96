#include "CRollPaperList.h"

CRollPaperList::CRollPaperList()
    : CPaperNameList("ROLLPAP.DAI", ";      カルセトニア ロール紙定義ファイル      ;")
{ }
