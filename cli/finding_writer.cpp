#include "cli/finding_writer.h"

#include "cli/out_stream.h"

namespace rk::cli {

void StreamWriter::Finish() { m_out.Flush(); }
bool StreamWriter::Failed() const { return m_out.Failed(); }
std::string StreamWriter::Failure() const { return m_out.Failure(); }

std::optional<Format> ParseFormat(std::string_view word) {
    if (word == "text") return Format::Text;
    if (word == "json") return Format::Json;
    if (word == "sarif") return Format::Sarif;
    if (word == "gcc") return Format::Gcc;
    if (word == "csv") return Format::Csv;
    return std::nullopt;
}

std::unique_ptr<FindingWriter> MakeWriter(Format format, OutStream& out, std::string_view toolVersion) {
    switch (format) {
        case Format::Json:
            return MakeJsonWriter(out);
        case Format::Sarif:
            return MakeSarifWriter(out, toolVersion);
        case Format::Gcc:
            return MakeGccWriter(out);
        case Format::Csv:
            return MakeCsvWriter(out);
        case Format::Text:
            break;
    }
    return MakeTextWriter(out);
}

}  // namespace rk::cli
