// Reading, writing and saving project files of about 1 000 and 10 000 rules: one
// rule set of n x n AND rules over two inputs of n attributes each into an
// output of 7 attributes (n = 32 and 100). The larger should cost about 10
// times the smaller; the link rebuild of the reader must not grow with the
// square of a rule set's nodes.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "model/project.h"
#include "platform/message_box.h"
#include "platform/platform.h"
#include "projectfile/project_file.h"
#include "projectfile/sample_projects.h"

namespace {

class SilentPlatform : public Platform {
  public:
    int message_box(Window, const std::string&, const std::string&, std::uint32_t style) override {
        return message_box_default_answer(style);
    }
};

// The file of an n x n matrix, made once per size.
const std::vector<std::uint8_t>& matrix_file(int n) {
    static SilentPlatform platform;
    static std::map<int, std::vector<std::uint8_t>> files;
    auto it = files.find(n);
    if (it == files.end()) {
        platform_install(&platform);
        Project* p = sample::matrix_project(n);
        std::vector<std::uint8_t> bytes;
        project_write_bytes(p, &bytes);
        project_free(p);
        it = files.emplace(n, std::move(bytes)).first;
    }
    return it->second;
}

void BM_Read(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::vector<std::uint8_t>& bytes = matrix_file(n);
    Project* p = project_create();
    for (auto _ : state) {
        if (!project_read_bytes(p, bytes.data(), bytes.size())) {
            state.SkipWithError("read failed");
            break;
        }
        state.PauseTiming();
        KillProject(p);
        state.ResumeTiming();
    }
    project_free(p);
    state.counters["rules"] = n * n;
    state.counters["bytes"] = static_cast<double>(bytes.size());
}

void BM_Write(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::vector<std::uint8_t>& bytes = matrix_file(n);
    Project* p = project_create();
    project_read_bytes(p, bytes.data(), bytes.size());
    std::vector<std::uint8_t> out;
    for (auto _ : state) {
        project_write_bytes(p, &out);
        benchmark::DoNotOptimize(out.data());
    }
    if (out != bytes) {
        state.SkipWithError("write differs from the file read");
    }
    project_free(p);
    state.counters["rules"] = n * n;
}

// A whole save to the disk: the bytes, the temporary file, fsync, the sweep
// of the folder for what killed saves left, the rename. The second argument
// is how many other files share the folder (the sweep reads its listing).
void BM_Save(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::vector<std::uint8_t>& bytes = matrix_file(n);
    Project* p = project_create();
    project_read_bytes(p, bytes.data(), bytes.size());
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("orb-bench-save-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    for (int i = 0; i < state.range(1); ++i) {
        std::ofstream(dir / ("other" + std::to_string(i) + ".fp"));
    }
    const std::string target = (dir / "projekt.fp").string();
    for (auto _ : state) {
        if (!project_write(p, target.c_str())) {
            state.SkipWithError("save failed");
            break;
        }
    }
    project_free(p);
    std::filesystem::remove_all(dir);
    state.counters["bytes"] = static_cast<double>(bytes.size());
}

BENCHMARK(BM_Read)->Arg(32)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Write)->Arg(32)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save)->Args({32, 0})->Args({100, 0})->Args({32, 1000})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
