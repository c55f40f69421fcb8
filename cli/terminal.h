#pragma once
// Output onto a terminal. Bytes of the billing file reach the message lines unchanged; on a
// terminal a control character among them would act (move the cursor, clear the screen, set the
// window title), so there it is shown as text instead. Into a pipe or a file the bytes go as
// they are.

#include <string>
#include <string_view>

namespace rk::cli {

/// How an output shows the control characters among its bytes.
enum class ControlCharacters {
    Raw,     // as they are: a pipe or a file
    AsText,  // text, gcc, csv: `\xNN`
    AsJson,  // json, sarif: `\u00NN` where JSON has not escaped them already
};

/// True when the descriptor is a terminal.
bool IsTerminal(int fd);

/// Appends `text` (UTF-8) with every control character written as `\xNN`: C0 (NUL, BEL, ESC
/// ...) but the line ends "\n" and "\r\n", DEL, and C1 (U+0080 to U+009F, which some terminals
/// obey too; they stand for the byte of the same value in the file).
void AppendVisible(std::string& out, std::string_view text);

/// The same for JSON text, whose strings already escape C0: DEL and C1 become `\u00NN`, so that
/// the document keeps its values.
void AppendJsonVisible(std::string& out, std::string_view json);

/// How many bytes at the start of `text` can be shown without the bytes that follow it: all but
/// a last byte that may begin a C1 character or a "\r\n".
std::size_t WholeCharacters(std::string_view text);

}  // namespace rk::cli
