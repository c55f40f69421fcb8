#pragma once
// Message lines filled on a thread of their own. A run that finds much spends most of its time
// filling message lines; with a queue, the run only writes down each finding (its catalogue
// entry, its place and its arguments, their texts copied) and a second thread fills the lines
// and hands the findings to the log, in the order the run made them.
//
// The findings are collected in chunks. The second thread starts with the first full chunk; a
// run with fewer findings has them filled and logged by Finish on its own thread, so that a
// small file never starts a thread.

#include "check/finding.h"
#include "check/format.h"
#include "check/message_log.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <span>
#include <string_view>
#include <thread>
#include <vector>

namespace rk {

/// A finding kept beside its text, its views as places in that text: the pending W18 waits in
/// this form until the driver writes it, and the queue keeps every finding so.
struct PreparedFinding {
    const MessageDef* def = nullptr;
    std::uint64_t line = 0;
    std::uint64_t offset = 0;
    int record = 0;
    unsigned column = 0;
    unsigned length = 0;
    Placed voucher{};
    Placed value{};

    /// The finding, its views into `text` (the text it was prepared with).
    Finding With(std::string_view text) const;
};

/// Fills the line of `p.def` with `args` in `scratch` and sets where the voucher and the value
/// landed in it; returns the line (valid until `scratch` is used again).
std::string_view FillFindingLine(LineScratch& scratch, PreparedFinding& p, std::span<const FmtArg> args);

class FindingQueue {
public:
    explicit FindingQueue(MessageLog& log) : m_log(log) {}
    /// Ends the thread; whatever the log has not been given yet is dropped (the run was
    /// abandoned: Finish gives everything).
    ~FindingQueue();
    FindingQueue(const FindingQueue&) = delete;
    FindingQueue& operator=(const FindingQueue&) = delete;

    /// A finding whose line is to be filled from `p.def` with `args` (`p`'s voucher and value
    /// are set then). Rethrows what the log threw on the other thread.
    void Add(const PreparedFinding& p, std::span<const FmtArg> args);
    /// A finding with its line made already.
    void AddMade(const PreparedFinding& p, std::string_view text);
    /// Gives every finding to the log and returns when the log has taken them all; rethrows
    /// what the log threw.
    void Finish();

    /// Bytes of findings collected before they are handed on, and chunks that may wait.
    static constexpr std::size_t kChunkBytes = 256 * 1024;
    static constexpr std::size_t kMaxWaiting = 4;

private:
    struct Chunk {
        std::vector<char> bytes;
        std::size_t used = 0;
    };

    char* Room(std::size_t bytes);
    void HandOn();
    void Work();
    void Deliver(const Chunk& chunk);
    void Stop();

    MessageLog& m_log;
    LineScratch m_scratch;  // used by the thread, or by Finish when there is none
    Chunk m_filling;        // of the run's thread

    std::mutex m_mutex;
    std::condition_variable m_work;  // a chunk is waiting, or the run is over
    std::condition_variable m_room;  // a chunk was taken, or the log failed
    std::deque<Chunk> m_waiting;
    std::vector<Chunk> m_spare;  // taken chunks, for the run to fill again
    bool m_closed = false;       // no more chunks come
    bool m_drop = false;         // and those that wait are not wanted
    std::exception_ptr m_failure;
    std::thread m_thread;
};

}  // namespace rk
