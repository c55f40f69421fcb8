// The message lines as they are, one per line: what rkcheck has always printed.

#include "cli/finding_writer.h"
#include "cli/out_stream.h"

namespace rk::cli {
namespace {

class TextWriter : public FindingWriter {
public:
    explicit TextWriter(OutStream& out) : m_out(out) {}

    void BeginFile(std::string_view) override {}
    void Add(const Finding& finding) override {
        std::string& b = m_out.Buffer();
        b.append(finding.text);
        b += '\n';
        m_out.Commit();
    }
    void EndFile(const FileResult&) override {}
    void Finish() override { m_out.Flush(); }
    bool Failed() const override { return m_out.Failed(); }
    std::string Failure() const override { return m_out.Failed() ? std::string(kOutputFailed) : std::string(); }

private:
    OutStream& m_out;
};

}  // namespace

std::unique_ptr<FindingWriter> MakeTextWriter(OutStream& out) { return std::make_unique<TextWriter>(out); }

}  // namespace rk::cli
