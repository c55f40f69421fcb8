// rkgen as the benchmark script calls it: the size of the file it writes.

#include "tests/support/check_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <filesystem>

namespace rk {
namespace {

// Outcome of one rkgen run: the exit code, or -1 when the process did not end with a normal exit,
// and the first line rkgen wrote to standard error.
struct Result {
    int status = -1;
    std::string err;
};

// Runs rkgen through the shell with --bytes and the output path, each wrapped in single quotes,
// and sends its standard error to a temporary file that is read back after the run.
Result Rkgen(const std::string& bytes, const std::string& out) {
    test::TempFile errFile("");
    const std::string cmd =
        std::string("'") + RKGEN_PATH + "' --bytes '" + bytes + "' '" + out + "' 2>'" + errFile.Path() + "'";
    const int st = std::system(cmd.c_str());
    // std::system returns a wait status rather than the exit code, so WIFEXITED and WEXITSTATUS
    // pull the code out of it.
    Result r{WIFEXITED(st) ? WEXITSTATUS(st) : -1, {}};
    std::ifstream e(errFile.Path());
    // Only the first line of standard error is kept; it stays empty when rkgen wrote nothing
    // there.
    std::getline(e, r.err);
    return r;
}

TEST(rkgen, bytes_take_a_k_m_or_g_suffix) {
    const struct {
        const char* arg;
        std::uintmax_t size;
    } cases[] = {{"5000", 5000}, {"4K", 4096}, {"4k", 4096}, {"1M", 1 << 20}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arg);
        test::TempFile out("", "gen.txt");
        ASSERT_EQ(Rkgen(c.arg, out.Path()).status, 0);
        // The file ends with the summary record after the last voucher that fits.
        const std::uintmax_t size = std::filesystem::file_size(out.Path());
        // The size only has to land within 1000 bytes of the request. For example, "4K" means
        // 4096, so any size from 3096 to 5096 passes, and "1M" means 1 << 20 = 1048576.
        EXPECT_GE(size, c.size - 1000);
        EXPECT_LE(size, c.size + 1000);
    }
}

TEST(rkgen, refuses_a_size_it_cannot_read) {
    for (const char* arg : {"1X", "1.5G", "G", "", "-1", "99999999999G", "12KB"}) {
        SCOPED_TRACE(arg);
        test::TempFile out("", "gen.txt");
        const Result r = Rkgen(arg, out.Path());
        // Every argument rkgen cannot read, the empty one included, must end the run with exit
        // code 64 and an error line that repeats the argument exactly.
        EXPECT_EQ(r.status, 64);
        EXPECT_EQ(r.err, std::string("rkgen: --bytes ") + arg + ": keine Größe (Bytes, oder mit K, M, G)");
    }
}

}  // namespace
}  // namespace rk
