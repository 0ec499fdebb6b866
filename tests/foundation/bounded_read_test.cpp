// The bounded reader: regular files only, within the limit, never blocking.

#include "foundation/bounded_read.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/unprivileged.h"

namespace fs = std::filesystem;

TEST(BoundedRead, ReadsRegularFilesWithinTheLimitOnly) {
    // The process id keeps simultaneous runs apart; leftovers of an earlier run with the same id
    // are removed before use.
    const fs::path dir =
        fs::temp_directory_path() / ("orb-bounded-read-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Exactly 13 bytes with the newline. The limits 13 and 12 below rest on that: a file as long
    // as the limit is read, one byte more is too large.
    std::ofstream(dir / "text") << "WENN a IST b\n";
    std::ofstream(dir / "empty");
    fs::create_symlink("text", dir / "link");
    fs::create_directory(dir / "folder");
    // Opening a fifo for reading normally waits for a writer, so a reader that did so would hang
    // here.
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0644), 0);  // nobody writes to it
    const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string sock_path = (dir / "socket").string();
    // copy adds no terminator; the zeroed struct and the byte held back supply it.
    sock_path.copy(address.sun_path, sizeof address.sun_path - 1);
    // bind is what creates the socket file.
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    struct Case {
        fs::path path;
        std::size_t limit;
        FileStatus expected;
        const char* text;
    };
    const Case cases[] = {
        {dir / "text", 100, FileStatus::ok, "WENN a IST b\n"},
        {dir / "text", 13, FileStatus::ok, "WENN a IST b\n"},
        {dir / "text", 12, FileStatus::too_large, ""},
        {dir / "empty", 0, FileStatus::ok, ""},
        {dir / "link", 100, FileStatus::ok, "WENN a IST b\n"},
        {dir / "folder", 100, FileStatus::not_regular, ""},
        {dir / "fifo", 100, FileStatus::not_regular, ""},
        {dir / "socket", 100, FileStatus::not_regular, ""},
        {"/dev/zero", 100, FileStatus::not_regular, ""},
        {dir / "missing", 100, FileStatus::missing, ""},
        {dir / "text" / "below-a-file", 100, FileStatus::missing, ""},
        {"", 100, FileStatus::missing, ""},
        // Regular, but its size says 0: the limit still holds.
        {"/proc/self/maps", 10, FileStatus::too_large, ""},
    };
    for (const Case& c : cases) {
        // Old content must be replaced in every case, by nothing when the read fails.
        std::string text = "old";
        EXPECT_EQ(read_bounded_file(c.path.c_str(), c.limit, &text), c.expected) << c.path;
        EXPECT_EQ(text, c.text) << c.path;
    }
    close(sock);

    // Write permission only. Root could still read the file, so the check runs unprivileged.
    chmod((dir / "text").c_str(), 0200);
    const fs::path text = dir / "text";
    EXPECT_EQ(run_unprivileged([&] {
                  std::string out;
                  return read_bounded_file(text.c_str(), 100, &out) == FileStatus::denied;
              }),
              0);
    fs::remove_all(dir);
}

// A pipe that takes the file's place between the look and the open is
// refused at once, not waited on (the read runs in a child that an alarm
// ends should it block).
TEST(BoundedRead, APipeSwappedInBeforeTheOpenIsRefusedWithoutWaiting) {
    const fs::path dir =
        fs::temp_directory_path() / ("orb-bounded-swap-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path file = dir / "regeln.txt";
    std::ofstream(file) << "WENN a IST b\n";
    const int result = run_in_child([&] {
        alarm(10);
        bounded_read_set_open_hook([](const char* path) {
            unlink(path);
            mkfifo(path, 0644);  // nobody writes to it
        });
        std::string text = "old";
        const FileStatus status = read_bounded_file(file.c_str(), 1024, &text);
        return status == FileStatus::not_regular && text.empty();
    });
    EXPECT_EQ(result, 0) << "the read blocked, crashed or took the pipe";
    fs::remove_all(dir);
}
