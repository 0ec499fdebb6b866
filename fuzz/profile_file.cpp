// Arbitrary bytes as a settings file. Nothing may crash; a section read in
// one pass answers as single look-ups; the text written back reads as the
// same lines; setting a key reads back the value set and
// changes no other key; removing a section leaves no key in it and the
// other sections as they were.

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/profile_file.h"

namespace {

void check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "profile_file: %s\n", what);
        std::abort();
    }
}

std::string trim(const std::string& s) {
    const std::size_t begin = s.find_first_not_of(" \t");
    return begin == std::string::npos ? "" : s.substr(begin, s.find_last_not_of(" \t") - begin + 1);
}

std::string lower(std::string s) {
    for (char& c : s) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return s;
}

// The (section, key) pairs the lines seem to name, at most `most`: enough
// to see a change, few enough to stay fast.
std::vector<std::pair<std::string, std::string>> names(const ProfileFile& file, std::size_t most) {
    std::vector<std::pair<std::string, std::string>> out;
    std::string section;
    for (const std::string& line : file.lines) {
        const std::string t = trim(line);
        if (!t.empty() && t[0] == '[') {
            section = trim(t.substr(
                1, t.find(']') == std::string::npos ? std::string::npos : t.find(']') - 1));
        } else if (line.find('=') != std::string::npos && out.size() < most) {
            out.emplace_back(section, trim(line.substr(0, line.find('='))));
        }
    }
    return out;
}

std::vector<std::optional<std::string>> values(
    const ProfileFile& file, const std::vector<std::pair<std::string, std::string>>& keys) {
    std::vector<std::optional<std::string>> out;
    for (const auto& [section, key] : keys) {
        out.push_back(profile_get(file, section, key));
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const ProfileFile file = profile_parse(text);
    const auto keys = names(file, 64);
    const auto before = values(file, keys);

    // A section read in one pass answers as the single look-ups do.
    for (std::size_t i = 0; i < keys.size(); ++i) {
        check(
            profile_section_get(profile_section(file, keys[i].first), keys[i].second) == before[i],
            "a section read in one pass answers otherwise");
    }

    // Written back and read again: the same lines, the same values.
    const ProfileFile again = profile_parse(profile_text(file));
    check(again.lines == file.lines, "the written text reads as other lines");

    // Set: the value comes back, up to a line break; nothing else changes.
    const std::string value = text.substr(size - std::min<std::size_t>(size, 24));
    ProfileFile changed = file;
    profile_set(&changed, "Fuzz", "Wert", value);
    check(profile_get(changed, "FUZZ", "wert") == value.substr(0, value.find('\n')),
          "a value set reads back otherwise");
    const auto after_set = values(changed, keys);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (lower(keys[i].first) != "fuzz" || lower(keys[i].second) != "wert") {
            check(after_set[i] == before[i], "setting a key changed another");
        }
    }
    check(profile_parse(profile_text(changed)).lines == changed.lines,
          "the changed text reads as other lines");

    // Remove: nothing is left of the section, the rest stays.
    profile_remove_section(&changed, "Fuzz");
    check(!profile_get(changed, "fuzz", "Wert"), "a removed section still answers");
    const auto after_remove = values(changed, keys);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (lower(keys[i].first) == "fuzz") {
            check(!after_remove[i], "a removed section still holds a key");
        } else {
            check(after_remove[i] == before[i], "removing a section changed another");
        }
    }
    return 0;
}
