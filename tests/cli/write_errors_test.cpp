// What the command-line tool says when an output cannot be written: a file
// size limit (ulimit -f) is an error with nothing left behind, not a kill,
// and a name too long for the file system is called so.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli/cli_run.h"
#include "support/unprivileged.h"

namespace {

namespace fs = std::filesystem;

// The outputs of three commands, each larger than 1 KiB.
struct Output {
    const char* what;
    std::vector<std::string> args;  // "OUT" stands for the output file
    const char* name;
};

std::vector<std::string> with_out(const Output& o, const fs::path& out) {
    std::vector<std::string> args;
    for (const std::string& a : o.args) {
        args.push_back(a == "OUT" ? out.string() : a);
    }
    return args;
}

const std::vector<Output>& outputs() {
    static const std::vector<Output> list = {
        {"FCL", {"export-fcl", cli_example("01-pendulum.fp"), "OUT"}, "regler.fcl"},
        {"C", {"export-c", cli_example("01-pendulum.fp"), "OUT"}, "regler.c"},
        {"CSV",
         {"run", cli_example("01-pendulum.fp"), "--steps", "200", "--csv", "OUT"},
         "lauf.csv"},
    };
    return list;
}

TEST(WriteErrors, AFileSizeLimitIsReportedAndLeavesNothingBehind) {
    const fs::path dir = cli_temp_dir("write-limit");
    for (const Output& o : outputs()) {
        SCOPED_TRACE(o.what);
        const fs::path out = dir / o.name;
        const int result = run_in_child([&] {
            const rlimit limit{1024, 1024};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) {
                return false;
            }
            const CliResult r = cli_run(with_out(o, out));
            return r.status == 1 &&
                   r.err.find(out.string() + ": cannot be written: file too large\n") !=
                       std::string::npos;
        });
        EXPECT_EQ(result, 0) << "killed, or reported otherwise";
        EXPECT_TRUE(fs::is_empty(dir)) << "a file is left behind";
    }
}

TEST(WriteErrors, ANameTooLongIsCalledSo) {
    const fs::path dir = cli_temp_dir("write-name");
    for (const Output& o : outputs()) {
        SCOPED_TRACE(o.what);
        const fs::path out = dir / (std::string(256, 'n') + ".out");
        const CliResult r = cli_run(with_out(o, out));
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(": cannot be written: file name too long\n"), std::string::npos)
            << r.err;
        EXPECT_TRUE(fs::is_empty(dir));
    }
}

}  // namespace
