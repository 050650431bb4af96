#include "CTxFrameParts.h"

int IsPhoneBookQrFrame(CTxParts* part)
{
    (void)part;
    return 0; // no frame parts exist yet
}
