/*
 * Holds what the writers share. The stream base turns Finish into a flush and passes on the
 * stream's failure. The one-line-per-finding writers gather comparison totals. Tally keeps the
 * totals of a call. ParseFormat and MakeWriter map format words to writer factories.
 */
#include "cli/finding_writer.h"

#include "cli/out_stream.h"

namespace rk::cli {

void StreamWriter::Finish() { m_out.Flush(); }
bool StreamWriter::Failed() const { return m_out.Failed(); }
std::string StreamWriter::Failure() const { return m_out.Failure(); }

void NewLinesWriter::EndFile(const FileResult& result) {
    // compared is null without a baseline, so nothing is summed then.
    if (result.compared) m_compared += *result.compared;
}
void NewLinesWriter::Finish() {
    // Written only when the writer was set up for a comparison, and before the flush, so it goes
    // out with the rest of the output.
    if (m_setup.compared) m_out.Write(ComparedLine(m_compared) + "\n");
    StreamWriter::Finish();
}

// Each file raises files by one and exactly one of the four outcome counters. anyCompared becomes
// true once any file came with a comparison.
void Tally::Add(const FileResult& r) {
    ++files;
    switch (r.outcome.result) {
        case RunResult::Ok:
            ++ok;
            break;
        case RunResult::Warnings:
            ++warnings;
            break;
        case RunResult::Errors:
            ++errors;
            break;
        case RunResult::NotRead:
            ++notRead;
            break;
    }
    counts.Merge(r.counts);
    if (r.compared) {
        compared += *r.compared;
        anyCompared = true;
    }
}

std::string ComparedLine(const Compared& c) {
    return std::to_string(c.news) + " neu, " + std::to_string(c.known) + " unverändert, " + std::to_string(c.fixed) +
           " behoben";
}

// Words match exactly and case-sensitively, so "CSV" gives nothing.
std::optional<Format> ParseFormat(std::string_view word) {
    if (word == "text") return Format::Text;
    if (word == "json") return Format::Json;
    if (word == "sarif") return Format::Sarif;
    if (word == "gcc") return Format::Gcc;
    if (word == "csv") return Format::Csv;
    return std::nullopt;
}

// Text is also the fallback after the switch, so a Format value the switch does not list still
// gets the text writer.
std::unique_ptr<FindingWriter> MakeWriter(Format format, OutStream& out, std::string_view toolVersion,
                                          const WriterSetup& setup) {
    switch (format) {
        case Format::Json:
            return MakeJsonWriter(out, setup);
        case Format::Sarif:
            return MakeSarifWriter(out, toolVersion, setup);
        case Format::Gcc:
            return MakeGccWriter(out, setup);
        case Format::Csv:
            return MakeCsvWriter(out, setup);
        case Format::Text:
            break;
    }
    return MakeTextWriter(out, setup);
}

}  // namespace rk::cli
