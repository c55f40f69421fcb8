#pragma once
// Checks many files in one process: workers check files at once, each on a thread of its own,
// and hand their findings back packed in chunks; the calling thread writes them through one
// writer in the order of the files, whatever order the checks finish in. The file at the head
// of that order streams; the others wait in memory, a few megabytes each at most (a worker
// whose file is that far ahead waits), and only a few files ahead of the head are begun, so
// memory stays bounded however many files there are.

#include "cli/baseline.h"
#include "cli/file_list.h"
#include "cli/finding_writer.h"
#include "cli/writer_log.h"

#include <functional>
#include <string>
#include <vector>

namespace rk {
class CheckRun;
class MessageStore;
}  // namespace rk

namespace rk::cli {

class OutStream;

enum ExitStatus { kExitOk = 0, kExitWarnings = 1, kExitErrors = 2, kExitNotChecked = 3, kExitOutputFailed = 74 };

/// The exit status a file's result gives: with `failOnNew` only the new findings count (all
/// are new when there is no comparison).
int FileExitStatus(RunResult result, const Compared* compared, bool failOnNew);

struct BatchOptions {
    unsigned jobs = 1;  // workers
    Selection selection;
    const Baseline* baseline = nullptr;  // null: no comparison
    bool failOnNew = false;
    bool progress = false;  // a progress line on stderr, which is a terminal
    bool summary = true;    // the summary on stderr at the end
    /// Writes the reports of a file after its output; empty: no reports. False when they
    /// could not be written (the reason is on stderr).
    std::function<bool(const CheckRun&, const MessageStore&, const BatchFile&)> reports;
};

/// Checks `files` and writes their findings through `writer` to `out`. Returns the exit status:
/// 3 when a file could not be read, else the worst of 2, 1, 0 over the files; 74 when the output
/// or the reports could not be written. SIGINT, SIGTERM and SIGHUP end the process within a
/// second: the output ends with the last whole file (the documents of json and sarif closed and
/// marked as stopped), status 128 + signal.
int RunBatch(const std::vector<BatchFile>& files, const BatchOptions& options, FindingWriter& writer, OutStream& out);

}  // namespace rk::cli
