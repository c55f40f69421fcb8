#pragma once
// Between the check run and a writer: counts every finding of a file, compares it with a
// baseline, chooses those that are printed, and stops the run when the output can no longer be
// written.

#include "check/message_log.h"
#include "cli/baseline.h"
#include "cli/finding_writer.h"

#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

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

    /// `matcher`: compares the file's findings with a baseline (none: no comparison).
    void BeginFile(std::string_view path, BaselineMatcher* matcher = nullptr) {
        m_counts.Clear();
        m_compared = {};
        m_fixed.clear();
        m_matcher = matcher;
        m_writer.BeginFile(path);
    }
    void Add(const Finding& finding) override {
        const std::uint64_t n = m_counts.Add(finding.code());
        Comparison comparison = Comparison::None;
        if (m_matcher) {
            comparison = m_matcher->Match(finding);
            m_compared.Add(comparison, finding.severity());
        }
        if (Chosen(finding, n)) {
            m_writer.Add(finding, comparison);
            if (m_writer.Failed()) throw OutputFailed{};
        }
        if (m_also) m_also->Add(finding);
    }
    void Clear() override {
        if (m_also) m_also->Clear();
    }
    void EndFile(const CheckRun& run, const RunOutcome& outcome) {
        // A file that could not be read says nothing about the findings it had before.
        if (m_matcher && outcome.Checked()) m_fixed = m_matcher->Fixed();
        m_compared.fixed = m_fixed.size();
        m_writer.EndFile({run, outcome, m_counts, m_matcher ? &m_compared : nullptr, m_fixed});
    }
    const CodeCounts& Counts() const { return m_counts; }
    const Compared& GetCompared() const { return m_compared; }
    /// The findings of the baseline that are gone (after EndFile); their views into the baseline.
    std::vector<Finding>& Fixed() { return m_fixed; }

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
    BaselineMatcher* m_matcher = nullptr;
    Compared m_compared;
    std::vector<Finding> m_fixed;
};

}  // namespace rk::cli
