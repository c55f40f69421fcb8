// The lines behind a finding: read by the line's byte offset, with the other lines of its slip,
// a long slip collapsed.

#include "app/record_reader.h"
#include "tests/support/check_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace rk {
namespace {

// A doctor record, slips of 3 and of `second` lines, and the summary record.
records::File Slips(int second) {
    records::File f;
    f.Add(records::Doctor{}).Add(records::Insured{}).Add(records::Block{}).Add(records::Block{});
    records::Insured next;
    next.schein = "00002";
    f.Add(next);
    for (int i = 1; i < second; ++i) f.Add(records::Block{});
    return f.AddSummary();
}

// The lines read, written short: "6" a line, "*6" the line asked for, "…4" four lines left out,
// "…" lines left out, how many not known.
std::string Shape(const SlipLines& slip) {
    std::string out;
    for (std::size_t i = 0; i < slip.lines.size(); ++i) {
        const ShownLine& l = slip.lines[i];
        if (!out.empty()) out += ' ';
        if (l.gap)
            out += "…" + (l.skipped ? std::to_string(l.skipped) : std::string());
        else
            out += (i == slip.focus ? "*" : "") + std::to_string(l.number);
    }
    return out;
}

// "from … to" as Shape writes them, `focus` among them.
std::string Numbers(int from, int to, int focus) {
    std::string out;
    for (int n = from; n <= to; ++n)
        out += (n > from ? " " : "") + std::string(n == focus ? "*" : "") + std::to_string(n);
    return out;
}

std::uint64_t OffsetOf(const records::File& f, std::size_t number, std::string_view lineEnd) {
    std::uint64_t at = 0;
    for (std::size_t i = 0; i + 1 < number; ++i) at += f.Lines()[i].size() + lineEnd.size();
    return at;
}

TEST(record_reader, reads_the_line_with_the_other_lines_of_its_slip) {
    struct Case {
        const char* name;
        int second;  // lines of the second slip
        std::string_view lineEnd;
        std::size_t number;
        std::string shape;
    };
    const Case cases[] = {
        {"a block line: its slip from the record 01", 3, "\r\n", 6, "5 *6 7"},
        {"the same with line feeds alone", 3, "\n", 6, "5 *6 7"},
        {"the record 01 itself", 3, "\r\n", 5, "*5 6 7"},
        {"the first slip ends before the next record 01", 3, "\r\n", 3, "2 *3 4"},
        {"the doctor record shows alone", 3, "\r\n", 1, "*1"},
        {"the summary record shows alone", 3, "\r\n", 8, "*8"},
        {"a slip of 50 lines shows whole", 50, "\r\n", 30, Numbers(5, 54, 30)},
        {"a slip of 60 lines is collapsed around the line", 60, "\r\n", 40, "5 …24 " + Numbers(30, 50, 40) + " …13 64"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const records::File f = Slips(c.second);
        const test::TempFile file(f.Text(c.lineEnd));
        const SlipLines slip = ReadSlipAround(file.Path(), OffsetOf(f, c.number, c.lineEnd), c.number);
        EXPECT_EQ(slip.error, "");
        EXPECT_EQ(Shape(slip), c.shape);
        ASSERT_LT(slip.focus, slip.lines.size());
        EXPECT_EQ(slip.lines[slip.focus].bytes, f.Lines()[c.number - 1]);  // without its line end
        EXPECT_EQ(slip.lines[slip.focus].offset, OffsetOf(f, c.number, c.lineEnd));
    }
}

TEST(record_reader, says_when_the_line_is_no_longer_there) {
    const records::File f = Slips(3);
    const test::TempFile file(f.Text());
    EXPECT_EQ(ReadSlipAround(file.Path(), 1'000'000, 99).error, "Die Zeile 99 steht nicht mehr in der Datei.");
}

TEST(record_reader, says_why_the_file_cannot_be_read_again) {
    // A FIFO or a folder is not opened for reading: the pane would wait for a writer.
    const test::TempFile file(Slips(3).Text());
    const std::string fifo = file.Dir() + "/leitung";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        std::string path;
        std::string reason;
    } cases[] = {
        {file.Dir() + "/fehlt.txt", "Datei nicht gefunden"},
        {fifo, "keine reguläre Datei"},
        {file.Dir(), "keine reguläre Datei"},
    };
    for (const auto& c : cases) {
        const SlipLines slip = ReadSlipAround(c.path, 0, 1);
        EXPECT_EQ(slip.error, "Die Datei " + c.path + " kann nicht gelesen werden: " + c.reason);
        EXPECT_TRUE(slip.lines.empty()) << c.path;
    }
}

TEST(record_reader, finds_the_record_type_behind_the_envelope) {
    const std::string record = records::Head(records::Key{}.Text(), 1, "01");
    const std::pair<std::string, std::string_view> cases[] = {
        {record, "01"},
        {"UNB+IBMA:" + std::string(34, 'x') + record, "01"},
        {"UNA:+.? '" + std::string(43, 'x') + record, "01"},
        {"UNZ+1+1'", ""},
        {"kurz", ""},
    };
    for (const auto& [line, type] : cases) EXPECT_EQ(RecordType(line), type) << line;
}

}  // namespace
}  // namespace rk
