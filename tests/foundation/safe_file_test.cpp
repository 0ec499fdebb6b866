// The safe writer: what it refuses, what it keeps, the names of its
// temporary files, and saves killed half-way.

#include "foundation/safe_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <cerrno>
#include <chrono>
#include <climits>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/unprivileged.h"

namespace fs = std::filesystem;

namespace {

// Each test works in a folder named after the process and the test, so parallel runs don't meet.
// It is emptied first in case an earlier run with the same process number left it behind.
class SafeFile : public testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("orb-safe-file-" + std::to_string(getpid()) + "-" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        // Gives the owner full access to the folder again, without which its entries could not be
        // deleted.
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(dir);
    }

    // A file that can't be opened reads as an empty string, so a comparison with non-empty text
    // also proves that the file exists.
    static std::string slurp(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static void put(const fs::path& p, const std::string& text) {
        // The stream is a temporary, closed at the end of the statement, so the text is in the
        // file when this returns.
        std::ofstream(p, std::ios::binary) << text;
    }
    // The names in the folder, sorted.
    std::vector<std::string> names() const {
        // Names starting with a dot are listed too, so a forgotten temporary file shows up in the
        // comparisons.
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir)) {
            out.push_back(e.path().filename().string());
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    static FileStatus write(const fs::path& p, const std::string& text) {
        return safe_file_write(p.c_str(), text.data(), text.size());
    }

    fs::path dir;
};

TEST_F(SafeFile, WritesNewFilesWithTheUmaskAndKeepsTheModeOfOldOnes) {
    // A new file gets 0666 without the mask bits: 0666 & ~027 = 0640. The mask belongs to the
    // whole process and is put back right after the write.
    const mode_t old_mask = umask(027);
    EXPECT_EQ(write(dir / "new.txt", "neu"), FileStatus::ok);
    umask(old_mask);
    EXPECT_EQ(slurp(dir / "new.txt"), "neu");
    EXPECT_EQ(fs::status(dir / "new.txt").permissions(), fs::perms(0640));

    put(dir / "old.txt", "alt");
    // 0604 is a mode the usual masks don't produce, so finding it again means it was carried over
    // from the old file.
    chmod((dir / "old.txt").c_str(), 0604);
    EXPECT_EQ(write(dir / "old.txt", "ersetzt"), FileStatus::ok);
    EXPECT_EQ(slurp(dir / "old.txt"), "ersetzt");
    EXPECT_EQ(fs::status(dir / "old.txt").permissions(), fs::perms(0604));
    EXPECT_EQ(names(), (std::vector<std::string>{"new.txt", "old.txt"}));
}

TEST_F(SafeFile, ALinkIsWrittenThroughAndStays) {
    put(dir / "real.txt", "alt");
    // A relative link target counts from the link's folder, not from the working directory, so the
    // writer must resolve it that way.
    fs::create_symlink("real.txt", dir / "link.txt");
    // The link leads to a file that doesn't exist yet; writing through it creates that file.
    fs::create_symlink(dir / "later.txt", dir / "dangling.txt");
    EXPECT_EQ(write(dir / "link.txt", "neu"), FileStatus::ok);
    EXPECT_TRUE(fs::is_symlink(dir / "link.txt"));
    EXPECT_EQ(slurp(dir / "real.txt"), "neu");
    EXPECT_EQ(write(dir / "dangling.txt", "da"), FileStatus::ok);
    EXPECT_EQ(slurp(dir / "later.txt"), "da");
}

// Targets that are refused stay what they were, and nothing is left beside
// them.
TEST_F(SafeFile, RefusedTargetsStayAsTheyWere) {
    // Opening a pipe for writing normally waits for a reader, so a writer that simply opened its
    // target would hang here.
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0644), 0);
    fs::create_symlink("fifo", dir / "to-fifo");
    fs::create_directory(dir / "folder");
    fs::create_symlink("loop-b", dir / "loop-a");
    fs::create_symlink("loop-a", dir / "loop-b");
    struct Case {
        const char* what;
        fs::path target;
        FileStatus expected;
    };
    const Case cases[] = {
        {"a pipe", dir / "fifo", FileStatus::not_regular},
        {"a link to a pipe", dir / "to-fifo", FileStatus::not_regular},
        {"a folder", dir / "folder", FileStatus::not_regular},
        {"a folder with a slash", dir / "folder/", FileStatus::not_regular},
        {"a link loop", dir / "loop-a", FileStatus::not_regular},
        {"a missing folder", dir / "nowhere" / "x.txt", FileStatus::missing},
        {"an empty name", "", FileStatus::missing},
    };
    const std::vector<std::string> before = names();
    for (const Case& c : cases) {
        EXPECT_EQ(write(c.target, "x"), c.expected) << c.what;
    }
    EXPECT_EQ(names(), before);
    EXPECT_TRUE(fs::is_fifo(dir / "fifo"));
    // The name list covers just the top folder, so a temporary file dropped inside this one needs
    // its own check.
    EXPECT_TRUE(fs::is_empty(dir / "folder"));
}

// Read-only refuses only users other than root, so this runs without root.
TEST_F(SafeFile, AReadOnlyFileOrFolderIsRefusedAsOpenWouldRefuseIt) {
    open_folder_to_unprivileged(dir);
    fs::create_directory(dir / "locked");
    put(dir / "read-only.txt", "alt");
    // Renaming over a file requires write permission on its folder, not on the file, so the
    // refusal has to come from looking at the file's own mode.
    chmod((dir / "read-only.txt").c_str(), 0444);
    open_folder_to_unprivileged(dir / "read-only.txt");
    chmod((dir / "locked").c_str(), 0555);
    open_folder_to_unprivileged(dir / "locked");
    const fs::path read_only = dir / "read-only.txt";
    const fs::path locked = dir / "locked" / "x.txt";
    EXPECT_EQ(run_unprivileged([&] {
                  return write(read_only, "neu") == FileStatus::denied &&
                         write(locked, "neu") == FileStatus::denied;
              }),
              0);
    EXPECT_EQ(slurp(read_only), "alt");
    EXPECT_TRUE(fs::is_empty(dir / "locked"));
    EXPECT_EQ(names(), (std::vector<std::string>{"locked", "read-only.txt"}));
}

TEST_F(SafeFile, APlantedTemporaryLinkIsNotFollowed) {
    put(dir / "victim", "unberührt");
    // Each name is one a simple scheme might pick for its temporary file. Opening it without
    // insisting on a new file would write through the link into "victim".
    for (const char* planted : {"out.fcl.tmp", "out.tmp", "out.fcl.XXXXXX"}) {
        fs::create_symlink(dir / "victim", dir / planted);
    }
    EXPECT_EQ(write(dir / "out.fcl", "FUNCTION_BLOCK"), FileStatus::ok);
    EXPECT_EQ(slurp(dir / "victim"), "unberührt");
    EXPECT_EQ(slurp(dir / "out.fcl"), "FUNCTION_BLOCK");
}

TEST_F(SafeFile, NamesUpToNameMaxCanBeWritten) {
    // The target name already has the greatest length a folder entry may have, so a temporary name
    // built from it plus extra characters must shorten it.
    const std::string ascii(NAME_MAX, 'a');
    std::string umlauts;
    // Each "ä" takes two bytes in UTF-8, so the loop stops at 127 of them, 254 bytes, and the "b"
    // fills the last one.
    while (umlauts.size() + 2 <= NAME_MAX) {
        umlauts += "ä";
    }
    umlauts += "b";  // 255 bytes: a cut of the name must not split an "ä"
    for (const std::string& name : {ascii, umlauts, ascii.substr(0, 249), std::string("x")}) {
        EXPECT_EQ(write(dir / name, name), FileStatus::ok) << name.size();
        EXPECT_EQ(slurp(dir / name), name);
    }
    EXPECT_EQ(names().size(), 4u);
}

TEST_F(SafeFile, AProducerThatGivesUpLeavesTheOldFile) {
    put(dir / "t.csv", "alt");
    EXPECT_EQ(safe_file_write((dir / "t.csv").c_str(),
                              [](SafeFileOut& out) {
                                  // More than the buffer holds, so part of it has already gone to
                                  // the temporary file when the producer gives up. That file must
                                  // be deleted and the target left untouched.
                                  out.write(std::string(200000, 'x'));
                                  return false;
                              }),
              FileStatus::failed);
    EXPECT_EQ(slurp(dir / "t.csv"), "alt");
    EXPECT_EQ(names(), std::vector<std::string>{"t.csv"});
}

TEST_F(SafeFile, AStreamedFileHoldsEveryPieceInOrder) {
    std::string expected;
    EXPECT_EQ(safe_file_write((dir / "rows.csv").c_str(),
                              [&](SafeFileOut& out) {
                                  // The rows come to 188890 bytes, so the buffer is emptied
                                  // several times along the way. The large piece that follows must
                                  // not overtake rows still waiting in it.
                                  for (int i = 0; i < 20000; ++i) {
                                      const std::string row = std::to_string(i) + ",1.5\n";
                                      expected += row;
                                      out.write(row);
                                  }
                                  // one piece larger than the buffer
                                  const std::string big(100000, 'z');
                                  expected += big;
                                  return out.write(big);
                              }),
              FileStatus::ok);
    EXPECT_EQ(slurp(dir / "rows.csv"), expected);
}

// What a killed save left of this target goes with the next save; a file
// another save is still writing (locked), and those of other targets, stay.
TEST_F(SafeFile, TheNextSaveRemovesStaleTemporaryFilesOfItsTarget) {
    std::string own;
    ASSERT_EQ(safe_file_write((dir / "p.fp").c_str(),
                              [&](SafeFileOut& out) {
                                  // Runs while the save is under way. The target doesn't exist
                                  // yet, so the single entry found is the temporary file.
                                  for (const std::string& n : names()) {
                                      own = n;
                                  }
                                  return out.write("eins", 4);
                              }),
              FileStatus::ok);
    // Also guards the subtraction below, which would wrap around for an empty name.
    ASSERT_FALSE(own.empty());
    // The last six characters vary from save to save; what comes before them is fixed for this
    // target. The suffixes "stale1", "stale2" and "busy00" are six long to match, and
    // "longer-name" is not.
    const std::string prefix = own.substr(0, own.size() - 6);
    EXPECT_EQ(prefix.rfind(".p.fp~", 0), 0u) << prefix;
    put(dir / (prefix + "stale1"), "rest");
    put(dir / (prefix + "stale2"), "rest");
    put(dir / (prefix + "busy00"), "in use");
    put(dir / (prefix + "longer-name"), "not of the pattern");
    put(dir / ".q.fp~0000000000000000.orbtmp-stale1", "another target");
    const int busy = open((dir / (prefix + "busy00")).c_str(), O_RDONLY);
    // flock belongs to the open file rather than the process, so the save sees this lock as
    // foreign although it runs in the same process. It must be held until the write has returned.
    ASSERT_EQ(flock(busy, LOCK_EX), 0);
    EXPECT_EQ(write(dir / "p.fp", "zwei"), FileStatus::ok);
    close(busy);
    EXPECT_EQ(names(), (std::vector<std::string>{prefix + "busy00", prefix + "longer-name",
                                                 ".q.fp~0000000000000000.orbtmp-stale1", "p.fp"}));
}

// Saves killed at random points: the target is always the old or the new
// file whole, and the first save that completes leaves no temporary file.
TEST_F(SafeFile, AKilledSaveLeavesTheOldOrTheNewFile) {
    const fs::path target = dir / "projekt.fp";
    // Both contents have the same length but no byte in common, so a short or mixed file equals
    // neither.
    const std::string a(300000, 'a');
    const std::string b(300000, 'b');
    put(target, a);
    std::mt19937 random(12345);
    const auto start = std::chrono::steady_clock::now();
    int killed = 0;
    int left_behind = 0;  // rounds killed while a temporary file existed
    for (int round = 0; round < 150; ++round) {
        const pid_t pid = fork();
        if (pid == 0) {
            // The child saves without end and never returns into the test; the kill below is its
            // only way out.
            for (int i = 0;; ++i) {
                write(target, i % 2 ? a : b);
            }
        }
        ASSERT_GT(pid, 0);
        // The delay ranges from nothing to 4 ms, so kills land before the first save as well as at
        // different stages of later ones.
        usleep(std::uniform_int_distribution<int>(0, 4000)(random));
        kill(pid, SIGKILL);
        int status = 0;
        // Waiting first makes sure the child is gone, so the target can't change while it is read.
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        killed += WIFSIGNALED(status);
        const std::string now = slurp(target);
        ASSERT_TRUE(now == a || now == b) << "round " << round << ": " << now.size() << " bytes";
        // The target itself is one entry, so a second means that a temporary file survived the
        // kill.
        left_behind += names().size() > 1;
        // Bounds the time on slow machines, which is why the checks below ask for a minimum and
        // not for all 150 rounds.
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(4)) {
            break;
        }
    }
    EXPECT_GT(killed, 10);
    // Without at least one leftover, the final check that a completed save cleans up would prove
    // nothing.
    EXPECT_GT(left_behind, 0);
    EXPECT_EQ(write(target, "fertig"), FileStatus::ok);
    EXPECT_EQ(names(), std::vector<std::string>{"projekt.fp"});
}

// Twenty processes save the same target at once, twenty rounds: every save
// succeeds, the target is one of them whole, and nothing else is left. Each
// save's sweep runs while the others create their temporary files.
TEST_F(SafeFile, ConcurrentSavesOfOneTargetAllSucceed) {
    constexpr int kWriters = 20;
    constexpr int kRounds = 20;
    const fs::path target = dir / "ziel.fp";
    auto contents = [](int writer) { return std::string(20000 + writer, char('A' + writer)); };
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // The writers wait on a pipe, so that they all start together.
        int start[2];
        ASSERT_EQ(pipe(start), 0);
        std::vector<pid_t> writers;
        for (int w = 0; w < kWriters; ++w) {
            const pid_t pid = fork();
            if (pid == 0) {
                close(start[1]);
                char go = 0;
                (void)!read(start[0], &go, 1);
                _exit(write(target, contents(w)) == FileStatus::ok ? 0 : 1);
            }
            ASSERT_GT(pid, 0);
            writers.push_back(pid);
        }
        close(start[0]);
        close(start[1]);  // every writer's read returns: go
        int failed = 0;
        for (const pid_t pid : writers) {
            int status = 0;
            ASSERT_EQ(waitpid(pid, &status, 0), pid);
            failed += !WIFEXITED(status) || WEXITSTATUS(status) != 0;
        }
        EXPECT_EQ(failed, 0);
        const std::string now = slurp(target);
        ASSERT_GE(now.size(), 20000u);
        EXPECT_EQ(now, contents(static_cast<int>(now.size()) - 20000));
        EXPECT_EQ(names(), std::vector<std::string>{"ziel.fp"});
    }
}

// A file or a link planted under the name of the temporary file just
// before its create is never written: the create is exclusive and another
// name is taken (the sweep may remove the planted name afterwards, as it
// removes every stale temporary file).
TEST_F(SafeFile, WhatIsPlantedUnderTheTemporaryNameIsNeverWritten) {
    static fs::path planted_dir;
    static std::vector<std::string> planted;
    planted_dir = dir;
    planted.clear();
    put(dir / "opfer", "victim");
    for (const bool as_link : {false, true}) {
        SCOPED_TRACE(as_link ? "a link" : "a file");
        planted.clear();
        safe_file_set_create_hook(as_link ? +[](const char* path) {
            if (planted.empty()) {
                planted.push_back(path);
                symlink((planted_dir / "opfer").c_str(), path);
            }
        }
                                       : +[](const char* path) {
                                             if (planted.empty()) {
                                                 planted.push_back(path);
                                                 std::ofstream(path) << "planted";
                                                 // The sweep may take the name;
                                                 // this second one stays.
                                                 ::link(path, (planted_dir / "zeuge").c_str());
                                             }
                                         });
        const FileStatus status = safe_file_write((dir / "ziel.fcl").c_str(), "new", 3);
        safe_file_set_create_hook(nullptr);
        EXPECT_EQ(status, FileStatus::ok);
        EXPECT_EQ(slurp(dir / "ziel.fcl"), "new");
        ASSERT_EQ(planted.size(), 1u);
        EXPECT_EQ(slurp(dir / "opfer"), "victim");
        if (!as_link) {
            EXPECT_EQ(slurp(dir / "zeuge"), "planted");
        }
        fs::remove(planted[0]);
    }
}

}  // namespace

// A full file system, a file size limit and a name too long each have a
// status and words of their own; the writing failed in the first two.
TEST(FileStatusText, FullDiskSizeLimitAndLongNameSaySo) {
    const struct {
        int error;
        FileStatus status;
        const char* text;
        bool write_failed;
    } cases[] = {
        {ENOSPC, FileStatus::no_space, "no space left on the file system", true},
        {EDQUOT, FileStatus::no_space, "no space left on the file system", true},
        {EFBIG, FileStatus::too_large, "file too large", true},
        {ENAMETOOLONG, FileStatus::name_too_long, "file name too long", false},
        {EIO, FileStatus::failed, "input/output error", true},
        {EACCES, FileStatus::denied, "permission denied", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(file_status_from_errno(c.error), c.status) << c.error;
        EXPECT_STREQ(file_status_text(c.status), c.text) << c.error;
        EXPECT_EQ(file_status_write_failed(c.status), c.write_failed) << c.error;
    }
}
