// The state of the keyboard's lock keys (kana, caps, num and scroll lock), read from the X
// server's keyboard when the session has one. Elsewhere (no X display: a Wayland-only session,
// the offscreen platform) the state is unknown and the lock indicators are left out.
#pragma once

struct KeyboardLocks {
    bool known = false; // false: the platform does not report the locks
    bool kana = false;
    bool caps = false;
    bool num = false;
    bool scroll = false;
};

// Reads the lock state now.
KeyboardLocks ReadKeyboardLocks();
