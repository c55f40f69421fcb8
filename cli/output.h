#pragma once
// The output formats of rkcheck.

#include "check/check_run.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace rk::cli {

/// Streams the message line of every finding to a FILE* as it is added, through a large buffer,
/// so that a run with millions of messages needs no memory for them.
class StreamLog : public MessageLog {
public:
    explicit StreamLog(std::FILE* out) : m_out(out) { m_buffer.reserve(kBufferSize); }
    ~StreamLog() override { Flush(); }
    StreamLog(const StreamLog&) = delete;
    StreamLog& operator=(const StreamLog&) = delete;

    void Add(const Finding& finding) override {
        m_buffer.append(finding.text);
        m_buffer += '\n';
        if (m_buffer.size() >= kBufferSize) Flush();
    }
    void Clear() override {}  // nothing has been written before the run starts
    void Flush();
    bool Failed() const { return m_failed; }

private:
    static constexpr std::size_t kBufferSize = 1 << 20;
    std::FILE* m_out;
    std::string m_buffer;
    bool m_failed = false;
};

/// The one-word result of a run: "F", "W" or "OK".
std::string_view ResultWord(const CheckRun& run);

/// The JSON object of a finished run.
std::string RunToJson(const CheckRun& run, const MessageStore& messages, std::string_view error);

}  // namespace rk::cli
