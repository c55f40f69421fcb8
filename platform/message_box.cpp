/*
 * Keeps one process-wide handler in a function-local static; ShowMessageBox calls it when it is
 * set, and otherwise writes the text to stderr and answers OK.
 */
#include "message_box.h"

#include <cstdio>
#include <string>
#include <utility>

namespace rk {
namespace {
MessageBoxHandler& Handler() {
    static MessageBoxHandler handler;
    return handler;
}
}  // namespace

MsgAnswer MessageBoxToStderr(std::string_view text, MsgButtons /*buttons*/) {
    std::string line(text);
    line += '\n';
    // Flushing stdout first keeps earlier printed output ahead of the message when both streams go
    // to one terminal.
    std::fflush(stdout);
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    return MsgAnswer::Ok;
}

MsgAnswer ShowMessageBox(std::string_view text, MsgButtons buttons) {
    const MessageBoxHandler& h = Handler();
    return h ? h(text, buttons) : MessageBoxToStderr(text, buttons);
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
    return std::exchange(Handler(), std::move(handler));
}

}  // namespace rk
