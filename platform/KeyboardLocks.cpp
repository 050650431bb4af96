// Reads the keyboard lock indicators of the X server through XKB.
#include "KeyboardLocks.h"

#include <QByteArray>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

namespace {

// One connection for the life of the program (opened at the first read).
Display* XDisplay()
{
    static Display* display = [] {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            return static_cast<Display*>(nullptr);
        return XOpenDisplay(nullptr);
    }();
    return display;
}

bool Named(Display* display, const char* name, bool* exists)
{
    const Atom atom = XInternAtom(display, name, True);
    int on = 0;
    Bool real = False;
    if (atom == None || !XkbGetNamedIndicator(display, atom, nullptr, &on, nullptr, &real)) {
        *exists = false;
        return false;
    }
    *exists = true;
    return on != 0;
}

} // namespace

KeyboardLocks ReadKeyboardLocks()
{
    KeyboardLocks locks;
    Display* display = XDisplay();
    if (!display)
        return locks;
    bool caps = false, num = false, scroll = false, kana = false;
    locks.caps = Named(display, "Caps Lock", &caps);
    locks.num = Named(display, "Num Lock", &num);
    locks.scroll = Named(display, "Scroll Lock", &scroll);
    locks.kana = Named(display, "Kana", &kana);
    locks.known = caps || num || scroll;
    return locks;
}
