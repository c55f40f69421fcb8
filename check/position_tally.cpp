#include "position_tally.h"

#include <algorithm>

namespace rk {

PositionTally::PositionTally() : m_direct(static_cast<std::size_t>(kDirect)) {}

void PositionTally::AddOther(const PositionEntry& entry) {
    auto& count = m_other[entry.m_nPosition];
    count = AddWrapping(count, entry.m_nAnzahl);
}

void PositionTally::RemoveAll() {
    if (m_directUsed > 0) std::fill(m_direct.begin(), m_direct.end(), Slot{});
    m_directUsed = 0;
    m_other.clear();
}

std::vector<PositionEntry> PositionTally::Entries() const {
    std::vector<PositionEntry> out;
    out.reserve(GetCount());
    ForEach([&](const PositionEntry& e) { out.push_back(e); });
    return out;
}

}  // namespace rk
