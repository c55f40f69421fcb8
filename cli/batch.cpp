#include "cli/batch.h"

#include "check/check_run.h"
#include "check/inputs.h"
#include "check/message_log.h"
#include "cli/out_stream.h"
#include "cli/summary.h"
#include "platform/atomic_file.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

namespace rk::cli {
namespace {

constexpr std::size_t kChunk = 64 * 1024;               // findings a worker packs before it hands them on
constexpr std::size_t kQueueLimit = 4 * 1024 * 1024;    // packed findings a file may hold waiting
constexpr auto kTick = std::chrono::milliseconds(100);  // how often waiting threads look for a stop
constexpr auto kProgressEvery = std::chrono::milliseconds(250);

// ---- Signals: the first asks for a stop at the next file boundary; when that takes longer than
// a second (an output that takes nothing, a long report) the alarm ends the process as the
// plain handlers would, and so does a second signal.

std::atomic<int> g_signal{0};

extern "C" void OnAlarm(int) { ExitRemovingTempFiles(g_signal.load()); }

extern "C" void OnStopSignal(int signal) {
    int none = 0;
    if (!g_signal.compare_exchange_strong(none, signal)) ExitRemovingTempFiles(g_signal.load());
    ::alarm(1);
}

void InstallStopSignals() {
    struct sigaction alarm {};
    alarm.sa_handler = OnAlarm;
    sigemptyset(&alarm.sa_mask);
    ::sigaction(SIGALRM, &alarm, nullptr);
    for (const int s : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction old {};
        if (::sigaction(s, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        struct sigaction sa {};
        sa.sa_handler = OnStopSignal;
        sigemptyset(&sa.sa_mask);
        ::sigaction(s, &sa, nullptr);
    }
}

// ---- A finding packed into bytes for its way from a worker to the writer: the fixed part, then
// the voucher, the value and the text. The catalogue entry and the field stay pointers: they
// are constants (or the baseline's, which outlives the batch).

struct Packed {
    const MessageDef* def;
    const FieldDef* field;
    std::uint64_t line;
    std::uint64_t offset;
    std::int32_t record;
    std::uint32_t column;
    std::uint32_t length;
    std::uint32_t voucher;
    std::uint32_t value;
    std::uint32_t text;
    Comparison comparison;
};

void Pack(std::string& to, const Finding& f, Comparison comparison) {
    Packed p{};
    p.def = f.def;
    p.field = f.field;
    p.line = f.line;
    p.offset = f.offset;
    p.record = f.record;
    p.column = f.column;
    p.length = f.length;
    p.voucher = static_cast<std::uint32_t>(f.voucher.size());
    p.value = static_cast<std::uint32_t>(f.value.size());
    p.text = static_cast<std::uint32_t>(f.text.size());
    p.comparison = comparison;
    to.append(reinterpret_cast<const char*>(&p), sizeof p);
    to.append(f.voucher).append(f.value).append(f.text);
}

// The finding at `at` of `chunk` (views into it); returns where the next one begins.
std::size_t Unpack(std::string_view chunk, std::size_t at, Finding& f, Comparison& comparison) {
    Packed p;
    std::memcpy(&p, chunk.data() + at, sizeof p);
    at += sizeof p;
    f = Finding{};
    f.def = p.def;
    f.field = p.field;
    f.line = p.line;
    f.offset = p.offset;
    f.record = p.record;
    f.column = p.column;
    f.length = p.length;
    f.voucher = chunk.substr(at, p.voucher);
    at += p.voucher;
    f.value = chunk.substr(at, p.value);
    at += p.value;
    f.text = chunk.substr(at, p.text);
    comparison = p.comparison;
    return at + p.text;
}

class Batch {
public:
    Batch(const std::vector<BatchFile>& files, const BatchOptions& options, FindingWriter& writer, OutStream& out)
        : m_files(files), m_options(options), m_writer(writer), m_out(out) {
        for (const BatchFile& f : files) m_bytesListed += f.size;
    }

    int Run();
    bool Stopping() const { return m_stopping.load(std::memory_order_relaxed) || g_signal.load() != 0; }
    /// A worker hands on packed findings of file `index`; waits while that file holds too many.
    void Push(std::size_t index, std::string&& chunk);
    void AddBytes(std::uint64_t n) { m_bytesRead.fetch_add(n, std::memory_order_relaxed); }

private:
    // What a worker leaves for the writer; one per file in flight, reused round the ring.
    struct Slot {
        std::vector<std::string> chunks;  // guarded by m_mutex
        std::size_t queued = 0;           // bytes in chunks
        bool done = false;
        std::unique_ptr<CheckRun> run;
        RunOutcome outcome;
        CodeCounts counts;
        Compared compared;
        std::vector<Finding> fixed;
        std::unique_ptr<MessageStore> store;
    };

    void Work();
    void Check(std::size_t index);
    bool Emit(std::size_t index);
    int Stop(std::uint64_t mark, bool inFile);
    void Failed(const std::string& why);
    void ShowProgress(bool now);
    void ClearProgress();
    void Tell(std::string_view text);
    double Seconds() const { return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count(); }
    Slot& SlotOf(std::size_t index) { return m_ring[index % m_ring.size()]; }

    const std::vector<BatchFile>& m_files;
    const BatchOptions& m_options;
    FindingWriter& m_writer;
    OutStream& m_out;

    std::mutex m_mutex;
    std::condition_variable m_forWriter;   // a chunk or the end of a file has come
    std::condition_variable m_forWorkers;  // room in a queue, or the head moved
    std::vector<Slot> m_ring;
    std::size_t m_next = 0;  // the next file a worker takes
    std::size_t m_head = 0;  // the file being written
    std::atomic<bool> m_stopping{false};
    std::vector<std::thread> m_threads;

    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point m_lastProgress{};
    std::atomic<std::uint64_t> m_bytesRead{0};
    std::uint64_t m_bytesListed = 0;
    bool m_progressShown = false;
    Tally m_tally;
    int m_status = kExitOk;
    bool m_notRead = false;
};

// The worker's side of the writer: packs what the run's log chooses.
class Spool : public FindingWriter {
public:
    Spool(Batch& batch, std::size_t index) : m_batch(batch), m_index(index) {}
    void BeginFile(std::string_view) override {}
    void Add(const Finding& finding, Comparison comparison) override {
        Pack(m_chunk, finding, comparison);
        if (m_chunk.size() >= kChunk) m_batch.Push(m_index, std::exchange(m_chunk, {}));
    }
    void EndFile(const FileResult&) override {}
    void Finish() override {}
    // A stop ends the run through the log, as a failed output does.
    bool Failed() const override { return m_batch.Stopping(); }
    std::string Failure() const override { return {}; }
    std::string TakeRest() { return std::exchange(m_chunk, {}); }

private:
    Batch& m_batch;
    std::size_t m_index;
    std::string m_chunk;
};

// The run's host: counts the bytes read, and ends a run that is no longer wanted.
class WorkerHost : public CheckHost {
public:
    explicit WorkerHost(Batch& batch) : m_batch(batch) {}
    void Progress(std::uint64_t bytesRead, std::uint64_t) override {
        if (bytesRead > m_counted) m_batch.AddBytes(bytesRead - m_counted);
        m_counted = std::max(m_counted, bytesRead);
        if (m_batch.Stopping()) throw OutputFailed{};
    }

private:
    Batch& m_batch;
    std::uint64_t m_counted = 0;
};

void Batch::Push(std::size_t index, std::string&& chunk) {
    std::unique_lock lock(m_mutex);
    Slot& slot = SlotOf(index);
    while (slot.queued >= kQueueLimit && !Stopping()) m_forWorkers.wait_for(lock, kTick);
    slot.queued += chunk.size();
    slot.chunks.push_back(std::move(chunk));
    if (index == m_head) m_forWriter.notify_one();
}

void Batch::Work() {
    for (;;) {
        std::size_t index;
        {
            std::unique_lock lock(m_mutex);
            while (!Stopping() && m_next < m_files.size() && m_next >= m_head + m_ring.size())
                m_forWorkers.wait_for(lock, kTick);
            if (Stopping() || m_next >= m_files.size()) return;
            index = m_next++;
        }
        Check(index);
    }
}

void Batch::Check(std::size_t index) {
    const BatchFile& file = m_files[index];
    const CheckInputs& in = *file.inputs;
    auto run = std::make_unique<CheckRun>();
    run->m_strDatei = file.path;
    run->m_strHvNr = in.hv;
    run->m_strQuartal = QuartalRunForm(in.quarter);
    run->m_strFach = in.fach;
    run->m_strVNr = in.vnr;
    run->m_strArztname = in.name;
    run->m_strOrt = in.ort;

    auto store = m_options.reports ? std::make_unique<MessageStore>() : nullptr;
    Spool spool(*this, index);
    WriterLog log(spool, m_options.selection, store.get());
    std::optional<BaselineMatcher> matcher;
    if (m_options.baseline) matcher.emplace(*m_options.baseline, m_options.baseline->FileFor(file.path));
    WorkerHost host(*this);
    run->SetMessageLog(&log);
    run->SetHost(&host);
    log.BeginFile(file.path, matcher ? &*matcher : nullptr);
    try {
        run->RunCheck();
    } catch (const OutputFailed&) {
        return;  // stopped: nobody waits for this file any more
    }
    const RunOutcome outcome = run->Outcome();
    log.EndFile(*run, outcome);
    run->SetMessageLog(nullptr);
    run->SetHost(nullptr);

    std::string rest = spool.TakeRest();
    std::lock_guard lock(m_mutex);
    Slot& slot = SlotOf(index);
    if (!rest.empty()) {
        slot.queued += rest.size();
        slot.chunks.push_back(std::move(rest));
    }
    slot.run = std::move(run);
    slot.outcome = outcome;
    slot.counts = log.Counts();
    slot.compared = log.GetCompared();
    slot.fixed = std::move(log.Fixed());
    slot.store = std::move(store);
    slot.done = true;
    if (index == m_head) m_forWriter.notify_one();
}

// Writes file `index` as its worker hands it on. False when the call ends here.
bool Batch::Emit(std::size_t index) {
    const BatchFile& file = m_files[index];
    Slot& slot = SlotOf(index);
    const std::uint64_t mark = m_out.Position();
    m_writer.BeginFile(file.path);
    std::vector<std::string> chunks;
    for (bool done = false; !done;) {
        {
            std::unique_lock lock(m_mutex);
            if (slot.chunks.empty() && !slot.done && !Stopping()) m_forWriter.wait_for(lock, kTick);
            chunks.swap(slot.chunks);
            slot.queued = 0;
            done = slot.done;
        }
        m_forWorkers.notify_all();
        if (Stopping()) return Stop(mark, true), false;
        Finding f;
        Comparison comparison;
        for (const std::string& chunk : chunks) {
            for (std::size_t at = 0; at < chunk.size();) {
                at = Unpack(chunk, at, f, comparison);
                m_writer.Add(f, comparison);
            }
            if (m_writer.Failed()) return Failed(m_writer.Failure()), false;
        }
        chunks.clear();
        ShowProgress(false);
    }

    const FileResult result{*slot.run, slot.outcome, slot.counts, m_options.baseline ? &slot.compared : nullptr,
                            slot.fixed};
    if (!slot.outcome.Checked()) Tell(slot.outcome.message);  // the reason, in every format
    m_writer.EndFile(result);
    m_out.Flush();  // each file as soon as it is whole
    if (m_writer.Failed()) return Failed(m_writer.Failure()), false;
    if (m_options.reports && !m_options.reports(*slot.run, *slot.store, file))
        return Failed("Fehler beim Schreiben der Berichte"), false;
    m_tally.Add(result);
    m_status = std::max(m_status, FileExitStatus(slot.outcome.result, result.compared, m_options.failOnNew));
    m_notRead = m_notRead || !slot.outcome.Checked();

    // The slot is free for the file W ahead, which no worker may have taken yet.
    std::lock_guard lock(m_mutex);
    slot.run.reset();
    slot.store.reset();
    slot.fixed = {};
    slot.done = false;
    slot.chunks.clear();
    slot.queued = 0;
    ++m_head;
    m_forWorkers.notify_all();
    return true;
}

// A signal: the file being written is taken back, the document closed, and the process ends.
int Batch::Stop(std::uint64_t mark, bool inFile) {
    const int signal = g_signal.load();
    if (signal == 0) return kExitOutputFailed;  // stopped by a failure, which said why
    // The document says it is not complete, also between two files.
    m_writer.Stop(inFile && m_out.Rewind(mark));
    m_writer.Finish();
    m_out.Flush();
    ClearProgress();
    if (m_options.summary) {
        const std::string text = SummaryText(m_tally, m_files.size(), m_bytesRead.load(), Seconds(), true);
        std::fputs(text.c_str(), stderr);
    }
    std::fflush(stderr);
    // The workers see the stop at their next piece of input; the alarm still ends a stuck one.
    m_stopping = true;
    m_forWorkers.notify_all();
    for (std::thread& t : m_threads)
        if (t.joinable()) t.join();
    ExitRemovingTempFiles(signal);
}

void Batch::Failed(const std::string& why) {
    m_stopping = true;
    m_forWorkers.notify_all();
    Tell(why);
}

void Batch::Tell(std::string_view text) {
    ClearProgress();
    std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
    std::fflush(stderr);
}

void Batch::ShowProgress(bool now) {
    if (!m_options.progress) return;
    const auto t = std::chrono::steady_clock::now();
    if (!now && t - m_lastProgress < kProgressEvery) return;
    m_lastProgress = t;
    const std::string line = ProgressLine(m_head, m_files.size(), m_bytesRead.load(), m_bytesListed, Seconds());
    std::fprintf(stderr, "\r%s\x1b[K", line.c_str());
    std::fflush(stderr);
    m_progressShown = true;
}

void Batch::ClearProgress() {
    if (!m_progressShown) return;
    std::fputs("\r\x1b[K", stderr);
    std::fflush(stderr);
    m_progressShown = false;
}

int Batch::Run() {
    InstallStopSignals();
    // The progress line makes way for output on the same terminal.
    if (m_options.progress) m_out.BeforeWrite([](void* self) { static_cast<Batch*>(self)->ClearProgress(); }, this);
    const std::size_t workers =
        std::max<std::size_t>(1, std::min<std::size_t>(m_options.jobs, std::max<std::size_t>(1, m_files.size())));
    m_ring.resize(2 * workers);
    for (std::size_t i = 0; i < workers; ++i) {
        try {
            m_threads.emplace_back([this] { Work(); });
        } catch (const std::system_error& e) {
            if (!m_threads.empty()) break;  // fewer workers than asked for do as well
            Tell(std::string("Prüfung kann nicht beginnen: ") + e.what());
            return kExitOutputFailed;
        }
    }
    m_writer.Start();  // the head of the document belongs to no file
    bool complete = m_writer.Failed() ? (Failed(m_writer.Failure()), false) : true;
    for (std::size_t i = 0; i < m_files.size() && complete; ++i) {
        ShowProgress(i == 0);
        if (Stopping()) {
            Stop(0, false);
            complete = false;
        } else {
            complete = Emit(i);
        }
    }
    if (!complete) {
        m_stopping = true;
        m_forWorkers.notify_all();
        for (std::thread& t : m_threads) t.join();
        if (g_signal.load() != 0) Stop(0, false);
        return kExitOutputFailed;
    }
    for (std::thread& t : m_threads) t.join();
    m_writer.Finish();
    if (m_writer.Failed()) return Failed(m_writer.Failure()), kExitOutputFailed;
    ClearProgress();
    if (m_options.summary) {
        const std::string text = SummaryText(m_tally, m_files.size(), m_bytesRead.load(), Seconds(), false);
        std::fputs(text.c_str(), stderr);
        std::fflush(stderr);
    }
    m_out.BeforeWrite(nullptr, nullptr);
    return m_notRead ? kExitNotChecked : m_status;
}

}  // namespace

int FileExitStatus(RunResult result, const Compared* compared, bool failOnNew) {
    if (result == RunResult::NotRead) return kExitNotChecked;
    if (failOnNew && compared)
        return compared->newErrors > 0 ? kExitErrors : compared->newWarnings > 0 ? kExitWarnings : kExitOk;
    return result == RunResult::Errors ? kExitErrors : result == RunResult::Warnings ? kExitWarnings : kExitOk;
}

int RunBatch(const std::vector<BatchFile>& files, const BatchOptions& options, FindingWriter& writer, OutStream& out) {
    Batch batch(files, options, writer, out);
    return batch.Run();
}

}  // namespace rk::cli
