#include "code_list.h"

namespace rk {

CodeList::CodeList(std::string_view text) : m_text(text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        m_one.set(static_cast<unsigned char>(text[i]));
        if (i + 1 < text.size())
            m_two.set(static_cast<unsigned char>(text[i]) * 256u + static_cast<unsigned char>(text[i + 1]));
    }
}

}  // namespace rk
