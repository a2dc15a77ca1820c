#include "shell/XServerTime.h"

#include <qpa/qplatformnativeinterface.h>
#include <QGuiApplication>
#include <QScreen>

#include <cstdint>

namespace {

// X times are milliseconds in 32 bits that wrap around; one is later than
// another when it is less than half the circle ahead.
bool IsLater(std::uint32_t a, std::uint32_t b) {
    return static_cast<std::int32_t>(a - b) > 0;
}

}  // namespace

bool RepairXServerTime() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        return false;
    }
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    QScreen* screen = QGuiApplication::primaryScreen();
    if (native == nullptr || screen == nullptr) {
        return false;
    }
    const auto timeOf = [&](const char* resource) {
        return static_cast<std::uint32_t>(
            reinterpret_cast<quintptr>(native->nativeResourceForScreen(resource, screen)));
    };
    const std::uint32_t known = timeOf("apptime");
    const std::uint32_t server = timeOf("gettimestamp");  // asks the server
    using SetTime = void (*)(QScreen*, std::uint32_t);
    // The native interface hands every function out under one type; this
    // one takes the screen and the time.
    const auto setTime = reinterpret_cast<SetTime>(
        reinterpret_cast<void (*)()>(native->nativeResourceFunctionForScreen("setapptime")));
    if (server == 0 || setTime == nullptr || !IsLater(known, server)) {
        return false;
    }
    // The connection only ever moves its time forward: it is taken round the
    // circle in steps of less than half of it until the server's time is
    // ahead, then set to that.
    std::uint32_t time = known;
    while (!IsLater(server, time)) {
        time += 0x7fffffffu;
        setTime(screen, time);
    }
    setTime(screen, server);
    return timeOf("apptime") == server;
}
