#include "foundation/profile_file.h"

#include <cctype>
#include <cstdlib>

namespace {

constexpr const char* kBlanks = " \t";
constexpr const char* kBom = "\xEF\xBB\xBF";

std::string trim(const std::string& s) {
    const std::size_t begin = s.find_first_not_of(kBlanks);
    if (begin == std::string::npos) {
        return "";
    }
    return s.substr(begin, s.find_last_not_of(kBlanks) - begin + 1);
}

std::string lower(std::string s) {
    for (char& c : s) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return s;
}

bool same_name(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) {
        return false;
    }
    // Compares byte by byte; the cast matters because tolower is undefined for negative char
    // values other than EOF.
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

// The section a line opens, or nullopt for any other line.
std::optional<std::string> section_of(const std::string& line) {
    const std::string t = trim(line);
    if (t.empty() || t[0] != '[') {
        return std::nullopt;
    }
    const std::size_t close = t.find(']');
    // For "[ Main ] x" the bracket is at 7, so six characters from index 1 give " Main ", trimmed
    // to "Main". Without a closing bracket the rest of the line is the name.
    return trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
}

// The key of a "key=value" line; nullopt for other lines.
std::optional<std::string> key_of(const std::string& line) {
    const std::size_t eq = line.find('=');
    // The section test keeps a header such as "[a=b]" from being taken for a key.
    if (eq == std::string::npos || section_of(line)) {
        return std::nullopt;
    }
    return trim(line.substr(0, eq));
}

std::string value_of(const std::string& line) {
    std::string v = trim(line.substr(line.find('=') + 1));
    // The size test keeps a lone quote from counting as both ends. Trimming comes first, so blanks
    // inside the quotes survive.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
        v = v.substr(1, v.size() - 2);
    }
    return v;
}

// Calls `each(index)` for the lines inside every section named `section`.
template <typename Each>
void for_lines_of(const ProfileFile& file, const std::string& section, Each each) {
    // Lines before the first header belong to no section and are never passed on.
    bool inside = false;
    for (std::size_t i = 0; i < file.lines.size(); ++i) {
        if (const auto name = section_of(file.lines[i])) {
            inside = same_name(*name, section);
            continue;
        }
        // A false result from the callback ends the whole walk, not just this section.
        if (inside && !each(i)) {
            return;
        }
    }
}

// The line of the first `key` in the sections named `section`.
std::optional<std::size_t> key_line(const ProfileFile& file, const std::string& section,
                                    const std::string& key) {
    std::optional<std::size_t> at;
    for_lines_of(file, section, [&](std::size_t i) {
        const auto k = key_of(file.lines[i]);
        if (k && same_name(*k, key)) {
            at = i;
            return false;
        }
        return true;
    });
    return at;
}

// The line profile_set writes for the key and value.
std::string key_line_text(const std::string& key, const std::string& value) {
    std::string v = value.substr(0, value.find('\n'));
    // A CR at the end would go with the line end when the file is read.
    if (v != value_of("=" + v) || (!v.empty() && v.back() == '\r')) {
        v = '"' + v + '"';
    }
    return key + "=" + v;
}

}  // namespace

ProfileFile profile_parse(const std::string& text) {
    ProfileFile file;
    std::size_t start = 0;
    if (text.compare(0, 3, kBom) == 0) {
        file.bom = true;
        start = 3;
    }
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        file.lines.push_back(std::move(line));
        start = end + 1;
    }
    return file;
}

std::string profile_text(const ProfileFile& file) {
    std::string text = file.bom ? kBom : "";
    for (const std::string& line : file.lines) {
        text += line;
        // A CR that ends a line is part of it, as read from "\r\r\n".
        text += !line.empty() && line.back() == '\r' ? "\r\n" : "\n";
    }
    return text;
}

std::optional<std::string> profile_get(const ProfileFile& file, const std::string& section,
                                       const std::string& key) {
    const auto at = key_line(file, section, key);
    // A key with nothing after "=" yields an empty string, not nullopt.
    return at ? std::optional<std::string>(value_of(file.lines[*at])) : std::nullopt;
}

ProfileSection profile_section(const ProfileFile& file, const std::string& section) {
    ProfileSection found;
    for_lines_of(file, section, [&](std::size_t i) {
        if (const auto k = key_of(file.lines[i])) {
            found.values.try_emplace(lower(*k), value_of(file.lines[i]));
        }
        return true;
    });
    return found;
}

std::optional<std::string> profile_section_get(const ProfileSection& section,
                                               const std::string& key) {
    const auto at = section.values.find(lower(key));
    return at == section.values.end() ? std::nullopt : std::optional<std::string>(at->second);
}

void profile_set(ProfileFile* file, const std::string& section, const std::string& key,
                 const std::string& value) {
    const std::string line = key_line_text(key, value);
    if (const auto at = key_line(*file, section, key)) {
        file->lines[*at] = line;
        return;
    }
    // At the end of the first section of that name, before the blank lines
    // that part it from the next one.
    std::optional<std::size_t> last;
    for (std::size_t i = 0; i < file->lines.size(); ++i) {
        const auto name = section_of(file->lines[i]);
        if (last && name) {
            break;
        }
        if (name && same_name(*name, section)) {
            last = i;
        } else if (last && !trim(file->lines[i]).empty()) {
            last = i;
        }
    }
    if (last) {
        file->lines.insert(file->lines.begin() + static_cast<std::ptrdiff_t>(*last + 1), line);
    } else {
        file->lines.push_back("[" + section + "]");
        file->lines.push_back(line);
    }
}

void profile_remove_section(ProfileFile* file, const std::string& section) {
    std::vector<std::string> kept;
    bool inside = false;
    for (const std::string& line : file->lines) {
        if (const auto name = section_of(line)) {
            // Set before the test below, so a matching header is dropped along with its lines.
            inside = same_name(*name, section);
        }
        if (!inside) {
            kept.push_back(line);
        }
    }
    file->lines = std::move(kept);
}

void profile_replace_section(ProfileFile* file, const std::string& section,
                             const std::vector<std::pair<std::string, std::string>>& entries) {
    profile_remove_section(file, section);
    file->lines.reserve(file->lines.size() + entries.size() + 1);
    file->lines.push_back("[" + section + "]");
    for (const auto& [key, value] : entries) {
        file->lines.push_back(key_line_text(key, value));
    }
}

// Only composes the path; no folder is created or checked here.
std::string profile_user_settings_path() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string base;
    if (config && *config) {
        base = config;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home && *home ? home : ".") + "/.config";
    }
    return base + "/orbweaver/orbweaver.ini";
}
