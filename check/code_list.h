#pragma once
// The lists of valid codes that the checks look values up in, by name, and the lookup itself.
//
// A value is in a list when its text occurs anywhere in the list text (a plain substring search,
// so the empty text is always found and "," is found in a list with commas). Values of one and
// two characters are answered from tables; longer ones fall back to the search. The tables are
// built at compile time (the constructor is constexpr), so that the lists are constants: no
// guard of a function-local static on every look-up.

#include "check/text.h"  // Key2

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

namespace rk {

class CodeList {
    // The bit helpers come first: clang evaluates the constexpr constructor only with the
    // functions it calls defined before it.
    template <std::size_t N>
    static constexpr void Set(std::array<std::uint64_t, N>& bits, unsigned i) {
        bits[i / 64] |= std::uint64_t{1} << (i % 64);
    }
    template <std::size_t N>
    static constexpr bool Test(const std::array<std::uint64_t, N>& bits, unsigned i) {
        return (bits[i / 64] >> (i % 64)) & 1u;
    }

public:
    constexpr explicit CodeList(std::string_view text) : m_text(text) {
        for (std::size_t i = 0; i < text.size(); ++i) {
            Set(m_one, static_cast<unsigned char>(text[i]));
            if (i + 1 < text.size()) Set(m_two, Key2(text[i], text[i + 1]));
        }
    }

    constexpr bool Contains(std::string_view value) const {
        switch (value.size()) {
            case 0:
                return true;
            case 1:
                return Test(m_one, static_cast<unsigned char>(value[0]));
            case 2:
                return Test(m_two, Key2(value[0], value[1]));
            default:
                return m_text.find(value) != std::string_view::npos;
        }
    }

    constexpr std::string_view Text() const { return m_text; }

private:
    std::string_view m_text;
    std::array<std::uint64_t, 256 / 64> m_one{};
    std::array<std::uint64_t, 65536 / 64> m_two{};
};

namespace codes {

/// Insurance carriers ("Versicherungsträger") allowed in an insured-person record.
extern const CodeList kVersicherungstraeger;
/// Voucher kinds ("Scheinart") allowed.
extern const CodeList kScheinarten;
/// Voucher kinds to which the rules about the referring doctor's HV number apply.
extern const CodeList kScheinartenZuweisung;
/// Insurance categories ("Vers.Kategorie") allowed for carriers other than 92 and 93.
extern const CodeList kKategorien;
/// Insurance categories allowed for carriers 92 and 93.
extern const CodeList kKategorienVt92Vt93;
/// Insurance categories 60 to 99, for which carrier 19 has no check-digit test.
extern const CodeList kKategorien60bis99;

/// The months of quarters 1 to 4: three two-digit months each, without separator.
inline constexpr std::array<std::string_view, 4> kQuartalsmonate = {"010203", "040506", "070809", "101112"};

}  // namespace codes

namespace detail {
// The months of each quarter as the keys of their two digits, built by the compiler.
inline constexpr auto kMonthKeys = [] {
    std::array<std::array<unsigned, 3>, 4> keys{};
    for (std::size_t q = 0; q < keys.size(); ++q) {
        const std::string_view months = codes::kQuartalsmonate[q];
        for (std::size_t i = 0; i < keys[q].size(); ++i) keys[q][i] = Key2(months[2 * i], months[2 * i + 1]);
    }
    return keys;
}();
static_assert(std::ranges::all_of(codes::kQuartalsmonate, [](std::string_view m) { return m.size() == 6; }),
              "three months of two digits each");
}  // namespace detail

/// Is the month `m0` `m1` one of the three months of quarter `quartal` ('1' to '4'; any other
/// character is a quarter without months)?
constexpr bool MonthInQuarter(char quartal, char m0, char m1) {
    if (quartal < '1' || quartal > '4') return false;
    const auto& keys = detail::kMonthKeys[static_cast<std::size_t>(quartal - '1')];
    // Every month is compared, without leaving early: which of the three a date has is not
    // predictable, and a mispredicted branch costs more than the compares.
    const unsigned key = Key2(m0, m1);
    bool found = keys[0] == key;
    found |= keys[1] == key;
    found |= keys[2] == key;
    return found;
}

}  // namespace rk
