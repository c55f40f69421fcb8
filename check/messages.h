#pragma once
// The catalogue of every message of the check run: its code, its format, what it means and what
// it is about. Each message is one entry of check/messages.def; the checks fill the formats by
// name (msg::F03), the help window and rkcheck list the catalogue.
//
// Every format begins with the record counter ("%05d"), then either the voucher number ("%s")
// or five blanks, and puts its code at column 12 of the finished line.

#include "check/fields.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

namespace rk {

/// What a message is about when it is about no single field.
enum class Whole : std::uint8_t { None, Record, Voucher, File };

/// The placeholders of a format that show the offending value, counted from 0 (the record
/// counter); first == last for a value in one piece, first < 0 when the line shows none.
struct Shown {
    short first = -1;
    short last = -1;
};
constexpr Shown Shows(int first) { return {static_cast<short>(first), static_cast<short>(first)}; }
constexpr Shown Shows(int first, int last) { return {static_cast<short>(first), static_cast<short>(last)}; }
inline constexpr Shown kNothingShown{};

/// A field of a record layout, or the mark of a message about a whole record, voucher or file.
struct About {
    const FieldDef* field = nullptr;
    Whole whole = Whole::None;
    constexpr About(const FieldDef& f) : field(&f) {}  // NOLINT: implicit on purpose
    constexpr About(Whole w) : whole(w) {}             // NOLINT: implicit on purpose
};

struct MessageDef {
    std::string_view code;            // "F03", "W54", ...
    std::string_view format;          // printf-style, UTF-8
    std::string_view meaning;         // German explanation for the help window
    const FieldDef* field = nullptr;  // the field the rule examines, or null and
    Whole whole = Whole::None;        // the whole record, voucher or file it is about
    Shown value;                      // where the line shows the offending value
    bool voucher = false;             // the line shows the voucher number (placeholder 1), not blanks

    constexpr bool IsWarning() const { return !code.empty() && code[0] == 'W'; }
};

namespace catalogue {

enum class Id : std::uint16_t {
#define RK_MESSAGE(name, code, about, value, format, meaning) name,
#include "check/messages.def"
#undef RK_MESSAGE
};

constexpr MessageDef Entry(std::string_view code, About about, Shown value, std::string_view format,
                           std::string_view meaning) {
    return {code, format, meaning, about.field, about.whole, value, format.starts_with("%05d %s")};
}

/// The entries in the order of the list.
inline constexpr std::array kListed{
#define RK_MESSAGE(name, code, about, value, format, meaning) Entry(code, about, value, format, meaning),
#include "check/messages.def"
#undef RK_MESSAGE
};

// By number first, errors before warnings of the same number, then by format.
constexpr bool Before(const MessageDef& a, const MessageDef& b) {
    if (a.code.substr(1) != b.code.substr(1)) return a.code.substr(1) < b.code.substr(1);
    if (a.code[0] != b.code[0]) return a.code[0] < b.code[0];
    return a.format < b.format;
}

/// Place of every listed entry in the sorted catalogue.
inline constexpr auto kPlace = [] {
    std::array<std::size_t, kListed.size()> order{};
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [](std::size_t a, std::size_t b) { return Before(kListed[a], kListed[b]); });
    std::array<std::size_t, kListed.size()> place{};
    for (std::size_t i = 0; i < order.size(); ++i) place[order[i]] = i;
    return place;
}();

/// The catalogue, sorted.
inline constexpr auto kSorted = [] {
    std::array<MessageDef, kListed.size()> sorted{};
    for (std::size_t i = 0; i < kListed.size(); ++i) sorted[kPlace[i]] = kListed[i];
    return sorted;
}();

}  // namespace catalogue

namespace msg {
#define RK_MESSAGE(name, code, about, value, format, meaning) \
    inline constexpr const MessageDef& name =                 \
        catalogue::kSorted[catalogue::kPlace[static_cast<std::size_t>(catalogue::Id::name)]];
#include "check/messages.def"
#undef RK_MESSAGE
}  // namespace msg

/// Every message, sorted by code (a code with several texts appears once per text).
constexpr std::span<const MessageDef> AllMessages() { return catalogue::kSorted; }

/// The place of `def` in AllMessages(), or -1 when it is not an entry of the catalogue.
inline int CatalogueIndex(const MessageDef* def) {
    const std::span<const MessageDef> all = AllMessages();
    const std::less<const MessageDef*> before;
    if (!def || before(def, all.data()) || !before(def, all.data() + all.size())) return -1;
    return static_cast<int>(def - all.data());
}

}  // namespace rk
