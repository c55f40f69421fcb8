#pragma once
// rkcheck's output formats: one writer per format behind one interface. A writer renders the
// findings as they arrive; several files can go through one writer, each framed by BeginFile
// and EndFile, and Finish closes the document.

#include "check/finding.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace rk {
class CheckRun;
}

namespace rk::cli {

class OutStream;

/// How many findings of each code a file drew, in the order of the codes (F before W).
class CodeCounts {
public:
    /// Counts one finding of `code` and returns how many of it there are now (0: not a code).
    std::uint64_t Add(std::string_view code) {
        const int i = Index(code);
        return i < 0 ? 0 : ++m_counts[static_cast<std::size_t>(i)];
    }
    void Clear() { m_counts.fill(0); }
    /// Adds the counts of another file.
    void Merge(const CodeCounts& other) {
        for (std::size_t i = 0; i < m_counts.size(); ++i) m_counts[i] += other.m_counts[i];
    }
    /// Calls fn(code, count) for every code that occurred, in code order.
    template <typename Fn>
    void ForEach(Fn&& fn) const {
        for (std::size_t i = 0; i < m_counts.size(); ++i) {
            if (m_counts[i] == 0) continue;
            const char code[3] = {i < 100 ? 'F' : 'W', static_cast<char>('0' + i % 100 / 10),
                                  static_cast<char>('0' + i % 10)};
            fn(std::string_view(code, 3), m_counts[i]);
        }
    }

    /// 0..99 for F00..F99, 100..199 for W00..W99, -1 for anything else.
    static int Index(std::string_view code) {
        if (code.size() != 3 || (code[0] != 'F' && code[0] != 'W') || code[1] < '0' || code[1] > '9' || code[2] < '0' ||
            code[2] > '9')
            return -1;
        return (code[0] == 'W' ? 100 : 0) + (code[1] - '0') * 10 + (code[2] - '0');
    }

private:
    std::array<std::uint64_t, 200> m_counts{};
};

/// How a finding compares with an earlier check (--baseline): not compared, new, known from
/// then, or one of then that is gone.
enum class Comparison : std::uint8_t { None, New, Known, Fixed };

/// The comparison of a file, or of every file, counted.
struct Compared {
    std::uint64_t news = 0;
    std::uint64_t known = 0;
    std::uint64_t fixed = 0;
    std::uint64_t newErrors = 0;  // the new ones by severity, for --fail-on new
    std::uint64_t newWarnings = 0;

    void Add(Comparison comparison, Severity severity) {
        if (comparison == Comparison::Known) ++known;
        if (comparison != Comparison::New) return;
        ++news;
        ++(severity == Severity::Error ? newErrors : newWarnings);
    }
    Compared& operator+=(const Compared& o) {
        news += o.news, known += o.known, fixed += o.fixed, newErrors += o.newErrors, newWarnings += o.newWarnings;
        return *this;
    }
};

/// What a writer learns when a file is done: the run with its totals, its outcome, and the
/// counts of every finding (also of those that were not printed); with a baseline, how the
/// findings compared and those of the baseline that are gone.
struct FileResult {
    const CheckRun& run;
    const RunOutcome& outcome;
    const CodeCounts& counts;
    const Compared* compared = nullptr;   // null without a baseline
    std::span<const Finding> fixed = {};  // as the baseline holds them
};

/// Totals over the files of a call, for summaries.
struct Tally {
    std::uint64_t files = 0;
    std::uint64_t ok = 0;
    std::uint64_t warnings = 0;
    std::uint64_t errors = 0;
    std::uint64_t notRead = 0;
    CodeCounts counts;
    Compared compared;
    bool anyCompared = false;

    void Add(const FileResult& r);
};

/// What a writer is made for. `several`: more than one file goes through it (the formats mark
/// where each begins, or gather them in one document); `compared`: the findings come with their
/// comparison with a baseline.
struct WriterSetup {
    bool several = false;
    bool compared = false;
};

class FindingWriter {
public:
    virtual ~FindingWriter() = default;
    /// Hands the head of the document to the output at once (the first file does it too), so
    /// that an output that takes nothing shows before the check, and what follows belongs to files.
    virtual void Start() {}
    /// A file begins; `path` as the user gave it.
    virtual void BeginFile(std::string_view path) = 0;
    /// One finding of the current file, in the order of the run.
    virtual void Add(const Finding& finding, Comparison comparison) = 0;
    void Add(const Finding& finding) { Add(finding, Comparison::None); }
    /// The current file is done (checked, or not read: see result.outcome).
    virtual void EndFile(const FileResult& result) = 0;
    /// The call was stopped: the document says that it is not complete. `takenBack`: the caller
    /// has removed what the output held of the current file (begun, not ended), which is dropped;
    /// otherwise (a pipe keeps what it got) what went out of it stays part of the document.
    virtual void Stop(bool takenBack) { (void)takenBack; }
    /// After the last file: closes the document and hands everything to the output.
    virtual void Finish() = 0;
    /// True once a write has failed: the caller stops the run.
    virtual bool Failed() const = 0;
    /// Why, in German, for stderr (empty while nothing failed).
    virtual std::string Failure() const = 0;
};

/// What the formats that write nothing but the stream share: the end of the document is a
/// flush, and a failure is a failed write.
class StreamWriter : public FindingWriter {
public:
    explicit StreamWriter(OutStream& out, const WriterSetup& setup = {}) : m_out(out), m_setup(setup) {}
    void BeginFile(std::string_view) override {}
    void EndFile(const FileResult&) override {}
    void Finish() override;
    bool Failed() const override;
    std::string Failure() const override;

protected:
    OutStream& m_out;
    WriterSetup m_setup;
};

/// A writer of one line per finding (text, gcc): after a comparison it prints only the new
/// findings and ends with one line of the numbers over all files.
class NewLinesWriter : public StreamWriter {
public:
    using StreamWriter::StreamWriter;
    void EndFile(const FileResult& result) override;
    void Finish() override;

private:
    Compared m_compared;
};

enum class Format { Text, Json, Sarif, Gcc, Csv };

/// "text", "json", "sarif", "gcc", "csv"; nothing for any other word.
std::optional<Format> ParseFormat(std::string_view word);
/// The names of all formats, for the help and the message about an unknown one.
inline constexpr std::string_view kFormatNames = "text, json, sarif, gcc, csv";

/// Version of the JSON document's layout; a reader refuses documents of another version.
inline constexpr int kJsonFormatVersion = 1;

/// The writer of `format` on `out`; `toolVersion` is rkcheck's version (SARIF names it).
std::unique_ptr<FindingWriter> MakeWriter(Format format, OutStream& out, std::string_view toolVersion,
                                          const WriterSetup& setup = {});

std::unique_ptr<FindingWriter> MakeTextWriter(OutStream& out, const WriterSetup& setup = {});
std::unique_ptr<FindingWriter> MakeJsonWriter(OutStream& out, const WriterSetup& setup = {});
std::unique_ptr<FindingWriter> MakeSarifWriter(OutStream& out, std::string_view toolVersion,
                                               const WriterSetup& setup = {});
std::unique_ptr<FindingWriter> MakeGccWriter(OutStream& out, const WriterSetup& setup = {});
std::unique_ptr<FindingWriter> MakeCsvWriter(OutStream& out, const WriterSetup& setup = {});

/// The line that ends text and gcc output after a comparison: "3 neu, 10 unverändert, 2 behoben".
std::string ComparedLine(const Compared& compared);

/// The message of a failed write to the output; the reason follows it (OutStream::Failure).
inline constexpr std::string_view kOutputFailed = "Fehler beim Schreiben der Ausgabe";

}  // namespace rk::cli
