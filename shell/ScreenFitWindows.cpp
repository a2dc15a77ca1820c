#include <QGuiApplication>
#include <QWidget>

#include <algorithm>

#include "shell/ScreenFit.h"

#ifndef NOMINMAX
#define NOMINMAX  // keeps std::min and std::max usable
#endif
#include <windows.h>

// The window's rectangle and its monitor's work area, both in the system's
// own pixels, as the system draws them; on another platform (the tests'
// offscreen one) the frame as Qt knows it.
void MoveWholeOntoScreen(QWidget& window) {
    if (QGuiApplication::platformName() != QLatin1String("windows")) {
        MoveWholeOntoScreenByQtsFrame(window);
        return;
    }
    const auto handle = reinterpret_cast<HWND>(window.winId());
    RECT outer{};
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    const HMONITOR on = ::MonitorFromWindow(handle, MONITOR_DEFAULTTONEAREST);
    if (!::GetWindowRect(handle, &outer) || on == nullptr || !::GetMonitorInfoW(on, &monitor)) {
        MoveWholeOntoScreenByQtsFrame(window);
        return;
    }
    const RECT& work = monitor.rcWork;
    const LONG width = outer.right - outer.left;
    const LONG height = outer.bottom - outer.top;
    const LONG x = std::max(work.left, std::min(outer.left, work.right - width));
    const LONG y = std::max(work.top, std::min(outer.top, work.bottom - height));
    if (x != outer.left || y != outer.top) {
        ::SetWindowPos(handle, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}
