// Copying after another program sent a bogus time, on a real X server (the
// test runs under xvfb-run): a drop target that asks for the dragged data
// with a time in Unix seconds makes Qt take that time as the server's, and
// the server then refuses every later claim of the clipboard as made in the
// future. The program must still copy.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>

#include <xcb/xcb.h>

#include <cstdint>
#include <ctime>
#include <memory>

#include "shell/RiffList.h"
#include "shell/XServerTime.h"

namespace {

// Another program on the same display: it owns the clipboard when told to,
// and asks for the clipboard's data with whatever time it likes.
class OtherProgram {
public:
    OtherProgram() : connection_(xcb_connect(nullptr, nullptr)) {
        const xcb_setup_t* setup = xcb_get_setup(connection_);
        screen_ = xcb_setup_roots_iterator(setup).data;
        window_ = xcb_generate_id(connection_);
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen_->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen_->root_visual, 0, nullptr);
        clipboard_ = Atom("CLIPBOARD");
        utf8_ = Atom("UTF8_STRING");
        xcb_flush(connection_);
    }
    ~OtherProgram() { xcb_disconnect(connection_); }

    bool Connected() const { return xcb_connection_has_error(connection_) == 0; }

    void TakeClipboard() {
        xcb_set_selection_owner(connection_, window_, clipboard_, XCB_CURRENT_TIME);
        xcb_flush(connection_);
    }

    xcb_window_t ClipboardOwner() {
        const std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&free)> reply(
            xcb_get_selection_owner_reply(
                connection_, xcb_get_selection_owner(connection_, clipboard_), nullptr),
            &free);
        return reply ? reply->owner : XCB_NONE;
    }

    bool Owns() { return ClipboardOwner() == window_; }

    // Asks the clipboard's owner for its text, with the given time, and
    // waits (letting the program under test answer) for the answer.
    bool AskForTextAt(std::uint32_t time) {
        xcb_convert_selection(connection_, window_, clipboard_, utf8_, Atom("TOKS_TEST"), time);
        xcb_flush(connection_);
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 10000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
                const bool answered = (event->response_type & 0x7f) == XCB_SELECTION_NOTIFY;
                free(event);
                if (answered) {
                    return true;
                }
            }
        }
        return false;
    }

private:
    xcb_atom_t Atom(const char* name) {
        const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> reply(
            xcb_intern_atom_reply(
                connection_,
                xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(strlen(name)), name),
                nullptr),
            &free);
        return reply ? reply->atom : XCB_NONE;
    }

    xcb_connection_t* connection_;
    xcb_screen_t* screen_ = nullptr;
    xcb_window_t window_ = 0;
    xcb_atom_t clipboard_ = XCB_NONE;
    xcb_atom_t utf8_ = XCB_NONE;
};

TEST(ClipboardAfterABogusTime, CopyStillTakesTheClipboard) {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "runs on an X server only";
    OtherProgram other;
    ASSERT_TRUE(other.Connected());
    TRiffList list(nullptr);
    list.addItems({QStringLiteral("Riff1: E(1) "), QStringLiteral("Riff2: A(1/2) ")});
    list.item(0)->setSelected(true);
    list.CopySelection();
    QCoreApplication::processEvents();
    ASSERT_FALSE(other.Owns());

    // The other program asks with Unix seconds for a time, as a file manager
    // answering a drop did, then takes the clipboard, as any program may.
    ASSERT_TRUE(other.AskForTextAt(static_cast<std::uint32_t>(std::time(nullptr))));
    other.TakeClipboard();
    ASSERT_TRUE(other.Owns());

    list.item(0)->setSelected(false);
    list.item(1)->setSelected(true);
    list.CopySelection();
    QCoreApplication::processEvents();
    EXPECT_FALSE(other.Owns()) << "the copy did not take the clipboard back";
    EXPECT_FALSE(RepairXServerTime()) << "the time is still ahead of the server's";
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
