#pragma once
// A list of valid codes ("11,12,13,...") searched the way the checks search it: a value is in
// the list when its text occurs anywhere in the list text (a plain substring search, so the
// empty text is always found and "," is found in a list with commas). Values of one and two
// characters are answered from tables built once; longer ones fall back to the search.

#include <bitset>
#include <string_view>

namespace rk {

class CodeList {
public:
    explicit CodeList(std::string_view text);

    bool Contains(std::string_view value) const {
        switch (value.size()) {
            case 0: return true;
            case 1: return m_one[static_cast<unsigned char>(value[0])];
            case 2: return m_two[static_cast<unsigned char>(value[0]) * 256u + static_cast<unsigned char>(value[1])];
            default: return m_text.find(value) != std::string_view::npos;
        }
    }

    std::string_view Text() const { return m_text; }

private:
    std::string_view m_text;
    std::bitset<256> m_one;
    std::bitset<65536> m_two;
};

}  // namespace rk
