#pragma once
// Fills the message formats. The formats are printf-style ("%05d", "%s", "%d", "%4d", "%02d");
// each text argument says where its bytes come from, so that bytes of the billing file are
// turned into UTF-8 exactly once, while the line is built.

#include <cstddef>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace rk {

struct FmtArg {
    enum class Kind { Int, Utf8, Cp1252, Cp850 };
    Kind kind;
    int number = 0;
    std::string_view text;

    FmtArg(int n) : kind(Kind::Int), number(n) {}  // NOLINT: implicit on purpose
    FmtArg(Kind k, std::string_view t) : kind(k), text(t) {}
};

/// Text that is already UTF-8 (names converted from CP850, texts of the program).
inline FmtArg U8(std::string_view text) { return {FmtArg::Kind::Utf8, text}; }
/// Bytes as they stand in the billing file; shown as Windows-1252.
inline FmtArg Raw(std::string_view text) { return {FmtArg::Kind::Cp1252, text}; }
/// Names of the billing file in CP850, converted only when a message is actually written.
inline FmtArg Cp850(std::string_view text) { return {FmtArg::Kind::Cp850, text}; }

/// Where a placeholder's text landed in the output: bytes [begin, end).
struct Placed {
    std::size_t begin = 0;
    std::size_t end = 0;
};

/// Appends `format` with its placeholders filled from `args` in order. Supports %s, %d with an
/// optional '-' or '0' flag and a width, and %%. A placeholder without argument stays empty.
/// `placed[i]`, as far as given, receives where placeholder i landed (padding included).
void AppendFormat(std::string& out, std::string_view format, std::initializer_list<FmtArg> args,
                  std::span<Placed> placed = {});

inline std::string Format(std::string_view format, std::initializer_list<FmtArg> args) {
    std::string out;
    AppendFormat(out, format, args);
    return out;
}

}  // namespace rk
