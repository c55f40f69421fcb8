#pragma once
// The fee positions billed in a run, ascending by position number, each with the sum of its
// counts. Every service line adds to it; equal position numbers are merged.
//
// Every service line of the file lands here, so filing must be cheap: the four-digit positions
// that real files carry live in a flat table indexed by the number; any other value (negative,
// or above 9999, from a faulty field) goes to an ordered map. Walking merges both in order.

#include <cstdint>
#include <map>
#include <vector>

namespace rk {

/// Adds like the 32-bit integers of the billing program: wraps instead of overflowing.
constexpr std::int32_t AddWrapping(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

struct PositionEntry {
    std::int32_t m_nPosition = 0;
    std::int32_t m_nAnzahl = 0;

    PositionEntry() = default;
    PositionEntry(std::int32_t position, std::int32_t count) : m_nPosition(position), m_nAnzahl(count) {}
    void AddCount(std::int32_t count) { m_nAnzahl = AddWrapping(m_nAnzahl, count); }
    bool operator==(const PositionEntry&) const = default;
};

class PositionTally {
public:
    /// Positions 0 to kDirect - 1 are kept in the flat table.
    static constexpr std::size_t kDirect = 10000;

    PositionTally();

    /// Files the entry: merged into an entry of the same position number, else inserted in order.
    /// A count of 0 still makes an entry.
    void AddPosition(const PositionEntry& entry) {
        if (entry.m_nPosition >= 0 && static_cast<std::size_t>(entry.m_nPosition) < kDirect) {
            Slot& slot = m_direct[static_cast<std::size_t>(entry.m_nPosition)];
            if (!slot.used) {
                slot.used = true;
                ++m_directUsed;
                const auto index = static_cast<std::size_t>(entry.m_nPosition);
                if (index < m_directLow) m_directLow = index;
                if (index >= m_directHigh) m_directHigh = index + 1;
            }
            slot.count = AddWrapping(slot.count, entry.m_nAnzahl);
        } else {
            AddOther(entry);
        }
    }
    void RemoveAll();
    bool IsEmpty() const { return GetCount() == 0; }
    std::size_t GetCount() const { return m_directUsed + m_other.size(); }

    /// The entries from the lowest position number to the highest.
    std::vector<PositionEntry> Entries() const;
    template <typename F>
    void ForEach(F&& f) const {
        auto other = m_other.begin();
        for (; other != m_other.end() && other->first < 0; ++other) f(PositionEntry{other->first, other->second});
        for (std::size_t i = m_directLow; i < m_directHigh; ++i)
            if (m_direct[i].used) f(PositionEntry{static_cast<std::int32_t>(i), m_direct[i].count});
        for (; other != m_other.end(); ++other) f(PositionEntry{other->first, other->second});
    }

private:
    struct Slot {
        std::int32_t count = 0;
        bool used = false;  // a count of 0 is an entry too
    };
    void AddOther(const PositionEntry& entry);

    std::vector<Slot> m_direct;  // kDirect slots, allocated once
    std::size_t m_directUsed = 0;
    std::size_t m_directLow = kDirect;  // the used slots lie in [m_directLow, m_directHigh)
    std::size_t m_directHigh = 0;
    std::map<std::int32_t, std::int32_t> m_other;
};

}  // namespace rk
