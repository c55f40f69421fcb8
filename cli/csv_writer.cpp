// A table for spreadsheets: RFC 4180 with ';' between the fields, as German spreadsheet programs
// expect, a header row, and UTF-8 with a byte-order mark so that they show the umlauts.

#include "cli/finding_writer.h"
#include "cli/json_text.h"
#include "cli/out_stream.h"

namespace rk::cli {
namespace {

constexpr std::string_view kHeader =
    "\xEF\xBB\xBF"
    "Datei;Zeile;Satz;Schein;Code;Art;Feld;Spalte;Länge;Wert;Meldung\r\n";

// A field in quotes when it holds the separator, a quote or a line end; quotes doubled.
void AppendField(std::string& out, std::string_view text) {
    if (text.find_first_of(";\"\r\n") == std::string_view::npos) {
        out.append(text);
        return;
    }
    out += '"';
    for (std::size_t at = 0;;) {
        const std::size_t quote = text.find('"', at);
        out.append(text.substr(at, quote - at));
        if (quote == std::string_view::npos) break;
        out.append("\"\"");
        at = quote + 1;
    }
    out += '"';
}

class CsvWriter : public FindingWriter {
public:
    explicit CsvWriter(OutStream& out) : m_out(out) {}

    void BeginFile(std::string_view path) override {
        WriteHeader();
        m_path.clear();
        AppendField(m_path, path);
    }
    void Add(const Finding& finding) override {
        std::string& b = m_out.Buffer();
        b.append(m_path);
        b += ';';
        AppendNumber(b, finding.line);
        b += ';';
        AppendNumber(b, finding.record);
        b += ';';
        AppendField(b, finding.voucher);
        b += ';';
        b.append(finding.code());
        b.append(finding.severity() == Severity::Error ? ";Fehler;" : ";Warnung;");
        if (finding.field) {
            AppendField(b, finding.field->name);
            b += ';';
            AppendNumber(b, finding.column);
            b += ';';
            AppendNumber(b, finding.length);
            b += ';';
        } else {
            b.append(";;;");
        }
        AppendField(b, finding.value);
        b += ';';
        AppendField(b, finding.text);
        b.append("\r\n");
        m_out.Commit();
    }
    void EndFile(const FileResult&) override {}
    void Finish() override {
        WriteHeader();  // a run without any file still gives a table
        m_out.Flush();
    }
    bool Failed() const override { return m_out.Failed(); }
    std::string Failure() const override { return m_out.Failed() ? std::string(kOutputFailed) : std::string(); }

private:
    void WriteHeader() {
        if (m_headerDone) return;
        m_out.Write(kHeader);
        m_headerDone = true;
    }

    OutStream& m_out;
    std::string m_path;  // as a field of the table
    bool m_headerDone = false;
};

}  // namespace

std::unique_ptr<FindingWriter> MakeCsvWriter(OutStream& out) { return std::make_unique<CsvWriter>(out); }

}  // namespace rk::cli
