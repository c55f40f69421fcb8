#pragma once
// Output onto a terminal. Bytes of the billing file reach the message lines unchanged; on a
// terminal a control character among them would act (move the cursor, clear the screen, set the
// window title), so there it is shown as text instead. Into a pipe or a file the bytes go as
// they are.

#include <cstdio>
#include <string>
#include <string_view>

namespace rk::cli {

/// True when `out` is a terminal.
bool IsTerminal(std::FILE* out);

/// Appends `text` (UTF-8) with every control character written as `\xNN`: C0 (NUL, BEL, ESC
/// ...), DEL, and C1 (U+0080 to U+009F, which some terminals obey too; they stand for the byte
/// of the same value in the file).
void AppendVisible(std::string& out, std::string_view text);

/// The same for a JSON document, whose strings already escape C0: DEL and C1 become `\u00NN`,
/// so that the document keeps its values.
std::string JsonVisible(std::string_view json);

}  // namespace rk::cli
