// Flow-in frames: the part that shows a card record's field. Not built yet: no stored frame can
// be read (the archive refuses the class), so no part of a page is a frame. What the document
// and the view ask of frames until then.
#pragma once

class CTxParts;

// 1 when the part is a flow-in frame that shows the phone-book QR item; 0 for every other part.
int IsPhoneBookQrFrame(CTxParts* part);
