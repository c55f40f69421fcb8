// The nine positional arguments and their counting rules.

#include "app/command_line.h"
#include "app/pruef_app.h"

#include <gtest/gtest.h>

namespace rk {
namespace {

// Each placeholder is distinct ("a1" to "an"), so a test can tell which position ended up in which
// field; n = 0 gives an empty list.
std::vector<std::string> Args(std::size_t n) {
    std::vector<std::string> a;
    for (std::size_t i = 1; i <= n; ++i) a.push_back("a" + std::to_string(i));
    return a;
}

TEST(command_line, the_number_of_arguments_decides_between_dialog_and_usage) {
    struct Case {
        std::size_t count;
        bool accepted;
    };
    // Only 0, 1, 2 and 9 arguments are accepted; 3 to 8 and anything above 9 are not. Any count
    // above zero sets kommandozeile, so 1 or 2 arguments are accepted and still count as a start
    // from the command line.
    const Case cases[] = {{0, true},  {1, true},  {2, true},  {3, false}, {4, false},  {5, false},
                          {6, false}, {7, false}, {8, false}, {9, true},  {10, false}, {12, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        const Arguments a = SplitArguments(Args(c.count));
        EXPECT_EQ(a.CountAccepted(), c.accepted);
        EXPECT_EQ(a.kommandozeile, c.count > 0);
    }
}

TEST(command_line, an_argument_is_taken_when_another_follows_and_the_last_is_auto) {
    struct Case {
        std::vector<std::string> args;
        std::size_t filled;  // values taken from the front
        int nAuto;
    };
    // Read the table this way: for {"123456", "1"} the first argument is taken as value 1 and the
    // last is read as nAuto 1. With ten arguments only eight values are filled, the ninth argument
    // is dropped and the tenth, "3", becomes nAuto.
    const Case cases[] = {
        {{}, 0, 0},
        {{"123456"}, 0, 0},  // one argument: nothing taken
        {{"123456", "1"}, 1, 1},
        {{"a1", "a2", "a3", "a4", "a5", "a6", "a7", "1"}, 7, 1},  // eight: the eighth is Auto only
        {{"a1", "a2", "a3", "a4", "a5", "a6", "a7", "a8", "0"}, 8, 0},
        {{"a1", "a2", "a3", "a4", "a5", "a6", "a7", "a8", "a9", "3"}, 8, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.size());
        const Arguments a = SplitArguments(c.args);
        // Every slot from `filled` onwards must stay empty, so a value shifted into the wrong slot
        // also fails here.
        for (std::size_t i = 0; i < kValueArguments; ++i)
            EXPECT_EQ(a.values[i], i < c.filled ? c.args[i] : "") << "value " << i + 1;
        EXPECT_EQ(a.nAuto, c.nAuto);
    }
}

TEST(command_line, auto_is_read_like_atoi) {
    // Leading blanks are skipped, digits are read up to the first other character ("2x" gives 2),
    // a sign is kept, and text without digits gives 0.
    const std::pair<std::string, int> cases[] = {{"1", 1},  {"0", 0},  {"", 0},   {"ja", 0},
                                                 {" 7", 7}, {"2x", 2}, {"-1", -1}};
    for (const auto& [text, value] : cases) {
        // Eight placeholders put the tested text ninth, the place where it is read as Auto.
        std::vector<std::string> args = Args(8);
        args.push_back(text);
        EXPECT_EQ(SplitArguments(args).nAuto, value) << text;
    }
}

TEST(command_line, nine_arguments_fill_the_inputs_in_their_order) {
    CPruefApp app;
    EXPECT_TRUE(app.SplitArguments({"123456", "201103", "AM", "V1", "Graßendorf", "/tmp/Abrechnung Q3/datei 1.txt",
                                    "Dr. Müller", "/tmp/fehler.txt", "1"}));
    EXPECT_EQ(app.m_strHvNr, "123456");
    EXPECT_EQ(app.m_strQuartal, "201103");
    EXPECT_EQ(app.m_strFach, "AM");
    EXPECT_EQ(app.m_strVNr, "V1");
    EXPECT_EQ(app.m_strOrt, "Graßendorf");
    EXPECT_EQ(app.m_strDatei, "/tmp/Abrechnung Q3/datei 1.txt");  // blanks inside one argument stay
    EXPECT_EQ(app.m_strArztname, "Dr. Müller");
    EXPECT_EQ(app.m_strFehlerdatei, "/tmp/fehler.txt");
    EXPECT_EQ(app.m_nAuto, 1);
    // Nine arguments map in order to HvNr, Quartal, Fach, VNr, Ort, Datei, Arztname, Fehlerdatei
    // and Auto.
    EXPECT_TRUE(app.m_bKommandozeile);

    // An empty argument is an argument of its own.
    EXPECT_FALSE(app.SplitArguments({"123456", "", "201103", "AM", "V1", "Ort", "/d", "Name", "/f", "1"}));
}

}  // namespace
}  // namespace rk
