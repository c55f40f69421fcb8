#pragma once
// The one way the program shows a message box or asks a question. The window installs a handler
// that shows a real box; tests install one that records and answers; without a handler the text
// goes to stderr and the default answer (OK) is taken, so that nothing waits for nobody.

#include <functional>
#include <string_view>

namespace rk {

/// Caption of every message box of the program.
inline constexpr std::string_view kAppTitle = "Radevizivizerizevuv - Uzivudaviriz";

enum class MsgButtons { Ok, OkCancel };
enum class MsgAnswer { Ok, Cancel };

using MessageBoxHandler = std::function<MsgAnswer(std::string_view text, MsgButtons buttons)>;

/// Shows `text` (UTF-8) with the application's title as caption and waits for the answer.
MsgAnswer ShowMessageBox(std::string_view text, MsgButtons buttons = MsgButtons::Ok);

/// Installs a handler and returns the one it replaces (an empty handler restores stderr output).
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

/// Writes the text to stderr as one line and answers OK.
MsgAnswer MessageBoxToStderr(std::string_view text, MsgButtons buttons);

/// Installs a handler for the lifetime of the object (tests).
class ScopedMessageBoxHandler {
public:
    explicit ScopedMessageBoxHandler(MessageBoxHandler handler)
        : m_previous(SetMessageBoxHandler(std::move(handler))) {}
    ~ScopedMessageBoxHandler() { SetMessageBoxHandler(std::move(m_previous)); }
    ScopedMessageBoxHandler(const ScopedMessageBoxHandler&) = delete;
    ScopedMessageBoxHandler& operator=(const ScopedMessageBoxHandler&) = delete;

private:
    MessageBoxHandler m_previous;
};

}  // namespace rk
