#pragma once
// The findings of a run as the window keeps them: a small record of each in memory, and the
// message texts in an unlinked temporary file, read back when a line is shown, printed, saved
// or searched. Millions of findings so cost about 24 bytes each instead of their text.

#include "check/message_log.h"
#include "check/messages.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace rk {

class FindingStore : public MessageLog {
public:
    /// What is kept of a finding beside its text: 24 bytes.
    struct Entry {
        std::uint32_t offsetLow = 0;   // byte offset of the finding's line in the billing file,
        std::uint16_t offsetHigh = 0;  // in two parts (48 bits)
        std::int16_t def = kNoCode;    // place in AllMessages(), or one of the marks below
        std::uint32_t line = 0;        // physical line, 1-based; 0: not known
        std::int32_t record = 0;       // the record counter of the message line
        std::uint16_t column = 0;      // 1-based first column of the field; 0: no field
        std::uint16_t textLength = 0;  // bytes of the text; kLongText: kept aside
        std::uint16_t valueStart = 0;  // where the value stands in the text
        std::uint8_t length = 0;       // bytes of the field (fields are at most 30 bytes)
        std::uint8_t valueLength = 0;  // bytes of the value in the text

        std::uint64_t Offset() const { return (std::uint64_t{offsetHigh} << 32) | offsetLow; }
        /// The catalogue entry; null for a line that no rule made.
        const MessageDef* Def() const;
        bool IsError() const { return def == kErrorLine || (def >= 0 && !Def()->IsWarning()); }
        bool IsWarning() const { return def == kWarningLine || (def >= 0 && Def()->IsWarning()); }
    };
    // Marks for lines without a catalogue entry, by the code letter their text shows.
    static constexpr std::int16_t kNoCode = -1;
    static constexpr std::int16_t kErrorLine = -2;
    static constexpr std::int16_t kWarningLine = -3;

    FindingStore();
    ~FindingStore() override;
    FindingStore(const FindingStore&) = delete;
    FindingStore& operator=(const FindingStore&) = delete;

    void Add(const Finding& finding) override;
    void Clear() override;

    std::size_t Count() const { return m_entries.size(); }
    const Entry& At(std::size_t index) const { return m_entries[index]; }
    /// The message line of finding `index` ("" past the end). The view is valid until the next
    /// call of Line.
    std::string_view Line(std::size_t index) const;
    std::vector<std::string> Lines() const;
    /// Finding `index` again as the run made it; its views point into `text`, which receives
    /// the message line.
    Finding At(std::size_t index, std::string& text) const;

    std::size_t Errors() const { return m_errors; }
    std::size_t Warnings() const { return m_warnings; }
    /// Findings per catalogue entry, in the order of AllMessages().
    const std::vector<std::size_t>& PerEntry() const { return m_perEntry; }
    /// Characters of the longest line.
    std::size_t LongestLine() const { return m_longest; }
    /// True while the texts go to the temporary file (false: it could not be made or written,
    /// and the texts stay in memory).
    bool Spilled() const { return m_fd >= 0 && !m_spillFailed; }

private:
    static constexpr std::uint16_t kLongText = 0xFFFF;
    static constexpr std::size_t kBlock = 64;  // entries per known text position

    std::size_t TextLength(std::size_t index) const;
    std::uint64_t TextPosition(std::size_t index) const;
    void Flush();

    // In pieces of a fixed size: growing never copies, and the memory taken stays close to what
    // is used, also with millions of findings.
    class Entries {
    public:
        std::size_t size() const { return m_size; }
        const Entry& operator[](std::size_t i) const { return m_pieces[i >> kShift][i & kMask]; }
        void push_back(const Entry& e) {
            if ((m_size & kMask) == 0) m_pieces.push_back(std::make_unique<Entry[]>(kPiece));
            m_pieces.back()[m_size & kMask] = e;
            ++m_size;
        }
        void clear() {
            m_pieces.clear();
            m_pieces.shrink_to_fit();
            m_size = 0;
        }

    private:
        static constexpr std::size_t kShift = 16;
        static constexpr std::size_t kPiece = std::size_t{1} << kShift;
        static constexpr std::size_t kMask = kPiece - 1;
        std::vector<std::unique_ptr<Entry[]>> m_pieces;
        std::size_t m_size = 0;
    };

    Entries m_entries;
    std::vector<std::uint64_t> m_blockStart;  // text position of entry k * kBlock
    std::unordered_map<std::size_t, std::size_t> m_longTexts;
    std::vector<std::size_t> m_perEntry;
    std::size_t m_errors = 0;
    std::size_t m_warnings = 0;
    std::size_t m_longest = 0;

    // The texts, one after another: [0, m_flushed) in the file, the rest in m_pending.
    int m_fd = -1;
    bool m_spillFailed = false;
    std::uint64_t m_flushed = 0;
    std::string m_pending;
    std::uint64_t m_size = 0;

    // Read back in large pieces, so that reading in order costs few system calls; the place of
    // the text read last, so that the next one is found without counting.
    mutable std::string m_cache;
    mutable std::uint64_t m_cacheStart = 0;
    mutable std::size_t m_lastIndex = 0;
    mutable std::uint64_t m_lastPosition = 0;
};

}  // namespace rk
