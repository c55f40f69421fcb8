#include "message_log.h"

namespace rk {

void MessageStore::Append(std::string_view line) {
    m_text.append(line);
    m_ends.push_back(m_text.size());
}

void MessageStore::Clear() {
    m_text.clear();
    m_text.shrink_to_fit();
    m_ends.clear();
    m_ends.shrink_to_fit();
}

std::string_view MessageStore::Line(std::size_t index) const {
    if (index >= m_ends.size()) return {};
    const std::size_t begin = index == 0 ? 0 : m_ends[index - 1];
    return std::string_view(m_text).substr(begin, m_ends[index] - begin);
}

std::vector<std::string> MessageStore::Lines() const {
    std::vector<std::string> lines;
    lines.reserve(Count());
    for (std::size_t i = 0; i < Count(); ++i) lines.emplace_back(Line(i));
    return lines;
}

}  // namespace rk
