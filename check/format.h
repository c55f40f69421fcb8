#pragma once
// Fills the message formats. The formats are printf-style ("%05d", "%s", "%d", "%4d", "%02d");
// each text argument says where its bytes come from, so that bytes of the billing file are
// turned into UTF-8 exactly once, while the line is built.

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rk {

struct FmtArg {
    enum class Kind { Int, Utf8, Cp1252, Cp850 };
    Kind kind;
    int number = 0;
    std::string_view text;

    FmtArg() : kind(Kind::Int) {}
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
/// Not set by itself (`Placed{}` is empty): arrays of them are filled by the formatter.
struct Placed {
    std::size_t begin;
    std::size_t end;
};

/// Appends `format` with its placeholders filled from `args` in order. Supports %s, %d with an
/// optional '-' or '0' flag and a width, and %%. A placeholder without argument stays empty.
/// `placed[i]`, as far as given, receives where placeholder i landed (padding included).
void AppendFormat(std::string& out, std::string_view format, std::span<const FmtArg> args,
                  std::span<Placed> placed = {});

/// A format split once into its pieces: the literal text between the placeholders, and the
/// placeholders. The message lines of a run are filled from these, so that no line scans its
/// format for '%' again. Only the placeholders of the message catalogue are planned (%s, %d,
/// %05d); a format with any other, or too long for the plan, keeps `planned` false and is filled
/// by AppendFormat.
struct FormatPlan {
    static constexpr std::size_t kMaxFields = 8;
    /// Room for the literal text, and behind it the slack that lets it be copied in blocks.
    static constexpr std::size_t kSlack = 32;
    static constexpr std::size_t kTextSize = 192;

    enum class Field : std::uint8_t { Text, Number, Counter };  // %s, %d, %05d

    std::array<char, kTextSize> text{};  // the literals one after the other
    std::array<std::uint8_t, kMaxFields + 1>
        literal{};  // bytes of the literal before field i, [fields]: after the last
    std::array<Field, kMaxFields> field{};
    std::uint8_t fields = 0;
    std::uint16_t literalBytes = 0;
    bool planned = false;
};

/// The plan of `format` (at compile time for the catalogue).
constexpr FormatPlan PlanFormat(std::string_view format) {
    FormatPlan plan;
    std::size_t length = 0;  // of the literal being collected
    std::size_t i = 0;
    while (i < format.size()) {
        if (format[i] != '%') {
            if (plan.literalBytes + FormatPlan::kSlack >= FormatPlan::kTextSize || length == 255) return {};
            plan.text[plan.literalBytes++] = format[i++];
            ++length;
            continue;
        }
        FormatPlan::Field f;
        if (format.substr(i, 2) == "%s") {
            f = FormatPlan::Field::Text;
        } else if (format.substr(i, 2) == "%d") {
            f = FormatPlan::Field::Number;
        } else if (format.substr(i, 4) == "%05d") {
            f = FormatPlan::Field::Counter;
        } else {
            return {};
        }
        if (plan.fields == FormatPlan::kMaxFields) return {};
        plan.literal[plan.fields] = static_cast<std::uint8_t>(length);
        plan.field[plan.fields++] = f;
        length = 0;
        i += f == FormatPlan::Field::Counter ? 4 : 2;
    }
    plan.literal[plan.fields] = static_cast<std::uint8_t>(length);
    plan.planned = true;
    return plan;
}

/// Lines made from plans, one at a time, in a buffer that is reused (and never cleared first).
class LineScratch {
public:
    /// The same text as AppendFormat(format, args, placed) into an empty string, for the format
    /// that `plan` was made of; `placed` receives every placeholder, counted from the line's
    /// start. The view is valid until the next call.
    std::string_view Fill(const FormatPlan& plan, std::string_view format, std::span<const FmtArg> args,
                          std::array<Placed, FormatPlan::kMaxFields>& placed);

    LineScratch();
    LineScratch(const LineScratch&) : LineScratch() {}
    LineScratch& operator=(const LineScratch&) { return *this; }

private:
    // A text longer than this makes the line take the long way, which measures it first.
    static constexpr std::size_t kLongText = 1024;
    static constexpr std::size_t kSize = FormatPlan::kTextSize + FormatPlan::kMaxFields * (3 * kLongText + 16);

    std::string_view FillLong(const FormatPlan& plan, std::string_view format, std::span<const FmtArg> args,
                              std::array<Placed, FormatPlan::kMaxFields>& placed);
    char* Write(char* out, const FormatPlan& plan, std::span<const FmtArg> args,
                std::array<Placed, FormatPlan::kMaxFields>& placed, bool measured);
    std::vector<char> m_bytes;
    std::string m_unplanned;  // the lines of formats without a plan
};

inline std::string Format(std::string_view format, std::initializer_list<FmtArg> args) {
    std::string out;
    AppendFormat(out, format, args);
    return out;
}

}  // namespace rk
