#pragma once
// The output formats of rkcheck.

#include "check/check_run.h"
#include "cli/terminal.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace rk::cli {

/// Streams the message line of every finding to a FILE* as it is added, through a large buffer,
/// so that a run with millions of messages needs no memory for them. On a terminal the control
/// characters of the lines are shown as text (cli/terminal.h) as the buffer goes out.
class StreamLog : public MessageLog {
public:
    /// Called with the errno of the first write that fails; the output is lost from there on,
    /// so a handler may end the program rather than let the run read on.
    using FailureHandler = void (*)(int error);

    explicit StreamLog(std::FILE* out, FailureHandler onFailure = nullptr);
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
    bool Failed() const { return m_error != 0; }
    int Error() const { return m_error; }

private:
    static constexpr std::size_t kBufferSize = 1 << 20;
    std::FILE* m_out;
    FailureHandler m_onFailure;
    bool m_terminal;
    std::string m_buffer;
    std::string m_visible;  // the buffer as a terminal is shown it
    int m_error = 0;
};

/// Flushes stdout (and std::cout, which writes through it). 0 when everything written reached
/// it, else the errno of the failure.
int FlushStandardOutput();

/// "Fehler beim Schreiben der Ausgabe: " and the reason.
std::string OutputFailureText(int error);

/// The one-word result of a run: "F", "W" or "OK".
std::string_view ResultWord(const CheckRun& run);

/// The JSON object of a finished run.
std::string RunToJson(const CheckRun& run, const MessageStore& messages, std::string_view error);

}  // namespace rk::cli
