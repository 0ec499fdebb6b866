#pragma once
// Runs orbweaver-cli as a child process and captures what it prints, for the
// command-line tests. Header only; POSIX.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

struct CliResult {
    int status = -1;  // the exit status; -1 when the program did not exit normally
    std::string out;  // standard output
    std::string err;  // standard error
};

// Runs the program at `program` with `args` (without argv[0]), feeding
// `input` on its standard input. Waits for it to end.
inline CliResult cli_run_program(const std::string& program, const std::vector<std::string>& args,
                                 const std::string& input = "") {
    CliResult result;
    // A child that ends before reading its input must not end the test.
    signal(SIGPIPE, SIG_IGN);
    int in_pipe[2], out_pipe[2], err_pipe[2];
    if (pipe(in_pipe) != 0 || pipe(out_pipe) != 0 || pipe(err_pipe) != 0) {
        return result;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(in_pipe[0], 0);
        dup2(out_pipe[1], 1);
        dup2(err_pipe[1], 2);
        for (int fd :
             {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]}) {
            close(fd);
        }
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& a : args) {
            argv.push_back(const_cast<char*>(a.c_str()));
        }
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    close(in_pipe[0]);
    close(out_pipe[1]);
    close(err_pipe[1]);
    if (pid < 0) {
        close(in_pipe[1]);
        close(out_pipe[0]);
        close(err_pipe[0]);
        return result;
    }
    // Feed the input and drain both outputs together, so that a child that
    // writes much to one of them never blocks.
    std::size_t written = 0;
    int in_fd = in_pipe[1];
    if (input.empty()) {
        close(in_fd);
        in_fd = -1;
    } else {
        fcntl(in_fd, F_SETFL, O_NONBLOCK);
    }
    int fds[2] = {out_pipe[0], err_pipe[0]};
    std::string* sinks[2] = {&result.out, &result.err};
    while (fds[0] >= 0 || fds[1] >= 0 || in_fd >= 0) {
        pollfd p[3];
        int n = 0;
        int which[3];
        for (int i = 0; i < 2; ++i) {
            if (fds[i] >= 0) {
                p[n] = {fds[i], POLLIN, 0};
                which[n++] = i;
            }
        }
        if (in_fd >= 0) {
            p[n] = {in_fd, POLLOUT, 0};
            which[n++] = 2;
        }
        if (poll(p, n, -1) < 0) {
            break;
        }
        for (int k = 0; k < n; ++k) {
            if (p[k].revents == 0) {
                continue;
            }
            if (which[k] == 2) {
                const ssize_t w = write(in_fd, input.data() + written, input.size() - written);
                if (w > 0) {
                    written += static_cast<std::size_t>(w);
                }
                if (w <= 0 || written == input.size()) {
                    close(in_fd);
                    in_fd = -1;
                }
                continue;
            }
            char buf[4096];
            const ssize_t r = read(p[k].fd, buf, sizeof buf);
            if (r > 0) {
                sinks[which[k]]->append(buf, static_cast<std::size_t>(r));
            } else {
                close(p[k].fd);
                fds[which[k]] = -1;
            }
        }
    }
    int wstatus = 0;
    if (waitpid(pid, &wstatus, 0) == pid && WIFEXITED(wstatus)) {
        result.status = WEXITSTATUS(wstatus);
    }
    return result;
}

// Runs orbweaver-cli (the build's own binary) with `args`.
inline CliResult cli_run(const std::vector<std::string>& args, const std::string& input = "") {
    return cli_run_program(ORB_CLI_PATH, args, input);
}

// This process's folder below the system's temporary folder; it goes when
// the process ends normally.
inline const std::filesystem::path& cli_temp_root() {
    struct Root {
        std::filesystem::path path =
            std::filesystem::temp_directory_path() / ("orb-cli-" + std::to_string(getpid()));
        ~Root() {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    };
    static const Root root;
    return root.path;
}

// A fresh empty folder for one test's files, in cli_temp_root(); `name`
// should be unique per test.
inline std::filesystem::path cli_temp_dir(const std::string& name) {
    std::filesystem::path dir = cli_temp_root() / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// A file's bytes; "" when it cannot be read.
inline std::string cli_file_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void cli_put_file(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A file of the examples folder.
inline std::string cli_example(const char* name) {
    return std::string(ORB_SOURCE_DIR) + "/examples/" + name;
}
