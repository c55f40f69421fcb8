// The application object: the error file, the parameter file at start-up, the usage message and
// the way the program ends without a display.

#include "app/command_line.h"
#include "tests/app/app_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

namespace rk {
namespace {

using test::BoxRecorder;
using test::ReadFile;
using test::WorkDir;
using testing::ElementsAre;

// Errors outrank warnings: with both set the word is "F", warnings alone give "W", and neither
// gives "OK".
TEST(status_file, holds_one_word_for_the_last_run) {
    struct Case {
        bool fehler;
        bool warnungen;
        const char* word;
    };
    const Case cases[] = {{false, false, "OK"}, {false, true, "W"}, {true, false, "F"}, {true, true, "F"}};
    WorkDir dir;
    for (const Case& c : cases) {
        CPruefApp app;
        app.m_strFehlerdatei = dir.File("fehler.txt");
        // Stale text proves that the word replaces the file's content instead of being appended.
        test::WriteFile(app.m_strFehlerdatei, "stale content from an earlier run");
        app.m_bStatusFehler = c.fehler;
        app.m_bStatusWarnungen = c.warnungen;
        EXPECT_TRUE(app.WriteStatusFile());
        EXPECT_EQ(ReadFile(app.m_strFehlerdatei), c.word);
        // A successful write lets ExitInstance return 0.
        EXPECT_EQ(app.ExitInstance(), 0);
    }
}

TEST(status_file, without_a_name_nothing_is_written) {
    WorkDir dir;
    CPruefApp app;
    // An empty m_strFehlerdatei counts as success and creates nothing, so the folder stays empty.
    EXPECT_TRUE(app.WriteStatusFile());
    EXPECT_EQ(app.ExitInstance(), 0);
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

TEST(status_file, that_cannot_be_written_is_reported_and_ends_with_a_failure_status) {
    WorkDir dir;
    CPruefApp app;
    app.m_strFehlerdatei = dir.File("no such folder/fehler.txt");
    // Capture starts before both calls, so the message counts whether WriteStatusFile or
    // ExitInstance prints it.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(app.WriteStatusFile());
    // The object remembers the failed write, and ExitInstance turns it into kExitFehlerdatei.
    EXPECT_EQ(app.ExitInstance(), CPruefApp::kExitFehlerdatei);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_THAT(err, testing::HasSubstr("Fehlerdatei " + app.m_strFehlerdatei + " kann nicht geschrieben werden"));
}

TEST(load_parameters, takes_the_inputs_of_the_last_check) {
    WorkDir dir;
    BoxRecorder boxes;
    // The file is written through the same writer the dialog uses, so the loader must read what
    // that writer produces, blanks and umlauts included.
    ASSERT_TRUE(
        WriteParameterFile(kParFile, {"/a b/c.txt", "123456", "201103", "V1", "Dr. Müller", "Graßendorf", "AM"}));
    CPruefApp app;
    app.LoadParameters();
    // A successful load shows no message box.
    EXPECT_TRUE(boxes.texts.empty());
    EXPECT_EQ(app.m_strDatei, "/a b/c.txt");
    EXPECT_EQ(app.m_strHvNr, "123456");
    EXPECT_EQ(app.m_strQuartal, "201103");
    EXPECT_EQ(app.m_strVNr, "V1");
    EXPECT_EQ(app.m_strArztname, "Dr. Müller");
    EXPECT_EQ(app.m_strOrt, "Graßendorf");
    EXPECT_EQ(app.m_strFach, "AM");

    // Started with arguments, the file is not read.
    CPruefApp withArgs;
    // When started with arguments, the loader must skip the file even though one exists, so the
    // inputs stay empty.
    withArgs.m_bKommandozeile = true;
    withArgs.LoadParameters();
    EXPECT_EQ(withArgs.m_strDatei, "");
}

TEST(load_parameters, a_missing_file_is_said_and_the_inputs_stay_empty) {
    const struct {
        const char* name;
        // A plain function pointer is enough, since the setups capture nothing.
        void (*make)();
    } cases[] = {
        {"missing", [] {}},
        {"a pipe without a writer (it would wait for one)", [] { ::mkfifo(kParFile, 0600); }},
        {"a folder", [] { std::filesystem::create_directory(kParFile); }},
    };
    // Each case gets a fresh WorkDir, so the entry one case makes does not meet the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WorkDir dir;
        c.make();
        BoxRecorder boxes;
        CPruefApp app;
        app.LoadParameters();
        // All three read as a missing file, with one identical message, and the loader must not
        // block on the pipe that has no writer.
        EXPECT_THAT(boxes.texts, ElementsAre("Parameterdatei rk2.par kann nicht geöffnet werden!"));
        EXPECT_EQ(app.m_strDatei, "");
    }
}

TEST(init_instance, a_wrong_number_of_arguments_shows_the_usage_and_reports_no_check) {
    WorkDir dir;
    const std::string fehlerdatei = dir.File("fehler.txt");
    struct Case {
        std::vector<std::string> args;
        const char* errorFile;  // null: none written
    };
    // Nine arguments are the accepted count, as AutomaticArgs shows; three, eight and ten are all
    // wrong. The error file named by the eighth argument gets "F" only when more than eight
    // arguments are given; with exactly eight it is left alone.
    const Case cases[] = {
        {{"123456", "201103", "AM"}, nullptr},
        {{"123456", "201103", "AM", "V1", "Ort", "/d", "Name", fehlerdatei}, nullptr},  // eight: no error file named
        {{"123456", "201103", "AM", "V1", "Ort", "/d", "Name", fehlerdatei, "1", "x"}, "F"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.size());
        // The error file is removed so that each case proves its own write or its absence.
        std::filesystem::remove(fehlerdatei);
        BoxRecorder boxes;
        CPruefApp app;
        // A wrong count still ends with 0 and shows only the usage text, and no parameter file is
        // made.
        EXPECT_EQ(app.Run(c.args), 0);
        EXPECT_THAT(boxes.texts, ElementsAre(std::string(kUsage)));
        if (c.errorFile)
            EXPECT_EQ(ReadFile(fehlerdatei), c.errorFile);
        else
            EXPECT_FALSE(std::filesystem::exists(fehlerdatei));
        EXPECT_FALSE(std::filesystem::exists(kParFile));
    }
}

TEST(init_instance, without_a_display_only_the_automatic_mode_runs) {
    WorkDir dir;
    test::WriteFile(dir.File("abrechnung.txt"), records::CleanFile().Text());
    const std::string fehlerdatei = dir.File("fehler.txt");
    // Builds the nine arguments in their order: HV number, quarter, specialty, V-number, place,
    // billing file, name, error file and the automatic flag.
    auto args = [&](const char* quartal, const char* automatic) {
        return std::vector<std::string>{std::string(records::kHvNr), quartal, "AM",        "V1",     "Ort",
                                        dir.File("abrechnung.txt"),  "Name",  fehlerdatei, automatic};
    };
    {
        SCOPED_TRACE("automatic mode off");
        BoxRecorder boxes;
        CPruefApp app;
        app.m_bOhneAnzeige = true;
        testing::internal::CaptureStderr();
        // Without a display only the automatic mode can run. Flag "0" ends at once with
        // kExitOhneAnzeige, a message on stderr and "F" in the error file.
        EXPECT_EQ(app.Run(args("201103", "0")), CPruefApp::kExitOhneAnzeige);
        EXPECT_THAT(testing::internal::GetCapturedStderr(), testing::HasSubstr("rk braucht eine grafische Anzeige"));
        EXPECT_EQ(ReadFile(fehlerdatei), "F");
    }
    {
        SCOPED_TRACE("automatic mode, inputs that fail validation: ends instead of waiting");
        BoxRecorder boxes;
        CPruefApp app;
        app.m_bOhneAnzeige = true;
        // With the automatic flag and a four-digit quarter, the validation message is shown and
        // the run ends with 0 and "F" instead of leaving a window that waits for input.
        EXPECT_EQ(app.Run(args("2011", "1")), 0);
        EXPECT_THAT(boxes.texts, ElementsAre("Bitte zuerst Quartal in der Form JJJJQQ angeben!"));
        EXPECT_EQ(ReadFile(fehlerdatei), "F");
    }
    {
        SCOPED_TRACE("automatic mode, a clean file");
        BoxRecorder boxes;
        CPruefApp app;
        app.m_bOhneAnzeige = true;
        test::RecordingEnvironment printer;
        app.SetPrintEnvironment(&printer);
        // A clean file in automatic mode prints both lists, asks nothing and writes "OK". Because
        // it was started with arguments, it makes no parameter file.
        EXPECT_EQ(app.Run(args("201103", "1")), 0);
        // Printed once, without questions.
        EXPECT_THAT(printer.DocumentNames(), ElementsAre("Disk.Abr.-Kontrollliste", "Disk.Abr.-Pos.Aufstellung"));
        EXPECT_THAT(boxes.texts, testing::IsEmpty());
        EXPECT_EQ(ReadFile(fehlerdatei), "OK");
        EXPECT_FALSE(std::filesystem::exists(kParFile));
    }
}

// The nine arguments of an automatic run over the HV number and quarter of the records helpers;
// only the billing file and the error file vary.
std::vector<std::string> AutomaticArgs(const std::string& datei, const std::string& fehlerdatei) {
    return {std::string(records::kHvNr),
            std::string(records::kQuartal),
            "AM",
            "V1",
            "Ort",
            datei,
            "Name",
            fehlerdatei,
            "1"};
}

TEST(status_file, says_f_while_the_check_runs) {
    WorkDir dir;
    test::WriteFile(dir.File("abrechnung.txt"), records::CleanFile().Text());
    const std::string fehlerdatei = dir.File("fehler.txt");
    test::WriteFile(fehlerdatei, "OK");  // from yesterday's run
    BoxRecorder boxes;
    CPruefApp app;
    app.m_bOhneAnzeige = true;
    // The reports print after the check: what the error file says then, a killed run leaves.
    struct Printer : test::RecordingEnvironment {
        std::string fehlerdatei, duringRun;
        // Printing starts only after the check, so the first printer opened is the moment to see
        // what the error file holds mid-run. The empty check keeps that first reading when later
        // documents open the printer again.
        std::unique_ptr<PrintDevice> OpenDefaultPrinter() override {
            if (duringRun.empty()) duringRun = ReadFile(fehlerdatei);
            return RecordingEnvironment::OpenDefaultPrinter();
        }
    } printer;
    printer.fehlerdatei = fehlerdatei;
    app.SetPrintEnvironment(&printer);
    EXPECT_EQ(app.Run(AutomaticArgs(dir.File("abrechnung.txt"), fehlerdatei)), 0);
    const std::string& duringRun = printer.duringRun;
    // During the run the file must say "F", so a run killed before its end leaves a failure
    // behind; afterwards the file holds the real result.
    EXPECT_EQ(duringRun, "F");
    EXPECT_EQ(ReadFile(fehlerdatei), "OK");
    // The two entries are the billing file and the error file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 2);  // no temporary file left
}

TEST(status_file, that_is_the_billing_file_is_refused) {
    WorkDir dir;
    const std::string billing = records::CleanFile().Text();
    struct Case {
        const char* name;
        std::function<std::string(const std::string& datei)> fehlerdatei;
    };
    // The same name, a symbolic link and a hard link all reach the billing file, so the refusal
    // must compare the file itself, not only the path text.
    const Case cases[] = {
        {"the same name", [](const std::string& datei) { return datei; }},
        {"a link to it",
         [&](const std::string& datei) {
             std::filesystem::create_symlink(datei, dir.File("link.txt"));
             return dir.File("link.txt");
         }},
        {"another name of it",
         [&](const std::string& datei) {
             std::filesystem::create_hard_link(datei, dir.File("hart.txt"));
             return dir.File("hart.txt");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own billing file, named after the case.
        const std::string datei = dir.File(std::string("abrechnung ") + c.name + ".txt");
        test::WriteFile(datei, billing);
        const std::string fehlerdatei = c.fehlerdatei(datei);
        BoxRecorder boxes;
        CPruefApp app;
        app.m_bOhneAnzeige = true;
        test::RecordingEnvironment printer;
        app.SetPrintEnvironment(&printer);
        // The refusal comes before anything is printed and leaves the billing file byte for byte
        // as it was, while Run ends with kExitFehlerdatei.
        EXPECT_EQ(app.Run(AutomaticArgs(datei, fehlerdatei)), CPruefApp::kExitFehlerdatei);
        EXPECT_THAT(boxes.texts, ElementsAre("Fehlerdatei " + fehlerdatei +
                                             " ist die Abrechnungsdatei und wird nicht überschrieben!"));
        EXPECT_THAT(printer.journal.documents, testing::IsEmpty());
        EXPECT_EQ(ReadFile(datei), billing);
    }
}

TEST(status_file, a_link_gets_the_word_in_its_file_and_a_pipe_only_the_last_word) {
    WorkDir dir;
    test::WriteFile(dir.File("abrechnung.txt"), records::CleanFile().Text());
    test::WriteFile(dir.File("ziel.txt"), "alt");
    std::filesystem::create_symlink("ziel.txt", dir.File("link.txt"));
    ::mkfifo(dir.File("pipe").c_str(), 0600);
    // Opening the read end first, without blocking, lets the program open the pipe for writing;
    // with no reader, opening a pipe for writing blocks or fails.
    const int reader = ::open(dir.File("pipe").c_str(), O_RDONLY | O_NONBLOCK);  // the caller that waits
    ASSERT_GE(reader, 0);
    for (const char* name : {"link.txt", "pipe"}) {
        SCOPED_TRACE(name);
        BoxRecorder boxes;
        CPruefApp app;
        app.m_bOhneAnzeige = true;
        test::RecordingEnvironment printer;
        app.SetPrintEnvironment(&printer);
        EXPECT_EQ(app.Run(AutomaticArgs(dir.File("abrechnung.txt"), dir.File(name))), 0);
    }
    // The word goes into the link's target, and the link itself stays a link.
    EXPECT_TRUE(std::filesystem::is_symlink(dir.File("link.txt")));
    EXPECT_EQ(ReadFile(dir.File("ziel.txt")), "OK");
    // The pipe stays a pipe instead of being replaced by a regular file.
    EXPECT_EQ(std::filesystem::status(dir.File("pipe")).type(), std::filesystem::file_type::fifo);
    // Zeroed so that the two bytes read form a terminated string for EXPECT_STREQ.
    char word[8] = {};
    // Exactly two bytes arrive, so the "F" a regular file holds during the run never went into the
    // pipe; only the final word did.
    EXPECT_EQ(::read(reader, word, sizeof word), 2);
    EXPECT_STREQ(word, "OK");
    ::close(reader);
}

}  // namespace
}  // namespace rk
