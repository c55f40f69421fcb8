#include "finding_queue.h"

#include <array>
#include <cstring>
#include <utility>

namespace rk {

Finding PreparedFinding::With(std::string_view text) const {
    const auto part = [text](Placed p) -> std::string_view {
        return p.end > p.begin ? text.substr(p.begin, p.end - p.begin) : "";
    };
    Finding f;
    f.def = def;
    f.line = line;
    f.offset = offset;
    f.record = record;
    f.voucher = part(voucher);
    f.field = def ? def->field : nullptr;
    f.column = column;
    f.length = length;
    f.value = part(value);
    f.text = text;
    return f;
}

std::string_view FillFindingLine(LineScratch& scratch, PreparedFinding& p, std::span<const FmtArg> args) {
    std::array<Placed, FormatPlan::kMaxFields> placed;  // set by Fill, as far as the format has placeholders
    const MessageDef& def = *p.def;
    if (!def.plan.planned) placed.fill({});
    const std::string_view text = scratch.Fill(def.plan, def.format, args, placed);
    // A placeholder the format lacks has no place: only those it has were set.
    const std::size_t set = def.plan.planned ? def.plan.fields : placed.size();
    const auto at = [&](std::size_t i) { return i < set ? placed[i] : Placed{}; };
    p.voucher = def.voucher ? at(1) : Placed{};
    p.value = def.value.first >= 0 ? Placed{at(static_cast<std::size_t>(def.value.first)).begin,
                                            at(static_cast<std::size_t>(def.value.last)).end}
                                   : Placed{};
    return text;
}

namespace {

// One finding in a chunk: its place, then either its made line (the voucher and the value as
// places in it, then the line's bytes) or its arguments, each a word of kind and length, then
// a number or the bytes of a text.
struct EntryHead {
    const MessageDef* def;
    std::uint64_t line;
    std::uint64_t offset;
    std::int32_t record;
    std::uint32_t column;
    std::uint32_t length;
    std::uint32_t count;  // bytes of the made line, or arguments (kMade set for a made line)
};
constexpr std::uint32_t kMade = 1u << 31;
constexpr unsigned kKindShift = 28;  // an argument's word: its kind above, a text's length below
constexpr std::uint32_t kLengthMask = (1u << kKindShift) - 1;

// The most arguments an entry takes, and the longest text; a message with more is made at once.
constexpr std::size_t kMaxArgs = 16;

template <typename T>
char* Put(char* at, const T& value) {
    std::memcpy(at, &value, sizeof value);
    return at + sizeof value;
}

template <typename T>
const char* Get(const char* at, T& value) {
    std::memcpy(&value, at, sizeof value);
    return at + sizeof value;
}

// Copies `n` bytes, which may not be read past their end: the short texts of nearly every
// message in two blocks that overlap, without a call.
inline void CopyText(char* out, const char* in, std::size_t n) {
    if (n >= 8 && n <= 16) {
        std::uint64_t first, last;
        std::memcpy(&first, in, 8);
        std::memcpy(&last, in + n - 8, 8);
        std::memcpy(out, &first, 8);
        std::memcpy(out + n - 8, &last, 8);
    } else if (n >= 4 && n < 8) {
        std::uint32_t first, last;
        std::memcpy(&first, in, 4);
        std::memcpy(&last, in + n - 4, 4);
        std::memcpy(out, &first, 4);
        std::memcpy(out + n - 4, &last, 4);
    } else if (n > 0 && n < 4) {
        out[0] = in[0];
        out[n / 2] = in[n / 2];
        out[n - 1] = in[n - 1];
    } else if (n > 16) {
        std::memcpy(out, in, n);
    }
}

}  // namespace

FindingQueue::~FindingQueue() {
    if (!m_thread.joinable()) return;
    {
        std::lock_guard lock(m_mutex);
        m_closed = m_drop = true;
    }
    m_work.notify_all();
    m_thread.join();
}

char* FindingQueue::Room(std::size_t bytes) {
    if (m_filling.used + bytes > m_filling.bytes.size()) [[unlikely]]
        m_filling.bytes.resize(std::max(m_filling.used + bytes, kChunkBytes + kChunkBytes / 4));
    char* const at = m_filling.bytes.data() + m_filling.used;
    m_filling.used += bytes;
    return at;
}

void FindingQueue::Add(const PreparedFinding& p, std::span<const FmtArg> args) {
    std::size_t bytes = sizeof(EntryHead) + args.size() * (2 * sizeof(std::uint32_t));
    bool fits = args.size() <= kMaxArgs;
    for (const FmtArg& a : args) {
        bytes += a.text.size();
        fits &= a.text.size() <= kLengthMask;
    }
    if (!fits) [[unlikely]] {
        // Not so in the catalogue: made here, with a scratch of its own (the thread's is busy).
        LineScratch scratch;
        PreparedFinding made = p;
        AddMade(made, FillFindingLine(scratch, made, args));
        return;
    }
    char* at = Put(Room(bytes), EntryHead{p.def, p.line, p.offset, p.record, p.column, p.length,
                                          static_cast<std::uint32_t>(args.size())});
    for (const FmtArg& a : args) {
        const auto size = static_cast<std::uint32_t>(a.text.size());
        at = Put(at, static_cast<std::uint32_t>(a.kind) << kKindShift | size);
        if (a.kind == FmtArg::Kind::Int) {
            at = Put(at, a.number);
        } else {
            CopyText(at, a.text.data(), size);
            at += size;
        }
    }
    m_filling.used = static_cast<std::size_t>(at - m_filling.bytes.data());  // texts took less than reserved
    if (m_filling.used >= kChunkBytes) HandOn();
}

void FindingQueue::AddMade(const PreparedFinding& p, std::string_view text) {
    char* at = Room(sizeof(EntryHead) + sizeof(Placed) * 2 + text.size());
    at = Put(at, EntryHead{p.def, p.line, p.offset, p.record, p.column, p.length,
                           static_cast<std::uint32_t>(text.size()) | kMade});
    at = Put(at, p.voucher);
    at = Put(at, p.value);
    if (!text.empty()) std::memcpy(at, text.data(), text.size());
    if (m_filling.used >= kChunkBytes) HandOn();
}

void FindingQueue::HandOn() {
    if (!m_thread.joinable()) m_thread = std::thread([this] { Work(); });
    std::unique_lock lock(m_mutex);
    m_room.wait(lock, [this] { return m_waiting.size() < kMaxWaiting || m_failure; });
    if (m_failure) std::rethrow_exception(m_failure);
    m_waiting.push_back(std::exchange(m_filling, {}));
    if (!m_spare.empty()) {
        m_filling = std::move(m_spare.back());
        m_spare.pop_back();
        m_filling.used = 0;
    }
    lock.unlock();
    m_work.notify_one();
}

void FindingQueue::Finish() {
    if (!m_thread.joinable()) {
        // Few findings: made here, no thread was needed.
        const Chunk chunk = std::exchange(m_filling, {});
        Deliver(chunk);
        return;
    }
    if (m_filling.used > 0) HandOn();
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
    }
    m_work.notify_all();
    m_thread.join();
    if (m_failure) std::rethrow_exception(std::exchange(m_failure, nullptr));
}

void FindingQueue::Work() {
    for (;;) {
        Chunk chunk;
        {
            std::unique_lock lock(m_mutex);
            m_work.wait(lock, [this] { return !m_waiting.empty() || m_closed; });
            if (m_drop || m_waiting.empty()) return;
            chunk = std::move(m_waiting.front());
            m_waiting.pop_front();
        }
        m_room.notify_one();
        try {
            Deliver(chunk);
        } catch (...) {
            // The run learns it when it hands on its next chunk, or at its end.
            {
                std::lock_guard lock(m_mutex);
                m_failure = std::current_exception();
            }
            m_room.notify_all();
            return;
        }
        std::lock_guard lock(m_mutex);
        if (m_spare.size() < kMaxWaiting) m_spare.push_back(std::move(chunk));
    }
}

void FindingQueue::Deliver(const Chunk& chunk) {
    const char* at = chunk.bytes.data();
    const char* const end = at + chunk.used;
    std::array<FmtArg, kMaxArgs> args;
    while (at < end) {
        EntryHead head;
        at = Get(at, head);
        PreparedFinding p;
        p.def = head.def;
        p.line = head.line;
        p.offset = head.offset;
        p.record = head.record;
        p.column = head.column;
        p.length = head.length;
        if (head.count & kMade) {
            at = Get(at, p.voucher);
            at = Get(at, p.value);
            const std::string_view text(at, head.count & ~kMade);
            at += text.size();
            m_log.Add(p.With(text));
            continue;
        }
        for (std::size_t i = 0; i < head.count; ++i) {
            std::uint32_t word = 0;
            at = Get(at, word);
            const auto kind = static_cast<FmtArg::Kind>(word >> kKindShift);
            if (kind == FmtArg::Kind::Int) {
                int number = 0;
                at = Get(at, number);
                args[i] = FmtArg(number);
            } else {
                const std::size_t size = word & kLengthMask;
                args[i] = FmtArg(kind, std::string_view(at, size));
                at += size;
            }
        }
        const std::string_view text = FillFindingLine(m_scratch, p, std::span(args.data(), head.count));
        m_log.Add(p.With(text));
    }
}

}  // namespace rk
