/*
 * Keeps each finding as a 24-byte Entry in memory and appends its text to one byte stream, which
 * is written in 1 MiB batches to an unnamed temporary file; texts not yet written stay in
 * m_pending. A text is found again by its position: the start of every 64th entry is stored, and
 * the lengths from there are summed, while the position looked up last is remembered so that
 * reading in order costs one addition. Reading back from the file goes through a cached window of
 * about 256 KiB. Add keeps the counts of errors, warnings and findings per catalogue entry, and
 * Clear resets them.
 */
#include "app/finding_store.h"

#include "app/message_list.h"
#include "app/record_reader.h"
#include "platform/utf8.h"

#include <QDir>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <limits>

namespace rk {
namespace {

constexpr std::size_t kFlushAt = 1 << 20;
constexpr std::size_t kReadPiece = 256 * 1024;

// Clamps to the largest value of T instead of wrapping; e.g. a column of 70000 is kept as 65535.
template <typename T>
T Saturated(std::uint64_t value) {
    return static_cast<T>(std::min<std::uint64_t>(value, std::numeric_limits<T>::max()));
}

// An unnamed file in the temporary folder: nothing is left behind, whatever way the program ends.
int OpenSpillFile() {
    const QByteArray dir = QDir::tempPath().toLocal8Bit();
#ifdef O_TMPFILE
    // The file has no name from the start; where the flag or the file system does not allow this,
    // a named file is used instead.
    const int fd = ::open(dir.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
#endif
    QByteArray name = dir + "/rk-meldungen-XXXXXX";
    const int named = ::mkostemp(name.data(), O_CLOEXEC);
    // The name is removed at once; the open descriptor keeps the data until it is closed.
    if (named >= 0) ::unlink(name.constData());
    return named;
}

bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        // Interrupted by a signal before any byte was written: try again.
        if (n < 0 && errno == EINTR) continue;
        // An error, or zero bytes written, fails the write; a short write loops with the rest.
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

static_assert(sizeof(FindingStore::Entry) == 24, "a finding in the window costs 24 bytes beside its text");

const MessageDef* FindingStore::Entry::Def() const {
    return def >= 0 ? &AllMessages()[static_cast<std::size_t>(def)] : nullptr;
}

FindingStore::FindingStore() : m_perEntry(AllMessages().size(), 0), m_fd(OpenSpillFile()) {}

FindingStore::~FindingStore() {
    if (m_fd >= 0) ::close(m_fd);
}

void FindingStore::Add(const Finding& finding) {
    Entry e;
    e.offsetLow = static_cast<std::uint32_t>(finding.offset);
    // e.g. offset 0x100000005 is kept as low 5 and high 1; offsets beyond 48 bits saturate the
    // high part.
    e.offsetHigh = Saturated<std::uint16_t>(finding.offset >> 32);
    e.line = Saturated<std::uint32_t>(finding.line);
    e.record = finding.record;
    e.column = Saturated<std::uint16_t>(finding.column);
    e.length = Saturated<std::uint8_t>(finding.length);
    // The value is a part of the text (as the run makes it); elsewhere it is found by its bytes.
    if (!finding.value.empty()) {
        // std::less_equal gives a total order on pointers, so testing whether the value lies
        // inside the text buffer is defined even for unrelated buffers.
        const std::less_equal<const char*> le;
        const std::string_view text = finding.text;
        std::size_t at = std::string_view::npos;
        // A value inside the text is located by its address, which finds the right occurrence even
        // when the same bytes appear earlier; otherwise the first match is searched for.
        if (le(text.data(), finding.value.data()) &&
            le(finding.value.data() + finding.value.size(), text.data() + text.size()))
            at = static_cast<std::size_t>(finding.value.data() - text.data());
        else
            at = text.find(finding.value);
        // Not found, or placed beyond 16 bits: valueStart and valueLength stay 0, and At later
        // gives an empty value.
        if (at != std::string_view::npos && at <= 0xFFFF) {
            e.valueStart = static_cast<std::uint16_t>(at);
            e.valueLength = Saturated<std::uint8_t>(finding.value.size());
        }
    }
    const int index = CatalogueIndex(finding.def);
    if (index >= 0) {
        e.def = static_cast<std::int16_t>(index);
        ++m_perEntry[static_cast<std::size_t>(index)];
    } else {
        const char letter = MessageCodeLetter(finding.text);
        e.def = letter == 'F' ? kErrorLine : letter == 'W' ? kWarningLine : kNoCode;
    }
    if (e.IsError()) ++m_errors;
    if (e.IsWarning()) ++m_warnings;

    const std::string_view text = finding.text;
    // Texts of 65535 bytes or more keep their length in the side map under the entry's index;
    // textLength then saturates to kLongText, which TextLength reads as "look in the map".
    if (text.size() >= kLongText) m_longTexts[m_entries.size()] = text.size();
    e.textLength = Saturated<std::uint16_t>(text.size());
    m_longest = std::max(m_longest, Utf8Length(text));

    // Each kBlock-th entry records where its text starts; e.g. entry 130 is found by adding the
    // lengths of entries 128 and 129 to the stored start of 128.
    if (m_entries.size() % kBlock == 0) m_blockStart.push_back(m_size);
    m_entries.push_back(e);
    m_pending.append(text);
    m_size += text.size();
    if (m_pending.size() >= kFlushAt) Flush();
}

void FindingStore::Flush() {
    if (m_fd < 0 || m_spillFailed || m_pending.empty()) return;
    if (!WriteAll(m_fd, m_pending.data(), m_pending.size())) {
        // The disk is full or gone: what is written stays readable, the rest stays here.
        m_spillFailed = true;
        return;
    }
    m_flushed += m_pending.size();
    m_pending.clear();
}

void FindingStore::Clear() {
    m_entries.clear();
    m_blockStart.clear();
    m_blockStart.shrink_to_fit();
    m_longTexts.clear();
    std::fill(m_perEntry.begin(), m_perEntry.end(), 0);
    m_errors = m_warnings = m_longest = 0;
    m_pending.clear();
    m_pending.shrink_to_fit();
    m_cache.clear();
    m_cache.shrink_to_fit();
    m_size = m_flushed = m_cacheStart = m_lastPosition = 0;
    m_lastIndex = 0;
    if (m_fd >= 0) {
        // Truncates and rewinds so that the next run writes from position 0; if either call fails,
        // spilling stays off for that run.
        m_spillFailed = ::ftruncate(m_fd, 0) != 0 || ::lseek(m_fd, 0, SEEK_SET) != 0;
    }
}

std::size_t FindingStore::TextLength(std::size_t index) const {
    const std::uint16_t length = m_entries[index].textLength;
    if (length != kLongText) return length;
    return m_longTexts.at(index);
}

std::uint64_t FindingStore::TextPosition(std::size_t index) const {
    // The index after the last one looked up starts where that one ended; the size check allows
    // this only while that position stays within the texts stored.
    if (index == m_lastIndex + 1 && m_lastPosition + TextLength(m_lastIndex) <= m_size) {
        m_lastPosition += TextLength(m_lastIndex);
        m_lastIndex = index;
        return m_lastPosition;
    }
    std::uint64_t at = m_blockStart[index / kBlock];
    // Sums at most 63 lengths from the block's stored start.
    for (std::size_t i = index - index % kBlock; i < index; ++i) at += TextLength(i);
    m_lastIndex = index;
    m_lastPosition = at;
    return at;
}

std::string_view FindingStore::Line(std::size_t index) const {
    if (index >= m_entries.size()) return {};
    const std::uint64_t at = TextPosition(index);
    const std::size_t length = TextLength(index);
    // Text at or after m_flushed is still in m_pending, offset by the bytes already written.
    if (at >= m_flushed) return std::string_view(m_pending).substr(static_cast<std::size_t>(at - m_flushed), length);
    if (at < m_cacheStart || at + length > m_cacheStart + m_cache.size()) {
        // A piece around the text: the lines next to it, before or after, come from it too.
        const std::uint64_t start = at > kReadPiece / 4 ? at - kReadPiece / 4 : 0;
        // Never reaches past m_flushed, because later bytes are not in the file yet.
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(kReadPiece + length, m_flushed - start));
        m_cache.resize(want);
        ReadAt(m_fd, start, m_cache);
        m_cacheStart = start;
        // When the cache, as ReadAt left it, does not cover the whole text, an empty view is
        // returned.
        if (at + length > start + m_cache.size()) return {};
    }
    return std::string_view(m_cache).substr(static_cast<std::size_t>(at - m_cacheStart), length);
}

Finding FindingStore::At(std::size_t index, std::string& text) const {
    Finding f;
    if (index >= m_entries.size()) return f;
    const Entry& e = m_entries[index];
    text.assign(Line(index));
    f.def = e.Def();
    f.field = f.def ? f.def->field : nullptr;
    f.line = e.line;
    f.offset = e.Offset();
    f.record = e.record;
    f.column = e.column;
    f.length = e.length;
    f.text = text;
    // valueStart is clamped to the text's size so that substr cannot throw; e.g. an empty text
    // gives an empty value.
    f.value = f.text.substr(std::min<std::size_t>(e.valueStart, text.size()), e.valueLength);
    // The voucher number follows the record counter and a blank, five characters, unless the
    // line shows blanks there.
    if (f.def && f.def->format.starts_with("%05d %s")) {
        if (const std::size_t start = f.text.find(' '); start != std::string_view::npos) {
            const std::string_view rest = f.text.substr(start + 1);
            // Utf8Offset turns five characters into a byte count, so a multi-byte letter is not
            // split.
            f.voucher = rest.substr(0, Utf8Offset(rest, 5));
        }
    }
    return f;
}

std::vector<std::string> FindingStore::Lines() const {
    std::vector<std::string> lines;
    lines.reserve(m_entries.size());
    // Each Line call may refill the shared cache, so every view is copied before the next call.
    for (std::size_t i = 0; i < m_entries.size(); ++i) lines.emplace_back(Line(i));
    return lines;
}

}  // namespace rk
