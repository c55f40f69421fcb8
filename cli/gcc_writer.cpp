// One line per finding in the form compilers use, FILE:LINE:COLUMN: error|warning: MESSAGE [CODE],
// which editors' error lists and CI problem matchers read without being told how. After a
// comparison only the new findings, and one line with the numbers at the end.

#include "cli/finding_writer.h"
#include "cli/json_text.h"
#include "cli/out_stream.h"

#include <algorithm>

namespace rk::cli {
namespace {

class GccWriter : public NewLinesWriter {
public:
    using NewLinesWriter::NewLinesWriter;

    void BeginFile(std::string_view path) override { m_path = path; }
    void Add(const Finding& finding, Comparison comparison) override {
        if (comparison == Comparison::Known) return;
        std::string& b = m_out.Buffer();
        b.append(m_path);
        b += ':';
        // Both count from 1; a finding without a field points at the start of its line.
        AppendNumber(b, std::max<std::uint64_t>(finding.line, 1));
        b += ':';
        AppendNumber(b, std::max(finding.column, 1u));
        b.append(finding.severity() == Severity::Error ? ": error: " : ": warning: ");
        b.append(finding.text);
        b.append(" [");
        b.append(finding.code());
        b.append("]\n");
        m_out.Commit();
    }

private:
    std::string m_path;
};

}  // namespace

std::unique_ptr<FindingWriter> MakeGccWriter(OutStream& out, const WriterSetup& setup) {
    return std::make_unique<GccWriter>(out, setup);
}

}  // namespace rk::cli
