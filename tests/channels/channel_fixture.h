#pragma once
// The test channel libraries (tests/channels/plugins) and a look at their
// probe: what they were called with, and whether a library is loaded.

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "channels/channel_registry.h"
#include "foundation/objlist.h"

// The probe of tests/channels/plugins/test_channel.c.
struct ChanProbe {
    int opens;
    int closes;
    int reads;
    int writes;
    std::int16_t last_channel;
    double next_read;
    std::int16_t read_ok;
    std::int16_t write_ok;
    double last_write;
};

// The path of a test library ("chan_full", "chan_no_write", ...), resolved
// as the registry keeps it (a missing one as it is spelt).
inline std::string test_channel(const char* name) {
    const std::string path = std::string(ORB_TEST_CHANNELS) + "/" + name + ".so";
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

// A folder of its own below the system's temporary folder (made 0700),
// removed with what it holds at the end of the scope.
class TempFolder {
  public:
    TempFolder() {
        std::string templ = (std::filesystem::temp_directory_path() / "orb-chan-XXXXXX").string();
        char* made = mkdtemp(templ.data());
        path_ = made ? std::string(made) : std::string();
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

// Whether the library is loaded in this process now.
inline bool library_loaded(const std::string& path) {
    void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!lib) {
        return false;
    }
    dlclose(lib);
    return true;
}

// Holds a test library loaded for the life of the scope, so that its probe
// keeps counting while the code under test loads and unloads it.
class HeldChannel {
  public:
    explicit HeldChannel(const std::string& path)
        : lib_(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
        using ProbeProc = ChanProbe* (*)();
        if (lib_) {
            probe = reinterpret_cast<ProbeProc>(dlsym(lib_, "chan_probe"))();
            *probe = ChanProbe{0, 0, 0, 0, -1, 0.0, 1, 1, 0.0};
        }
    }
    ~HeldChannel() {
        if (lib_) {
            dlclose(lib_);
        }
    }
    HeldChannel(const HeldChannel&) = delete;
    HeldChannel& operator=(const HeldChannel&) = delete;

    ChanProbe* probe = nullptr;

  private:
    void* lib_;
};

// A registry list for the life of the scope.
class Registry {
  public:
    explicit Registry(const std::vector<std::string>& paths)
        : list_(channel_registry_create(paths)) {}
    ~Registry() { objlist_destroy_all(list_); }
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;
    const ObjList* get() const { return list_; }

  private:
    ObjList* list_;
};
