/*
 * MessageStore packs each finding's text into one growing byte buffer and keeps a fixed-size Entry
 * per finding beside it. Voucher and value are stored as offsets relative to the start of that
 * text, reusing its bytes when they are part of it and appending them after it otherwise. At
 * rebuilds a Finding whose views point into the buffer, so any later Add or Clear can leave them
 * dangling. Line and Lines read only the text.
 */
#include "message_log.h"

#include <algorithm>
#include <functional>

namespace rk {
namespace {

// Is `part` a piece of `whole` (compared as addresses, which may belong to unrelated objects)?
bool Inside(std::string_view part, std::string_view whole) {
    // std::less_equal gives a total order even for pointers into unrelated objects, where the
    // built-in <= would be unspecified.
    const std::less_equal<const char*> le;
    return le(whole.data(), part.data()) && le(part.data() + part.size(), whole.data() + whole.size());
}

// Caps voucher and value so their lengths fit the 16-bit length fields of Entry.
constexpr std::size_t kMaxPart = 0xFFFF;  // vouchers and values of the run are a few bytes

}  // namespace

std::uint32_t MessageStore::Keep(std::string_view part, std::string_view text, std::size_t textBegin) {
    if (part.empty()) return 0;
    if (Inside(part, text)) return static_cast<std::uint32_t>(part.data() - text.data());
    // The text was appended just before, so the part lands right after it. Example: textBegin 100
    // and a 40-byte text leave size 140, so at is 40.
    const std::size_t at = m_bytes.size() - textBegin;
    // Truncates to the same cap that Add stores as the length, so offset and length agree.
    m_bytes.append(part.substr(0, kMaxPart));
    return static_cast<std::uint32_t>(at);
}

void MessageStore::Add(const Finding& finding) {
    // Views into m_bytes, such as those from At, could dangle once the append reallocates. They
    // are first copied to owned strings, and the recursion ends because the copies no longer lie
    // in m_bytes.
    const auto ours = [&](std::string_view v) { return !v.empty() && Inside(v, m_bytes); };
    if (ours(finding.text) || ours(finding.voucher) || ours(finding.value)) {
        // A finding read back from this store: its views would not survive the append.
        const std::string text(finding.text), voucher(finding.voucher), value(finding.value);
        Finding copy = finding;
        copy.text = text;
        copy.voucher = voucher;
        copy.value = value;
        Add(copy);
        return;
    }
    Entry e;
    e.line = finding.line;
    e.offset = finding.offset;
    e.text = m_bytes.size();
    m_bytes.append(finding.text);
    e.textLength = static_cast<std::uint32_t>(finding.text.size());
    e.record = finding.record;
    e.column = finding.column;
    e.length = finding.length;
    // This must run after the text is appended, since Keep measures offsets from the start of that
    // text.
    e.voucher = Keep(finding.voucher, finding.text, e.text);
    e.voucherLength = static_cast<std::uint16_t>(std::min(finding.voucher.size(), kMaxPart));
    e.value = Keep(finding.value, finding.text, e.text);
    e.valueLength = static_cast<std::uint16_t>(std::min(finding.value.size(), kMaxPart));
    // A null or foreign def gives -1, which At reads back as no catalogue entry.
    e.def = static_cast<std::int16_t>(CatalogueIndex(finding.def));
    m_entries.push_back(e);
}

void MessageStore::Clear() {
    m_bytes.clear();
    // Releases the memory as well, not just the size.
    m_bytes.shrink_to_fit();
    m_entries.clear();
    m_entries.shrink_to_fit();
}

std::string_view MessageStore::Line(std::size_t index) const {
    if (index >= m_entries.size()) return {};
    const Entry& e = m_entries[index];
    return std::string_view(m_bytes).substr(e.text, e.textLength);
}

Finding MessageStore::At(std::size_t index) const {
    Finding f;
    if (index >= m_entries.size()) return f;
    const Entry& e = m_entries[index];
    // Starting at the text lets the relative voucher and value offsets be used directly.
    const std::string_view bytes = std::string_view(m_bytes).substr(e.text);
    f.def = e.def >= 0 ? &AllMessages()[static_cast<std::size_t>(e.def)] : nullptr;
    f.field = f.def ? f.def->field : nullptr;
    f.line = e.line;
    f.offset = e.offset;
    f.record = e.record;
    f.voucher = bytes.substr(e.voucher, e.voucherLength);
    f.column = e.column;
    f.length = e.length;
    f.value = bytes.substr(e.value, e.valueLength);
    f.text = bytes.substr(0, e.textLength);
    return f;
}

std::vector<std::string> MessageStore::Lines() const {
    std::vector<std::string> lines;
    lines.reserve(Count());
    // Copies each line, so the result outlives later changes to the store.
    for (std::size_t i = 0; i < Count(); ++i) lines.emplace_back(Line(i));
    return lines;
}

}  // namespace rk
