// A table for spreadsheets: RFC 4180 with ';' between the fields, as German spreadsheet programs
// expect, a header row, and UTF-8 with a byte-order mark so that they show the umlauts. After a
// comparison a last column says how each finding compares, and the findings that are gone follow
// each file's rows.

#include "cli/finding_writer.h"
#include "cli/json_text.h"
#include "cli/out_stream.h"

#include <cstdint>
#include <cstring>

namespace rk::cli {
namespace {

constexpr std::string_view kHeader =
    "\xEF\xBB\xBF"
    "Datei;Zeile;Satz;Schein;Code;Art;Feld;Spalte;Länge;Wert;Meldung";

constexpr std::uint64_t kOnes = 0x0101010101010101u;

// Whether one of the 8 bytes of `word` is `byte` (the classic test for a zero byte after xor).
constexpr bool HasByte(std::uint64_t word, unsigned char byte) {
    const std::uint64_t x = word ^ (kOnes * byte);
    return ((x - kOnes) & ~x & (kOnes << 7)) != 0;
}

// Eight bytes at a time: texts are long and seldom need quotes.
bool NeedsQuotes(std::string_view text) {
    std::size_t at = 0;
    for (; at + 8 <= text.size(); at += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + at, 8);
        if (HasByte(word, ';') || HasByte(word, '"') || HasByte(word, '\r') || HasByte(word, '\n')) return true;
    }
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (c == ';' || c == '"' || c == '\r' || c == '\n') return true;
    }
    return false;
}

// A field in quotes when it holds the separator, a quote or a line end; quotes doubled.
void AppendField(std::string& out, std::string_view text) {
    if (!NeedsQuotes(text)) {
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

class CsvWriter : public StreamWriter {
public:
    using StreamWriter::StreamWriter;

    void BeginFile(std::string_view path) override {
        Start();
        m_path.clear();
        AppendField(m_path, path);
    }
    void Add(const Finding& finding, Comparison comparison) override {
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
        switch (comparison) {
            case Comparison::New:
                b.append(";neu");
                break;
            case Comparison::Known:
                b.append(";unverändert");
                break;
            case Comparison::Fixed:
                b.append(";behoben");
                break;
            case Comparison::None:
                break;
        }
        b.append("\r\n");
        m_out.Commit();
    }
    void EndFile(const FileResult& result) override {
        for (const Finding& f : result.fixed) Add(f, Comparison::Fixed);
    }
    void Finish() override {
        Start();  // a run without any file still gives a table
        StreamWriter::Finish();
    }

    void Start() override {
        if (m_headerDone) return;
        m_out.Write(kHeader);
        m_out.Write(m_setup.compared ? ";Vergleich\r\n" : "\r\n");
        m_out.Flush();  // an output that takes nothing shows now, before the check
        m_headerDone = true;
    }

private:
    std::string m_path;  // as a field of the table
    bool m_headerDone = false;
};

}  // namespace

std::unique_ptr<FindingWriter> MakeCsvWriter(OutStream& out, const WriterSetup& setup) {
    return std::make_unique<CsvWriter>(out, setup);
}

}  // namespace rk::cli
