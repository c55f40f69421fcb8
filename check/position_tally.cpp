/*
 * Counts per position go to a preallocated table for 0 to 9999 or to an ordered map otherwise.
 * ForEach walks negative map keys first, then the table, then the rest of the map.
 */
#include "position_tally.h"

#include <algorithm>

namespace rk {

PositionTally::PositionTally() : m_direct(kDirect) {}

void PositionTally::AddOther(const PositionEntry& entry) {
    auto& count = m_other[entry.m_nPosition];
    // operator[] first inserts 0, so a zero count still makes an entry.
    count = AddWrapping(count, entry.m_nAnzahl);
}

void PositionTally::RemoveAll() {
    // Clears only the used range: positions 120 and 4500 reset slots 120 to 4500.
    if (m_directUsed > 0)
        std::fill(m_direct.begin() + static_cast<std::ptrdiff_t>(m_directLow),
                  m_direct.begin() + static_cast<std::ptrdiff_t>(m_directHigh), Slot{});
    m_directUsed = 0;
    // An empty range (low kDirect, high 0) lets the next AddPosition set both bounds.
    m_directLow = kDirect;
    m_directHigh = 0;
    m_other.clear();
}

std::vector<PositionEntry> PositionTally::Entries() const {
    std::vector<PositionEntry> out;
    out.reserve(GetCount());
    ForEach([&](const PositionEntry& e) { out.push_back(e); });
    return out;
}

}  // namespace rk
