#pragma once
// Between the check run and a writer: counts every finding of a file, chooses those that are
// printed, and stops the run when the output can no longer be written.

#include "check/message_log.h"
#include "cli/finding_writer.h"

#include <cstdint>
#include <limits>
#include <string_view>

namespace rk::cli {

/// Which findings are printed. Counts, summaries and the exit status always take them all.
struct Selection {
    bool errorsOnly = false;
    bool warningsOnly = false;
    std::uint64_t maxPerCode = std::numeric_limits<std::uint64_t>::max();
};

/// Thrown out of the run when a write has failed: there is no point in checking further.
struct OutputFailed {};

class WriterLog : public MessageLog {
public:
    /// `also` receives every finding too (the reports read it), chosen or not.
    WriterLog(FindingWriter& writer, const Selection& selection, MessageLog* also = nullptr)
        : m_writer(writer), m_selection(selection), m_also(also) {}

    void BeginFile(std::string_view path) {
        m_counts.Clear();
        m_writer.BeginFile(path);
    }
    void Add(const Finding& finding) override {
        const std::uint64_t n = m_counts.Add(finding.code());
        if (Chosen(finding, n)) {
            m_writer.Add(finding);
            if (m_writer.Failed()) throw OutputFailed{};
        }
        if (m_also) m_also->Add(finding);
    }
    void Clear() override {
        if (m_also) m_also->Clear();
    }
    void EndFile(const CheckRun& run, const RunOutcome& outcome) { m_writer.EndFile({run, outcome, m_counts}); }
    const CodeCounts& Counts() const { return m_counts; }

private:
    bool Chosen(const Finding& finding, std::uint64_t n) const {
        const bool warning = finding.severity() == Severity::Warning;
        if ((m_selection.errorsOnly && warning) || (m_selection.warningsOnly && !warning)) return false;
        return n <= m_selection.maxPerCode;
    }

    FindingWriter& m_writer;
    Selection m_selection;
    MessageLog* m_also;
    CodeCounts m_counts;
};

}  // namespace rk::cli
