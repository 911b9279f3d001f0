// The Windows keyboard's messages as the platform's keys: the virtual-key codes are the key
// table's own codes (platform/api/keys.h). Plain arithmetic without windows.h, so that the same
// key strokes can be checked against the other front ends natively.
#pragma once

#include <cstdint>

#include "platform/api/keys.h"
#include "platform/desktop/desktop_input.h"

namespace bd::win32 {

enum class KeyMessage : int { Down, Up, SysDown, SysUp };  // WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN, WM_SYSKEYUP

// The events of one keyboard message for virtual key `vk` with the message's `lparam` and the
// Shift and Ctrl keys' state (KeyShift, KeyCtrl). 0 when the system must see the message too
// (Alt+F4 and the like: the window procedure hands it on), else 1.
inline int keyMessageEvents(KeyMessage m, uint32_t vk, uint32_t lparam, int32_t mods, shell::EventQueue& out) {
    const bool alt = (lparam & (1u << 29)) != 0;
    const bool repeat = (lparam & (1u << 30)) != 0;
    const int32_t key = static_cast<int32_t>(vk);
    const bool known = vk < static_cast<uint32_t>(kKeyTableSize) && inKeyTable(key);
    if (m == KeyMessage::Up || m == KeyMessage::SysUp) {
        // A key comes up whatever came with it; the system sees its own messages too.
        if (known) out.push(EventKind::KeyUp, key);
        return m == KeyMessage::Up ? 1 : 0;
    }
    // Of the keys with Alt only Alt+Enter is the game's (the whole screen).
    if (m == KeyMessage::SysDown && key != KeyEnter) return 0;
    if (!known) return 1;
    out.push(EventKind::KeyDown, key, 0, 0, (mods & (KeyShift | KeyCtrl)) | (alt ? KeyAlt : 0) | (repeat ? KeyRepeat : 0));
    return 1;
}

}  // namespace bd::win32
