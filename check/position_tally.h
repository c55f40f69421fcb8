#pragma once
// The fee positions billed in a run, ascending by position number, each with the sum of its
// counts. Every service line adds to it; equal position numbers are merged.

#include <cstdint>
#include <map>
#include <vector>

namespace rk {

struct PositionEntry {
    std::int32_t m_nPosition = 0;
    std::int32_t m_nAnzahl = 0;

    PositionEntry() = default;
    PositionEntry(std::int32_t position, std::int32_t count) : m_nPosition(position), m_nAnzahl(count) {}
    void AddCount(std::int32_t count) { m_nAnzahl += count; }
    bool operator==(const PositionEntry&) const = default;
};

class PositionTally {
public:
    /// Files the entry: merged into an entry of the same position number, else inserted in order.
    void AddPosition(const PositionEntry& entry);
    void RemoveAll();
    bool IsEmpty() const { return m_entries.empty(); }
    std::size_t GetCount() const { return m_entries.size(); }

    /// The entries from the lowest position number to the highest.
    std::vector<PositionEntry> Entries() const;
    template <typename F>
    void ForEach(F&& f) const {
        for (const auto& [position, count] : m_entries) f(PositionEntry{position, count});
    }

private:
    std::map<std::int32_t, std::int32_t> m_entries;
};

}  // namespace rk
