#include "printing/print_preferences.h"

#include <QDir>
#include <QFileInfo>
#include <QString>

#include "foundation/bounded_read.h"
#include "foundation/profile_file.h"
#include "foundation/safe_file.h"

namespace {

constexpr const char* kSection = "Print";
// Far more than a settings file of ours holds.
constexpr std::size_t kReadLimit = std::size_t{1} << 20;

bool read_profile(const std::string& path, ProfileFile* file) {
    std::string text;
    const FileStatus status = read_bounded_file(path.c_str(), kReadLimit, &text);
    if (status != FileStatus::ok && status != FileStatus::missing) {
        return false;
    }
    *file = profile_parse(text);
    return true;
}

// "1" or "0"; anything else leaves the default.
void read_flag(const ProfileSection& section, const char* key, bool* flag) {
    const std::optional<std::string> value = profile_section_get(section, key);
    if (value == "1" || value == "0") {
        *flag = *value == "1";
    }
}

// One of two words; anything else leaves the default.
void read_choice(const ProfileSection& section, const char* key, const char* off, const char* on,
                 bool* flag) {
    const std::optional<std::string> value = profile_section_get(section, key);
    if (value &&
        QString::fromStdString(*value).compare(QString::fromUtf8(on), Qt::CaseInsensitive) == 0) {
        *flag = true;
    } else if (value && QString::fromStdString(*value).compare(QString::fromUtf8(off),
                                                               Qt::CaseInsensitive) == 0) {
        *flag = false;
    }
}

}  // namespace

PrintPreferences print_preferences_load(const std::string& path) {
    PrintPreferences p;
    ProfileFile file;
    if (!read_profile(path, &file)) {
        return p;
    }
    const ProfileSection section = profile_section(file, kSection);
    read_flag(section, "RuleText", &p.rule_text);
    read_flag(section, "RuleTable", &p.rule_table);
    read_flag(section, "RuleMatrix", &p.rule_matrix);
    read_choice(section, "Paper", "A4", "Letter", &p.letter);
    read_choice(section, "Orientation", "Portrait", "Landscape", &p.landscape);
    return p;
}

bool print_preferences_store(const std::string& path, const PrintPreferences& p) {
    ProfileFile file;
    if (!read_profile(path, &file)) {
        return false;
    }
    profile_set(&file, kSection, "RuleText", p.rule_text ? "1" : "0");
    profile_set(&file, kSection, "RuleTable", p.rule_table ? "1" : "0");
    profile_set(&file, kSection, "RuleMatrix", p.rule_matrix ? "1" : "0");
    profile_set(&file, kSection, "Paper", p.letter ? "Letter" : "A4");
    profile_set(&file, kSection, "Orientation", p.landscape ? "Landscape" : "Portrait");
    QDir().mkpath(QFileInfo(QString::fromStdString(path)).absolutePath());
    const std::string text = profile_text(file);
    return safe_file_write(path.c_str(), text.data(), text.size()) == FileStatus::ok;
}

PrintPreferences print_preferences_read() {
    return print_preferences_load(profile_user_settings_path());
}

bool print_preferences_write(const PrintPreferences& preferences) {
    return print_preferences_store(profile_user_settings_path(), preferences);
}
