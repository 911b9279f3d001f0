// The Windows layer: the window "Barrowdeep" with its window procedure (keys, mouse and the
// window's close box handed over as the platform's events), the message loop's poll and wait,
// and the panel shown through a DIB section as the game's view says.
#include <windows.h>
#include <windowsx.h>

#include <cstdio>
#include <cstring>

#include "platform/api/keys.h"
#include "platform/api/platform.h"
#include "platform/desktop/desktop_input.h"
#include "platform/desktop/shell_view.h"
#include "platform/win32/text.h"
#include "platform/win32/win32_keys.h"
#include "platform/win32/win32_shell.h"

namespace bd {

namespace {

using shell::PictureRect;

constexpr int kDibSide = 320;  // one DIB holds either turn of the picture: 320 x 240 or 240 x 320

struct Shell {
    HINSTANCE instance = nullptr;
    HWND window = nullptr;
    HDC dc = nullptr;           // the window's own drawing context, kept for the whole run
    HDC memDc = nullptr;        // holds the DIB section
    HBITMAP dib = nullptr;
    HGDIOBJ oldBitmap = nullptr;
    uint32_t* dibBits = nullptr;  // kDibSide x kDibSide, top row first, 0x00RRGGBB
    int32_t displayOpen = 0;
    int32_t inputOpen = 0;
    int32_t quitPosted = 0;

    shell::PanelMemory panel;
    PictureRect rect{0, 0, 0, 0};
    PanelView view{};           // as the game last handed it over
    shell::EventQueue events;
    shell::PenTap pen;

    bool fullScreen = false;
    WINDOWPLACEMENT placement{};
};

Shell sh;

int32_t heldMods() {
    return (GetKeyState(VK_SHIFT) < 0 ? KeyShift : 0) | (GetKeyState(VK_CONTROL) < 0 ? KeyCtrl : 0);
}

uint32_t widen(uint16_t v) {
    uint32_t r = v >> 11, g = (v >> 5) & 63, b = v & 31;
    return (r << 3 | r >> 2) << 16 | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2);
}

void paint(HDC dc) {
    RECT client{};
    GetClientRect(sh.window, &client);
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    if (!sh.panel.shownOnce || sh.memDc == nullptr) {
        FillRect(dc, &client, black);
        return;
    }
    const int32_t w = shell::viewWidth(sh.panel.turn), h = shell::viewHeight(sh.panel.turn);
    sh.rect = sh.view.scaling == 1 ? shell::fitPictureAnySize(client.right, client.bottom, w, h)
                                             : shell::fitPicture(client.right, client.bottom, w, h);
    const PictureRect& p = sh.rect;
    // Black around the picture, never over it: no flicker.
    RECT strips[4] = {{0, 0, client.right, p.y},
                      {0, p.y + p.h, client.right, client.bottom},
                      {0, p.y, p.x, p.y + p.h},
                      {p.x + p.w, p.y, client.right, p.y + p.h}};
    for (const RECT& r : strips)
        if (r.right > r.left && r.bottom > r.top) FillRect(dc, &r, black);
    SetStretchBltMode(dc, COLORONCOLOR);
    StretchBlt(dc, p.x, p.y, p.w, p.h, sh.memDc, 0, 0, w, h, SRCCOPY);
    GdiFlush();
}

// The panel as it stands, turned upright for the player.
void showPanel() {
    // A level standing still shows the same picture frame after frame: the window keeps it.
    if (!sh.panel.refresh(sh.view.turn) || sh.dibBits == nullptr) return;
    const int32_t w = shell::viewWidth(sh.panel.turn), h = shell::viewHeight(sh.panel.turn);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) sh.dibBits[y * kDibSide + x] = widen(sh.panel.view[y * w + x]);
    if (sh.dc != nullptr) paint(sh.dc);
}

void setFullScreen(bool full) {
    HWND w = sh.window;
    if (w == nullptr || full == sh.fullScreen) return;
    LONG_PTR style = GetWindowLongPtrW(w, GWL_STYLE);
    if (full) {
        MONITORINFO mi{};
        mi.cbSize = sizeof mi;
        sh.placement.length = sizeof sh.placement;
        if (!GetWindowPlacement(w, &sh.placement) ||
            !GetMonitorInfoW(MonitorFromWindow(w, MONITOR_DEFAULTTOPRIMARY), &mi))
            return;
        SetWindowLongPtrW(w, GWL_STYLE, (style & ~static_cast<LONG_PTR>(WS_OVERLAPPEDWINDOW)) | WS_POPUP);
        SetWindowPos(w, HWND_TOP, mi.rcMonitor.left, mi.rcMonitor.top, mi.rcMonitor.right - mi.rcMonitor.left,
                     mi.rcMonitor.bottom - mi.rcMonitor.top, SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
        sh.fullScreen = true;
    } else {
        SetWindowLongPtrW(w, GWL_STYLE, (style & ~static_cast<LONG_PTR>(WS_POPUP)) | WS_OVERLAPPEDWINDOW);
        SetWindowPlacement(w, &sh.placement);
        SetWindowPos(w, nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
        sh.fullScreen = false;
    }
    InvalidateRect(w, nullptr, FALSE);
}

bool openDisplay(HWND w) {
    sh.dc = GetDC(w);
    if (sh.dc == nullptr) return false;
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = kDibSide;
    bi.bmiHeader.biHeight = -kDibSide;  // top row first
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    sh.dib = CreateDIBSection(sh.dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    sh.memDc = CreateCompatibleDC(sh.dc);
    if (sh.dib == nullptr || sh.memDc == nullptr || bits == nullptr) return false;
    sh.dibBits = static_cast<uint32_t*>(bits);
    std::memset(sh.dibBits, 0, sizeof(uint32_t) * kDibSide * kDibSide);
    sh.oldBitmap = SelectObject(sh.memDc, sh.dib);
    return true;
}

LRESULT CALLBACK gameWindowProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_CREATE:
            sh.window = w;
            // The display and the input open with the window, as on the handheld.
            sh.displayOpen = openDisplay(w) ? 1 : 0;
            sh.inputOpen = 1;
            return 0;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
        case WM_KEYUP:
        case WM_SYSKEYUP: {
            const win32::KeyMessage m = msg == WM_KEYDOWN ? win32::KeyMessage::Down
                                        : msg == WM_KEYUP ? win32::KeyMessage::Up
                                        : msg == WM_SYSKEYDOWN ? win32::KeyMessage::SysDown
                                                               : win32::KeyMessage::SysUp;
            shell::EventQueue ignored;
            const int ours = win32::keyMessageEvents(m, static_cast<uint32_t>(wp), static_cast<uint32_t>(lp), heldMods(),
                                                     sh.inputOpen ? sh.events : ignored);
            return ours ? 0 : DefWindowProcW(w, msg, wp, lp);
        }
        case WM_SYSCHAR:
            if (wp == VK_RETURN) return 0;  // Alt+Enter: no beep
            return DefWindowProcW(w, msg, wp, lp);
        case WM_KILLFOCUS:
            // Keys released while another window has the focus never reach us: the game lets
            // them go.
            if (sh.inputOpen) sh.events.push(EventKind::FocusLost, 0);
            return 0;
        case WM_LBUTTONDOWN: {
            SetCapture(w);
            if (!sh.panel.shownOnce || !sh.inputOpen) return 0;
            int32_t penX = 0, penY = 0;
            // A click on the black border is no tap on the screen.
            if (!shell::windowToPen(sh.panel.turn, sh.rect, GET_X_LPARAM(lp), GET_Y_LPARAM(lp), penX, penY)) return 0;
            sh.pen.press(sh.view.frames);
            sh.events.push(EventKind::PenDown, 0, penX, penY);
            return 0;
        }
        case WM_LBUTTONUP:
            ReleaseCapture();
            if (sh.pen.release(sh.view.frames)) sh.events.push(EventKind::PenUp, 0);
            return 0;
        case WM_RBUTTONDOWN: {
            // The right button is the editor's own (it clears); it is no tap.
            if (!sh.panel.shownOnce || !sh.inputOpen) return 0;
            int32_t penX = 0, penY = 0;
            if (shell::windowToPen(sh.panel.turn, sh.rect, GET_X_LPARAM(lp), GET_Y_LPARAM(lp), penX, penY))
                sh.events.push(EventKind::PenDown, 3, penX, penY);
            return 0;
        }
        case WM_RBUTTONUP:
            sh.events.push(EventKind::PenUp, 3);
            return 0;
        case WM_MOUSEMOVE: {
            // A drag (for the editor): where the pen is while a button is held.
            if ((wp & (MK_LBUTTON | MK_RBUTTON)) == 0 || !sh.panel.shownOnce || !sh.inputOpen) return 0;
            int32_t penX = 0, penY = 0;
            if (shell::windowToPen(sh.panel.turn, sh.rect, GET_X_LPARAM(lp), GET_Y_LPARAM(lp), penX, penY))
                sh.events.push(EventKind::PenMove, (wp & MK_LBUTTON) ? 0 : 3, penX, penY);
            return 0;
        }
        case WM_MOUSEWHEEL: {
            const int delta = GET_WHEEL_DELTA_WPARAM(wp);
            if (delta != 0 && sh.inputOpen) sh.events.push(EventKind::Wheel, 0, 0, delta > 0 ? 1 : -1);
            return 0;
        }
        case WM_CLOSE:
            sh.events.push(EventKind::Close, 0);
            return 0;
        case WM_GETMINMAXINFO: {
            RECT r{0, 0, kPanelH, kPanelW};  // the landscape picture at 1x; the portrait ones shrink to fit
            AdjustWindowRectEx(&r, static_cast<DWORD>(GetWindowLongPtrW(w, GWL_STYLE)), FALSE, 0);
            auto* info = reinterpret_cast<MINMAXINFO*>(lp);
            info->ptMinTrackSize.x = r.right - r.left;
            info->ptMinTrackSize.y = r.bottom - r.top;
            return 0;
        }
        case WM_SIZE:
            InvalidateRect(w, nullptr, FALSE);
            return 0;
        case WM_ERASEBKGND:
            return 1;  // painting covers every pixel
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(w, &ps);
            paint(dc);
            EndPaint(w, &ps);
            return 0;
        }
        default:
            return DefWindowProcW(w, msg, wp, lp);
    }
}

}  // namespace

// ---- clock and events --------------------------------------------------------------------

uint32_t platformTicks() { return GetTickCount(); }

int platformPollEvent(PlatformEvent& event) {
    if (sh.pen.releaseDue(sh.view.frames)) sh.events.push(EventKind::PenUp, 0);
    MSG msg;
    while (sh.events.count == 0 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            event = PlatformEvent{EventKind::Quit, static_cast<int32_t>(msg.wParam), 0, 0, 0};
            return 1;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return sh.events.pop(event);
}

void platformWaitEvent(uint32_t ms) {
    if (sh.panel.directWritten && sh.displayOpen) showPanel();
    if (sh.events.count > 0 || sh.pen.upHeld) return;
    // Sleeps until a message arrives (one already waiting included) or the frame is due.
    MsgWaitForMultipleObjectsEx(0, nullptr, ms, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
}

int platformSetClipboard(const char* text) {
    const size_t n = std::strlen(text) + 1;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, n);
    if (block == nullptr) return 0;
    std::memcpy(GlobalLock(block), text, n);
    GlobalUnlock(block);
    if (!OpenClipboard(sh.window)) {
        GlobalFree(block);
        return 0;
    }
    EmptyClipboard();
    const bool put = SetClipboardData(CF_TEXT, block) != nullptr;
    CloseClipboard();
    if (!put) GlobalFree(block);
    return put ? 1 : 0;
}

int platformGetClipboard(char* out, size_t room) {
    if (room == 0 || !IsClipboardFormatAvailable(CF_TEXT) || !OpenClipboard(sh.window)) return 0;
    int got = 0;
    if (HANDLE block = GetClipboardData(CF_TEXT); block != nullptr) {
        if (const char* text = static_cast<const char*>(GlobalLock(block)); text != nullptr) {
            std::snprintf(out, room, "%s", text);
            got = text[0] != '\0' ? 1 : 0;
            GlobalUnlock(block);
        }
    }
    CloseClipboard();
    return got;
}

void platformBringToFront() {
    // Kept in front while the player is in the game; a program that has the focus keeps it.
    if (sh.window != nullptr && GetForegroundWindow() == sh.window) BringWindowToTop(sh.window);
}

void platformCloseInput() {
    sh.inputOpen = 0;
    if (GetCapture() == sh.window) ReleaseCapture();
}

void platformCloseDisplay() {
    sh.displayOpen = 0;
    // The window goes at once; the program ends when the loop takes the quit message.
    if (sh.window != nullptr) ShowWindow(sh.window, SW_HIDE);
}

void platformPostQuit(int32_t exitCode) {
    sh.quitPosted = 1;
    PostQuitMessage(exitCode);
}

// ---- panel -------------------------------------------------------------------------------

void platformShowView(const PanelView& view) {
    const bool newNotice = view.notices != sh.view.notices && view.notices > 0;
    const bool newTitle = std::strcmp(view.title, sh.view.title) != 0;
    const bool refit = view.scaling != sh.view.scaling;
    sh.view = view;
    if (newNotice) win32::writeNotice(view.notice);
    if (sh.window == nullptr) return;
    if (newTitle) {
        static wchar_t wide[sizeof view.title];
        if (win32::toWide(view.title, wide, sizeof wide / sizeof wide[0])) SetWindowTextW(sh.window, wide);
    }
    if ((view.fullscreen != 0) != sh.fullScreen) setFullScreen(view.fullscreen != 0);
    if (refit) InvalidateRect(sh.window, nullptr, FALSE);
}

void platformSetPanelLayout(PanelLayout layout) { sh.panel.layout = layout; }

uint8_t* platformBeginDraw() { return sh.panel.beginDraw(sh.displayOpen); }

void platformEndDraw() {
    if (!sh.displayOpen) return;
    showPanel();
}

uint8_t* platformDirectPanelBase() { return sh.panel.directBase(sh.displayOpen); }

int platformReadPanel(uint16_t* out) {
    sh.panel.read(out);
    return 1;
}

int platformOemInfo(char16_t out[100]) {
    // The handheld's maker string; desktop Windows has none (the call fails), so the game
    // writes the standard panel.
    wchar_t buf[100] = {};
    out[0] = u'\0';
    if (!SystemParametersInfoW(258 /* SPI_GETOEMINFO */, sizeof buf, buf, 0)) return 0;
    buf[99] = L'\0';
    for (int i = 0; i < 100; ++i) out[i] = static_cast<char16_t>(buf[i]);
    return 1;
}

// ---- the window --------------------------------------------------------------------------

namespace win32 {

int raiseRunningCopy() {
    // By its class: the title tells the player of a notice.
    HWND w = FindWindowW(kWindowName, nullptr);
    if (w == nullptr) return 0;
    if (IsIconic(w)) ShowWindow(w, SW_RESTORE);
    SetForegroundWindow(w);
    // Already first among its own program's windows, a window is not restacked by the call
    // above under every system (wine over another X program, for one): lift it above all
    // windows for a moment, which restacks it, and let it go back among the others at the top.
    const UINT keep = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
    SetWindowPos(w, HWND_TOPMOST, 0, 0, 0, 0, keep);
    SetWindowPos(w, HWND_NOTOPMOST, 0, 0, 0, 0, keep);
    return 1;
}

int openGameWindow(HINSTANCE instance, int showMode, int32_t scale, int32_t fullScreen, char* error, int room) {
    error[0] = '\0';
    sh.instance = instance;
    WNDCLASSW wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW | CS_OWNDC;
    wc.lpfnWndProc = gameWindowProc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
    wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512) /* IDC_ARROW */);
    wc.lpszClassName = kWindowName;
    if (RegisterClassW(&wc) == 0) {
        std::snprintf(error, room, "cannot register the window class (error %lu)", GetLastError());
        return 0;
    }
    const DWORD style = WS_OVERLAPPEDWINDOW;
    RECT r{0, 0, kPanelH * scale, kPanelW * scale};
    AdjustWindowRectEx(&r, style, FALSE, 0);
    HWND w = CreateWindowExW(0, kWindowName, kWindowName, style, CW_USEDEFAULT, CW_USEDEFAULT, r.right - r.left,
                             r.bottom - r.top, nullptr, nullptr, instance, nullptr);
    if (w == nullptr) {
        std::snprintf(error, room, "cannot open the game window (error %lu)", GetLastError());
        return 0;
    }
    if (!sh.displayOpen) {
        std::snprintf(error, room, "no drawing surface for the game window");
        return 0;
    }
    sh.view.fullscreen = fullScreen;
    std::snprintf(sh.view.title, sizeof sh.view.title, "Barrowdeep");
    ShowWindow(w, showMode);
    if (fullScreen) setFullScreen(true);
    UpdateWindow(w);
    SetForegroundWindow(w);
    return 1;
}

void closeGameWindow() {
    if (sh.memDc != nullptr) {
        if (sh.oldBitmap != nullptr) SelectObject(sh.memDc, sh.oldBitmap);
        DeleteDC(sh.memDc);
    }
    if (sh.dib != nullptr) DeleteObject(sh.dib);
    if (sh.window != nullptr) {
        if (sh.dc != nullptr) ReleaseDC(sh.window, sh.dc);
        DestroyWindow(sh.window);
    }
    sh.memDc = nullptr;
    sh.dib = nullptr;
    sh.dibBits = nullptr;
    sh.dc = nullptr;
    sh.window = nullptr;
    sh.displayOpen = 0;
    sh.inputOpen = 0;
}

}  // namespace win32

}  // namespace bd
