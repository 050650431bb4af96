// The site of the saves and reads a test makes of files the program shares between its running
// copies (the card records, the user sheets) where no window is at hand: its questions and
// messages are the program's message boxes (scripted through CMessageBoxScript), its waits those
// of CWindowWait.
#pragma once

#include "platform/CWindowSaveSite.h"

inline ISaveSite& Boxes()
{
    static CWindowSaveSite site;
    return site;
}
