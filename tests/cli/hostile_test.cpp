// Every command against inputs and targets a hostile user would give it:
// each ends in bounded time and memory with status 1 or 2 and a message that
// names the file, and no target that is refused changes. A FIFO stands in for
// a device, so nothing real is ever written.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_run.h"
#include "support/unprivileged.h"

namespace {

namespace fs = std::filesystem;

constexpr long kMemoryLimitKiB = 1L << 20;  // far above what any command needs

// Runs the tool killed after 20 s, as `user` nobody when asked and the test
// runs as root (a read-only file refuses only others).
CliResult run(const std::vector<std::string>& args, bool unprivileged = false) {
    std::vector<std::string> wrapped;
    if (unprivileged && geteuid() == 0) {
        wrapped = {"/usr/bin/setpriv", "--reuid=" + std::to_string(kUnprivilegedUid),
                   "--regid=" + std::to_string(kUnprivilegedGid), "--clear-groups"};
    }
    for (const char* a : {"/usr/bin/timeout", "-s", "KILL", "20", ORB_CLI_PATH}) {
        wrapped.push_back(a);
    }
    wrapped.insert(wrapped.end(), args.begin(), args.end());
    const std::string program = wrapped.front();
    wrapped.erase(wrapped.begin());
    return cli_run_program(program, wrapped);
}

long largest_child_kib() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_maxrss;
}

class Hostile : public testing::Test {
  protected:
    void SetUp() override {
        dir = cli_temp_dir("hostile");
        std::mt19937 random(7);
        std::string noise(3000, '\0');
        for (char& c : noise) {
            c = static_cast<char>(random());
        }
        cli_put_file(dir / "empty", "");
        cli_put_file(dir / "noise", noise);
        cli_put_file(dir / std::string(255, 'n'), noise);
        mkfifo((dir / "fifo").c_str(), 0644);
        mkfifo((dir / "silent").c_str(), 0644);
        // Held open for writing by the test, and never written to.
        silent_writer = open((dir / "silent").c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(silent_writer, 0);
        fs::create_directory(dir / "folder");
        inputs = {
            {"an empty file", (dir / "empty").string()},
            {"/dev/zero", "/dev/zero"},
            {"random bytes", (dir / "noise").string()},
            {"a FIFO without a writer", (dir / "fifo").string()},
            {"a FIFO with a silent writer", (dir / "silent").string()},
            {"a folder", (dir / "folder").string()},
            {"a missing file", (dir / "missing").string()},
            {"a 255-byte name", (dir / std::string(255, 'n')).string()},
        };
        cli_put_file(dir / "rules.txt", "WENN (level IST low) DANN (valve IST open_fast)\n");
        cli_put_file(dir / "table.csv", "level,rate\n0,0\n");
    }

    void TearDown() override {
        if (silent_writer >= 0) {
            close(silent_writer);
        }
    }

    struct Input {
        const char* what;
        std::string path;
    };
    fs::path dir;
    int silent_writer = -1;
    std::vector<Input> inputs;
    const std::string project = cli_example("02-tank.fp");
    const std::string fcl = cli_example("02-tank.fcl");
};

// Each command line with one file slot ("@") where the hostile input goes.
TEST_F(Hostile, InputsEndWithAMessageNamingTheFile) {
    const std::string out = (dir / "out").string();
    const std::vector<std::vector<std::string>> commands = {
        {"info", "@"},
        {"info", "--json", "@"},
        {"convert", "@", out},
        {"eval", "@", "--in", "level=0"},
        {"eval", project, "--csv", "@"},
        {"rules", "@"},
        {"set-rules", "@", "valve_rules", (dir / "rules.txt").string(), out},
        {"set-rules", project, "valve_rules", "@", out},
        {"import-fcl", "@", out},
        {"export-fcl", "@", out},
        {"export-c", "@", out},
        {"run", "@", "--steps", "1"},
    };
    for (const auto& command : commands) {
        for (const Input& input : inputs) {
            std::vector<std::string> args = command;
            for (std::string& a : args) {
                a = a == "@" ? input.path : a;
            }
            SCOPED_TRACE(command[0] + " " + command[1] + " with " + input.what);
            const CliResult r = run(args);
            // A rule text may be empty: it clears the rules.
            if (command[0] == "set-rules" && command[3] == "@" &&
                std::string(input.what) == "an empty file") {
                EXPECT_EQ(r.status, 0) << r.err;
                fs::remove(out);
                continue;
            }
            EXPECT_TRUE(r.status == 1 || r.status == 2) << r.status << "\n" << r.err;
            EXPECT_NE(r.err.find(input.path), std::string::npos) << r.err;
            EXPECT_FALSE(fs::exists(out));
        }
    }
    EXPECT_LT(largest_child_kib(), kMemoryLimitKiB);
}

// Targets the writing commands must leave as they are, and the stand-ins of
// the tricks on the temporary file: all refused or written around.
TEST_F(Hostile, TargetsThatMustNotChangeStayAsTheyWere) {
    open_folder_to_unprivileged(dir);
    cli_put_file(dir / "read-only", "alt");
    chmod((dir / "read-only").c_str(), 0444);
    fs::create_symlink(dir / "fifo", dir / "device");  // a link to a "device"
    cli_put_file(dir / "victim", "unberührt");
    for (const char* planted : {"planted.tmp", "planted.fcl.tmp", "planted.fp.tmp"}) {
        fs::create_symlink(dir / "victim", dir / planted);
    }
    const std::vector<std::vector<std::string>> writers = {
        {"convert", project, "@"},
        {"set-rules", project, "valve_rules", (dir / "rules.txt").string(), "@"},
        {"import-fcl", fcl, "@"},
        {"export-fcl", project, "@"},
    };
    struct Target {
        const char* what;
        std::string path;
        bool refused;
    };
    const Target targets[] = {
        {"a FIFO", (dir / "fifo").string(), true},
        {"a link to a device", (dir / "device").string(), true},
        {"a read-only file", (dir / "read-only").string(), true},
        {"a folder", (dir / "folder").string(), true},
        {"a planted temporary link", (dir / "planted").string(), false},
        {"a planted temporary link", (dir / "planted.fcl").string(), false},
        {"a 255-byte name", (dir / std::string(255, 'o')).string(), false},
    };
    for (const auto& command : writers) {
        for (const Target& target : targets) {
            std::vector<std::string> args = command;
            args.back() = target.path;
            SCOPED_TRACE(command[0] + " to " + target.what);
            const CliResult r = run(args, true);
            if (target.refused) {
                EXPECT_EQ(r.status, 1) << r.err;
                EXPECT_NE(r.err.find(target.path), std::string::npos) << r.err;
            } else {
                EXPECT_EQ(r.status, 0) << r.err;
                EXPECT_FALSE(cli_file_text(target.path).empty());
                fs::remove(target.path);
            }
        }
    }
    struct stat st {};
    ASSERT_EQ(stat((dir / "fifo").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_TRUE(fs::is_symlink(dir / "device"));
    EXPECT_EQ(cli_file_text(dir / "read-only"), "alt");
    EXPECT_EQ(cli_file_text(dir / "victim"), "unberührt");
    EXPECT_TRUE(fs::is_empty(dir / "folder"));
    // Nothing was left behind: only what the test made.
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir)) {
        if (e.path().filename().string()[0] == '.') {
            left.push_back(e.path().filename().string());
        }
    }
    EXPECT_TRUE(left.empty()) << left.front();
}

}  // namespace
