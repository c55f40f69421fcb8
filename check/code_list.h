#pragma once
// A list of valid codes ("11,12,13,...") searched the way the checks search it: a value is in
// the list when its text occurs anywhere in the list text (a plain substring search, so the
// empty text is always found and "," is found in a list with commas). Values of one and two
// characters are answered from tables; longer ones fall back to the search.
//
// The tables are built at compile time (the constructor is constexpr), so that the lists of the
// checks are constants: no guard of a function-local static on every look-up.

#include <array>
#include <cstdint>
#include <string_view>

namespace rk {

class CodeList {
    // The bit helpers come first: clang evaluates the constexpr constructor only with the
    // functions it calls defined before it.
    static constexpr unsigned Key2(char a, char b) {
        return static_cast<unsigned char>(a) * 256u + static_cast<unsigned char>(b);
    }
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

}  // namespace rk
