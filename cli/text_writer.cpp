// The message lines as they are, one per line: what rkcheck has always printed.

#include "cli/finding_writer.h"
#include "cli/out_stream.h"

namespace rk::cli {
namespace {

class TextWriter : public StreamWriter {
public:
    using StreamWriter::StreamWriter;

    void Add(const Finding& finding) override {
        std::string& b = m_out.Buffer();
        b.append(finding.text);
        b += '\n';
        m_out.Commit();
    }
};

}  // namespace

std::unique_ptr<FindingWriter> MakeTextWriter(OutStream& out) { return std::make_unique<TextWriter>(out); }

}  // namespace rk::cli
