// Reading and writing the channel registry of the settings file, which the
// workbench and `run` read before anything else: 1 000 and 10 000 entries,
// and a file just under the 1 MiB the reader takes, holding 88 302 entries.
// The time must grow with the file, not with its square.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "channels/channel_registry.h"
#include "foundation/profile_file.h"

namespace {

// A settings file of `entries` registered paths, `path` followed by the
// entry's number unless `same` holds, padded with a comment to `size` bytes
// when that is larger.
std::string settings_text(int entries, const std::string& path, bool same = false,
                          std::size_t size = 0) {
    std::string text =
        "[ORB]\nWindow=10 20 640 480 0\n\n[DLLs]\nNumDLLs=" + std::to_string(entries) + "\n";
    for (int i = 0; i < entries; ++i) {
        text += "DLL" + std::to_string(i) + "=" + path + (same ? "" : std::to_string(i)) + "\n";
    }
    if (text.size() + 3 < size) {
        text += ";" + std::string(size - text.size() - 2, '-') + "\n";
    }
    return text;
}

void BM_RegistryLoad(benchmark::State& state) {
    const int entries = static_cast<int>(state.range(0));
    const std::string text = settings_text(entries, "/opt/orbweaver/channels/lib");
    for (auto _ : state) {
        const std::vector<std::string> paths = channel_registry_load(profile_parse(text));
        if (paths.size() != static_cast<std::size_t>(entries)) {
            state.SkipWithError("entries lost");
        }
        benchmark::DoNotOptimize(paths.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_RegistryLoad)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The whole way `run` goes: the file read through the bounded reader, its
// lines parsed, the registry's entries taken out.
void BM_RegistryReadOneMebibyte(benchmark::State& state) {
    constexpr int kEntries = 88302;
    const std::string text = settings_text(kEntries, "/", true, (std::size_t{1} << 20) - 1);
    const auto path = std::filesystem::temp_directory_path() /
                      ("orb-bench-settings-" + std::to_string(getpid()) + ".ini");
    std::ofstream(path, std::ios::binary) << text;
    for (auto _ : state) {
        std::vector<std::string> paths;
        if (channel_registry_read(path.string(), &paths) != FileStatus::ok ||
            paths.size() != kEntries) {
            state.SkipWithError("the file was not read whole");
        }
        benchmark::DoNotOptimize(paths.data());
    }
    state.counters["bytes"] = static_cast<double>(text.size());
    std::filesystem::remove(path);
}
BENCHMARK(BM_RegistryReadOneMebibyte)->Unit(benchmark::kMillisecond);

void BM_RegistryStore(benchmark::State& state) {
    const int entries = static_cast<int>(state.range(0));
    const ProfileFile file = profile_parse(settings_text(entries, "/opt/orbweaver/channels/lib"));
    const std::vector<std::string> paths = channel_registry_load(file);
    for (auto _ : state) {
        ProfileFile changed = file;
        channel_registry_store(&changed, paths);
        benchmark::DoNotOptimize(profile_text(changed).size());
    }
}
BENCHMARK(BM_RegistryStore)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
