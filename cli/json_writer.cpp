// One JSON object per file: the keys rkcheck has always written (result, messages, the totals,
// the doctor), then the version of the layout, the file, every finding as a value and the
// counts per code. With several files one document holds them all, {"files":[...]}, and a
// summary; after a comparison each finding says whether it is new or known, and the findings of
// the baseline that are gone follow as "fixed".
//
// The result comes first but is known only at the end, and the findings appear twice (as
// message lines and as values): both lists go to temporary files while the run goes on and are
// copied into the document when the file is done, so that memory does not grow with them.

#include "check/check_run.h"
#include "cli/finding_writer.h"
#include "cli/json_text.h"
#include "cli/out_stream.h"

namespace rk::cli {
namespace {

// Appends `f` as a finding object; `text` is its message line, already a JSON string.
void AppendFinding(std::string& b, const Finding& f, std::string_view text, Comparison comparison) {
    b += "{\"code\":\"";
    b += f.code();
    b += f.severity() == Severity::Error ? "\",\"severity\":\"error\",\"line\":"
                                         : "\",\"severity\":\"warning\",\"line\":";
    AppendNumber(b, f.line);
    b += ",\"record\":";
    AppendNumber(b, f.record);
    b += ",\"voucher\":";
    AppendJsonString(b, f.voucher);
    if (f.field) {
        b += ",\"field\":{\"name\":";
        AppendJsonString(b, f.field->name);
        b += ",\"column\":";
        AppendNumber(b, f.column);
        b += ",\"length\":";
        AppendNumber(b, f.length);
        b += "},\"value\":";
    } else {
        b += ",\"field\":null,\"value\":";
    }
    AppendJsonString(b, f.value);
    b += ",\"text\":";
    b += text;
    if (comparison == Comparison::New) b += ",\"baseline\":\"new\"";
    if (comparison == Comparison::Known) b += ",\"baseline\":\"known\"";
    b += '}';
}

// Appends {"F32":1,...}.
void AppendCounts(std::string& b, const CodeCounts& counts) {
    b += '{';
    const char* comma = "";
    counts.ForEach([&](std::string_view code, std::uint64_t n) {
        b += comma;
        b += '"';
        b += code;
        b += "\":";
        AppendNumber(b, n);
        comma = ",";
    });
    b += '}';
}

class JsonWriter : public FindingWriter {
public:
    JsonWriter(OutStream& out, const WriterSetup& setup) : m_out(out), m_setup(setup) {}

    void BeginFile(std::string_view path) override {
        Start();
        m_path = path;
        m_count = 0;
        for (SpillFile* spill : {&m_messages, &m_findings})
            if (spill->Open()) spill->Reset();
    }

    void Add(const Finding& f, Comparison comparison) override {
        const char* const comma = m_count++ == 0 ? "" : ",";
        // The text, escaped once, goes into both lists.
        std::string& m = m_messages.Buffer();
        m += comma;
        const std::size_t textAt = m.size();
        AppendJsonString(m, f.text);
        const std::string_view text = std::string_view(m).substr(textAt);
        std::string& b = m_findings.Buffer();
        b += comma;
        AppendFinding(b, f, text, comparison);
        m_findings.Commit();
        m_messages.Commit();
    }

    void EndFile(const FileResult& r) override {
        const CheckRun& run = r.run;
        m_tally.Add(r);
        std::string& b = m_out.Buffer();
        if (m_setup.several) b += m_tally.files == 1 ? "\n" : ",\n";
        b += "{\"result\":\"";
        b += ResultWord(r.outcome.result);
        b += "\",\"messages\":[";
        m_messages.CopyTo(m_out);
        b += "],\"records\":";
        Object(b, {{"01", run.m_nAnzahl01}, {"02", run.m_nAnzahl02}, {"03", run.m_nAnzahl03}, {"06", run.m_nAnzahl06}});
        b += ",\"declared\":";
        Object(b, {{"01", run.m_nSoll01}, {"02", run.m_nSoll02}, {"03", run.m_nSoll03}, {"06", run.m_nSoll06}});
        b += ",\"cases\":";
        Object(b, {{"Mitglieder", run.m_nFaelleMitglieder},
                   {"Bauern", run.m_nFaelleBauern},
                   {"GkkAndere", run.m_nFaelleGkkAndere},
                   {"Fremdkassen", run.m_nFaelleFremdkassen},
                   {"Grenzgaenger", run.m_nFaelleGrenzgaenger},
                   {"Ewr", run.m_nFaelleEwr},
                   {"Fuersorge", run.m_nFaelleFuersorge},
                   {"Kriegsbeschaedigte", run.m_nFaelleKriegsbeschaedigte},
                   {"Eisenbahn", run.m_nFaelleEisenbahn}});
        b += ",\"positions\":[";
        const char* comma = "";
        run.m_listPositions.ForEach([&](const PositionEntry& e) {
            b += comma;
            b += '[';
            AppendNumber(b, e.m_nPosition);
            b += ',';
            AppendNumber(b, e.m_nAnzahl);
            b += ']';
            comma = ",";
            m_out.Commit();
        });
        b += "],\"doctor\":{\"name\":";
        AppendJsonString(b, run.m_strDiskArztname);
        b += ",\"place\":";
        AppendJsonString(b, run.m_strDiskOrt);
        b += '}';
        if (!r.outcome.Checked()) {
            b += ",\"error\":";
            AppendJsonString(b, r.outcome.message);
        }
        b += ",\"formatVersion\":";
        AppendNumber(b, kJsonFormatVersion);
        b += ",\"file\":";
        AppendJsonString(b, m_path);
        b += ",\"findings\":[";
        m_findings.CopyTo(m_out);
        b += "],\"counts\":";
        AppendCounts(b, r.counts);
        if (m_setup.compared) {
            b += ",\"fixed\":[";
            std::string text;
            comma = "";
            for (const Finding& f : r.fixed) {
                b += comma;
                comma = ",";
                text.clear();
                AppendJsonString(text, f.text);
                AppendFinding(b, f, text, Comparison::None);
                m_out.Commit();
            }
            b += ']';
        }
        b += m_setup.several ? "}" : "}\n";
        m_out.Commit();
    }

    void Stop(bool) override { m_stopped = true; }  // a file reaches the output only whole

    void Finish() override {
        if (m_setup.several) {
            Start();
            std::string& b = m_out.Buffer();
            b += m_tally.files == 0 ? "],\"summary\":{\"files\":" : "\n],\"summary\":{\"files\":";
            AppendNumber(b, m_tally.files);
            b += ",\"ok\":";
            AppendNumber(b, m_tally.ok);
            b += ",\"warnings\":";
            AppendNumber(b, m_tally.warnings);
            b += ",\"errors\":";
            AppendNumber(b, m_tally.errors);
            b += ",\"notRead\":";
            AppendNumber(b, m_tally.notRead);
            b += ",\"counts\":";
            AppendCounts(b, m_tally.counts);
            if (m_setup.compared) {
                b += ",\"baseline\":{\"new\":";
                AppendNumber(b, m_tally.compared.news);
                b += ",\"known\":";
                AppendNumber(b, m_tally.compared.known);
                b += ",\"fixed\":";
                AppendNumber(b, m_tally.compared.fixed);
                b += '}';
            }
            if (m_stopped) b += ",\"interrupted\":true";
            b += "}}\n";
        }
        m_out.Flush();
    }
    bool Failed() const override { return m_out.Failed() || m_messages.Failed() || m_findings.Failed(); }
    std::string Failure() const override {
        if (m_messages.Failed()) return m_messages.Failure();
        if (m_findings.Failed()) return m_findings.Failure();
        return m_out.Failure();
    }

    // The head of a document of several files; once.
    void Start() override {
        if (!m_setup.several || m_started) return;
        m_started = true;
        m_out.Write("{\"files\":[");
        m_out.Flush();
    }

private:
    struct Member {
        std::string_view key;
        int value;
    };
    static void Object(std::string& b, std::initializer_list<Member> members) {
        char open = '{';
        for (const Member& m : members) {
            b += open;
            open = ',';
            AppendKey(b, m.key);
            AppendNumber(b, m.value);
        }
        b += '}';
    }

    OutStream& m_out;
    WriterSetup m_setup;
    Tally m_tally;
    bool m_started = false;
    bool m_stopped = false;
    SpillFile m_messages;  // the message lines, as JSON strings with commas between them
    SpillFile m_findings;  // the finding objects, likewise
    std::string m_path;
    std::uint64_t m_count = 0;
};

}  // namespace

std::unique_ptr<FindingWriter> MakeJsonWriter(OutStream& out, const WriterSetup& setup) {
    return std::make_unique<JsonWriter>(out, setup);
}

}  // namespace rk::cli
