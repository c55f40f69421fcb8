#include "position_tally.h"

namespace rk {

void PositionTally::AddPosition(const PositionEntry& entry) {
    // Counts add up like the 32-bit integers of the billing program; wrap instead of overflow.
    auto& count = m_entries[entry.m_nPosition];
    count = static_cast<std::int32_t>(static_cast<std::uint32_t>(count) + static_cast<std::uint32_t>(entry.m_nAnzahl));
}

void PositionTally::RemoveAll() { m_entries.clear(); }

std::vector<PositionEntry> PositionTally::Entries() const {
    std::vector<PositionEntry> out;
    out.reserve(m_entries.size());
    ForEach([&](const PositionEntry& e) { out.push_back(e); });
    return out;
}

}  // namespace rk
