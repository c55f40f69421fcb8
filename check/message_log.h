#pragma once
// Where the findings of a run go. The run hands each finding to its log as it is made and clears
// the log when it starts; the window, the error protocol, rkcheck and the tests each provide a
// log.

#include "check/finding.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rk {

class MessageLog {
public:
    virtual ~MessageLog() = default;
    /// One finding; its views are valid only during the call.
    virtual void Add(const Finding& finding) = 0;
    virtual void Clear() = 0;

    /// Adds a finished line that no rule of a run made (a line of another source, a test): a
    /// finding with nothing but its text.
    void Append(std::string_view line) {
        Finding f;
        f.text = line;
        Add(f);
    }
};

/// A log that keeps every finding: the text of each line packed in one buffer, beside it a
/// compact record of the rest (catalogue entry, place, voucher and value as parts of the text),
/// so that a million findings cost little more than their text. Read back by index.
class MessageStore : public MessageLog {
public:
    void Add(const Finding& finding) override;
    void Clear() override;

    std::size_t Count() const { return m_entries.size(); }
    /// The message line of finding `index` ("" past the end).
    std::string_view Line(std::size_t index) const;
    /// Finding `index` again, its views into the store (valid until the store changes); a
    /// default finding past the end.
    Finding At(std::size_t index) const;
    std::vector<std::string> Lines() const;

private:
    struct Entry {
        std::uint64_t line = 0;
        std::uint64_t offset = 0;
        std::size_t text = 0;  // where the text begins in m_bytes; voucher and value are relative to it
        std::uint32_t textLength = 0;
        std::int32_t record = 0;
        std::uint32_t column = 0;
        std::uint32_t length = 0;
        std::uint32_t voucher = 0;
        std::uint32_t value = 0;
        std::uint16_t voucherLength = 0;
        std::uint16_t valueLength = 0;
        std::int16_t def = -1;  // place in the catalogue, -1: none
    };
    /// Where `part` lies relative to the text at m_bytes[textBegin]: inside the text when it is
    /// a part of it (as the run makes them), else appended after it.
    std::uint32_t Keep(std::string_view part, std::string_view text, std::size_t textBegin);

    std::string m_bytes;
    std::vector<Entry> m_entries;
};

}  // namespace rk
