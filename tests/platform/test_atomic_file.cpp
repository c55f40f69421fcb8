// Files replaced as a whole or not at all, and their temporary files on the way.

#include "platform/atomic_file.h"
#include "tests/support/check_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace rk {
namespace {

namespace fs = std::filesystem;
using testing::ElementsAre;

std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void Write(const fs::path& path, std::string_view text) { std::ofstream(path, std::ios::binary) << text; }

// Names are sorted because directory_iterator gives no fixed order and ElementsAre compares in
// order; hidden temporary files are listed too, so any leftover shows up as an extra name.
std::vector<std::string> Names(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Members initialize in declaration order, so dir and target are taken from the folder after it
// exists; each test starts with one file holding "alt".
struct AtomicFileTest : testing::Test {
    test::TempFile folder{"alt"};  // abrechnung.txt holds "alt"
    fs::path dir{folder.Dir()};
    fs::path target{folder.Path()};
};

TEST_F(AtomicFileTest, the_target_changes_only_when_the_new_content_is_complete) {
    ::chmod(target.c_str(), 0640);
    // The 0640 set just above is unusual enough that the mode check at the end can only pass if
    // the replacement kept the permissions of the file it replaced.
    AtomicFile file(target);
    ASSERT_TRUE(file.Open());
    EXPECT_TRUE(file.Write("neu"));
    EXPECT_TRUE(file.Write(std::string(200000, 'x')));  // past the buffer
    // Although more than a buffer's worth has been written, the target still reads the old
    // content, because nothing reaches it before Commit.
    EXPECT_EQ(Read(target), "alt");
    EXPECT_EQ(Names(dir).size(), 2u);  // the target and the hidden temporary file beside it
    EXPECT_TRUE(file.Commit());
    EXPECT_EQ(Read(target), "neu" + std::string(200000, 'x'));
    EXPECT_THAT(Names(dir), ElementsAre("abrechnung.txt"));
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u) << "the permissions of the file it replaced";
}

// Two ways out without Commit are covered: destruction at the end of the block and an explicit
// Discard. In both, the temporary file must be removed, not just left unrenamed.
TEST_F(AtomicFileTest, a_file_that_is_not_committed_leaves_the_target_as_it_was) {
    {
        AtomicFile dropped(target);
        ASSERT_TRUE(dropped.Open());
        // The result is ignored; only the effect on the folder matters here.
        dropped.Write("halb");
    }
    AtomicFile discarded(target);
    ASSERT_TRUE(discarded.Open());
    discarded.Write("halb");
    discarded.Discard();
    EXPECT_EQ(Read(target), "alt");
    EXPECT_THAT(Names(dir), ElementsAre("abrechnung.txt"));
}

TEST_F(AtomicFileTest, a_write_that_fails_on_a_full_disk_keeps_the_old_file) {
    // A file size limit fails writes as a full disk does, without a file system to fill.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    // SIGXFSZ was ignored just above because its default action would end the test process; once
    // it is ignored, a write past the limit fails with EFBIG instead. Only the soft limit is
    // lowered, to 16 KiB, so the hard limit stays and restoring the old limit needs no privilege.
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = 16 * 1024;
    ::setrlimit(RLIMIT_FSIZE, &small);
    AtomicFile file(target);
    // Results are only stored until the limit and signal handler are restored, so no failing
    // ASSERT can return early and leave the test process with a 16 KiB file limit.
    const bool opened = file.Open();
    // 64 KiB is four times the limit, so the failure must show by Commit at the latest.
    file.Write(std::string(64 * 1024, 'x'));
    const bool committed = file.Commit();
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);

    ASSERT_TRUE(opened);
    EXPECT_FALSE(committed);
    EXPECT_EQ(file.Error(), EFBIG);
    EXPECT_EQ(WriteErrorText(file.Error()), "Datei zu groß");
    EXPECT_EQ(Read(target), "alt");
    EXPECT_THAT(Names(dir), ElementsAre("abrechnung.txt"));
}

TEST_F(AtomicFileTest, a_link_is_replaced_or_followed_as_asked) {
    const fs::path other = dir / "ziel.txt";
    struct Case {
        const char* name;
        SymlinkPolicy policy;
        bool dangling;
        bool linkStays;
        const char* otherAfter;  // null: does not exist
    };
    // Under Replace, the link itself gives way to a regular file, and its old destination keeps
    // "ziel" or stays absent. Under Follow, the link stays and its destination gets the new
    // content, being created if the link dangles.
    const Case cases[] = {
        {"replace", SymlinkPolicy::Replace, false, false, "ziel"},
        {"replace a dangling link", SymlinkPolicy::Replace, true, false, nullptr},
        {"follow", SymlinkPolicy::Follow, false, true, "neu"},
        {"follow a dangling link", SymlinkPolicy::Follow, true, true, "neu"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(other);
        // A dangling link is made by leaving ziel.txt absent.
        if (!c.dangling) Write(other, "ziel");
        const fs::path link = dir / "link.txt";
        fs::remove(link);
        fs::create_symlink("ziel.txt", link);  // relative to the link's folder
        ASSERT_TRUE(ReplaceFile(link.string(), "neu", c.policy));
        EXPECT_EQ(fs::is_symlink(link), c.linkStays);
        // Read follows the link, so in the Follow cases this reads ziel.txt.
        EXPECT_EQ(Read(link), "neu");
        if (c.otherAfter) {
            EXPECT_EQ(Read(other), c.otherAfter);
        } else {
            EXPECT_FALSE(fs::exists(other));
        }
    }
}

TEST_F(AtomicFileTest, is_refused_where_it_would_replace_a_folder_or_through_a_link_something_not_a_file) {
    fs::create_directory(dir / "ordner");
    // Opening a FIFO for writing blocks until a reader comes, so the test would hang if the FIFO
    // were ever opened rather than refused.
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    fs::create_symlink("pipe", dir / "zur-pipe");
    // A chain of two links checks that Follow resolves through every link before judging the file
    // type.
    fs::create_symlink("zur-pipe", dir / "link-kette");
    struct Case {
        const char* name;
        SymlinkPolicy policy;
        int error;
    } cases[] = {
        {"ordner", SymlinkPolicy::Replace, EISDIR},
        {"ordner", SymlinkPolicy::Follow, EISDIR},
        {"zur-pipe", SymlinkPolicy::Follow, AtomicFile::kNotRegular},
        {"link-kette", SymlinkPolicy::Follow, AtomicFile::kNotRegular},
        {"fehlt/x.txt", SymlinkPolicy::Replace, ENOENT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int error = 0;
        EXPECT_FALSE(ReplaceFile((dir / c.name).string(), "x", c.policy, &error));
        EXPECT_EQ(error, c.error);
    }
    // The pipe is still a FIFO, so nothing took its place.
    EXPECT_EQ(fs::status(dir / "pipe").type(), fs::file_type::fifo);
    EXPECT_EQ(WriteErrorText(AtomicFile::kNotRegular), "keine reguläre Datei");
    // No refused call leaves a temporary file behind, and every link stays as it was.
    EXPECT_THAT(Names(dir), ElementsAre("abrechnung.txt", "link-kette", "ordner", "pipe", "zur-pipe"));
}

TEST_F(AtomicFileTest, temporary_names_differ_and_never_follow_a_link) {
    // Two files open on the same target at once must get distinct temporary names in the target's
    // folder, so their contents cannot mix.
    AtomicFile first(target), second(target);
    ASSERT_TRUE(first.Open());
    ASSERT_TRUE(second.Open());
    EXPECT_NE(first.TempPath(), second.TempPath());
    EXPECT_EQ(fs::path(first.TempPath()).parent_path(), dir);
    struct stat st {};
    // lstat rather than stat is used, so a link at the temporary path would show as a link and
    // fail S_ISREG.
    ASSERT_EQ(::lstat(first.TempPath().c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    first.Write("1");
    second.Write("2");
    // Both commits succeed and the later one wins, so the target holds "2".
    EXPECT_TRUE(first.Commit());
    EXPECT_TRUE(second.Commit());
    EXPECT_EQ(Read(target), "2");
}

TEST_F(AtomicFileTest, a_signal_removes_the_temporary_files_and_ends_the_program) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        // Each signal is raised in a forked child, because the cleanup ends the process it runs
        // in.
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::signal(signal, SIG_DFL);
            // SIG_DFL was set just above so that any handling the test runner inherited does not
            // make the signal count as ignored at the start, as in the next test.
            InstallTempFileCleanup();
            AtomicFile file(target);
            // Exits 1 and 2 differ from 128 + signal, so the parent can tell a failed setup, or a
            // raise that returned, from the cleanup ending the child.
            if (!file.Open() || !file.Write("halb")) ::_exit(1);
            ::raise(signal);
            ::_exit(2);
        }
        int st = 0;
        ASSERT_EQ(::waitpid(pid, &st, 0), pid);
        // The cleanup ends the child with a normal exit of status 128 + signal rather than by
        // dying of the signal; for SIGTERM, which is 15, that is 143.
        ASSERT_TRUE(WIFEXITED(st));
        EXPECT_EQ(WEXITSTATUS(st), 128 + signal);
        EXPECT_THAT(Names(dir), ElementsAre("abrechnung.txt"));
        EXPECT_EQ(Read(target), "alt");
    }
}

TEST_F(AtomicFileTest, a_signal_ignored_at_the_start_stays_ignored) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::signal(SIGHUP, SIG_IGN);
        // SIGHUP was ignored before InstallTempFileCleanup, so the raise must do nothing and the
        // child reaches _exit(0); a handler installed over it would end the child with 128 +
        // SIGHUP instead.
        InstallTempFileCleanup();
        ::raise(SIGHUP);
        ::_exit(0);
    }
    int st = 0;
    ASSERT_EQ(::waitpid(pid, &st, 0), pid);
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
}

}  // namespace
}  // namespace rk
