// Writes the C controllers of the benchmarks' mamdani49 at resolutions 256
// and 4096 into the folder given: mamdani49_<resolution>.c and .h, the names
// behind the prefix mamdani49_<resolution>.

#include <cstdio>
#include <string>

#include "controllers.h"
#include "exchange/c_source.h"
#include "foundation/safe_file.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    for (const int resolution : {256, 4096}) {
        const bench::Controller c(2, resolution, false);
        const std::string name = "mamdani49_" + std::to_string(resolution);
        CSource out;
        CSourceMessage error;
        if (!c_source_generate(c.project, name, &out, &error)) {
            std::fprintf(stderr, "%s: error %d\n", name.c_str(), error.code);
            return 1;
        }
        const std::string base = std::string(argv[1]) + "/" + name;
        if (safe_file_write((base + ".c").c_str(), out.source.data(), out.source.size()) !=
                FileStatus::ok ||
            safe_file_write((base + ".h").c_str(), out.header.data(), out.header.size()) !=
                FileStatus::ok) {
            std::fprintf(stderr, "%s: cannot be written\n", base.c_str());
            return 1;
        }
    }
    return 0;
}
