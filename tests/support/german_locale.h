#pragma once
// A German LC_NUMERIC (decimal comma) for the tests of number texts, also
// on machines that have no such locale: it is then built with localedef
// into a private folder and found through LOCPATH. Header only.

#include <stdlib.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

// A folder of this process's own, removed with it.
struct PrivateFolder {
    PrivateFolder() {
        std::string name = (std::filesystem::temp_directory_path() / "orb-locale-XXXXXX").string();
        if (mkdtemp(name.data())) {
            path = name;
        }
    }
    ~PrivateFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;
    std::filesystem::path path;
};

// Switches LC_NUMERIC to German, building the locale into `dir` where the
// system has none. False when neither works.
inline bool use_german_numbers(const std::filesystem::path& dir) {
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) {
        return true;
    }
    const std::string build =
        "localedef -i de_DE -f UTF-8 '" + (dir / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
    if (std::system(build.c_str()) != 0) {
        return false;
    }
    setenv("LOCPATH", dir.c_str(), 1);
    return std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
}
