// The message lines as they are, one per line: what rkcheck has always printed. With several
// files a line "==> PATH <==" goes before each file's lines; after a comparison only the new
// findings are printed, and one line with the numbers ends the output.

#include "cli/finding_writer.h"
#include "cli/out_stream.h"

namespace rk::cli {
namespace {

class TextWriter : public NewLinesWriter {
public:
    using NewLinesWriter::NewLinesWriter;

    void BeginFile(std::string_view path) override {
        if (!m_setup.several) return;
        std::string& b = m_out.Buffer();
        b.append(m_files++ == 0 ? "==> " : "\n==> ");
        b.append(path);
        b.append(" <==\n");
        m_out.Commit();
    }
    void Add(const Finding& finding, Comparison comparison) override {
        if (comparison == Comparison::Known) return;
        std::string& b = m_out.Buffer();
        b.append(finding.text);
        b += '\n';
        m_out.Commit();
    }

private:
    std::uint64_t m_files = 0;
};

}  // namespace

std::unique_ptr<FindingWriter> MakeTextWriter(OutStream& out, const WriterSetup& setup) {
    return std::make_unique<TextWriter>(out, setup);
}

}  // namespace rk::cli
