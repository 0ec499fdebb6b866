#pragma once
// The lines of a private profile (INI) file, read and changed the way the
// profile functions of the system's first platform do it, so that values
// written by hand come back verbatim: no escapes, ";" and "\" are ordinary
// characters, and every line the program does not change stays as it was.
//
// - "[name]" starts a section; section and key names are compared without
//   regard to case and to the blanks around them;
// - "key=value": the value is the text after the first "=", without the
//   blanks around it and without one pair of quotes ('...' or "...") that
//   encloses it;
// - the first matching key of the first matching section counts;
// - a line ends at "\n" or "\r\n"; a CR anywhere else is part of the line;
// - a UTF-8 byte order mark at the start of the file belongs to no line and
//   is written back.
//
// Reading is linear in the size of the file: a section's keys are looked up
// through profile_section, which reads them all in one pass.

#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

struct ProfileFile {
    std::vector<std::string> lines;  // without their line ends
    bool bom = false;                // the text began with a UTF-8 byte order mark
};

// Splits a file's text into lines ("\n" or "\r\n").
ProfileFile profile_parse(const std::string& text);
// The text to write: the byte order mark when the file had one, then every
// line followed by "\n" ("\r\n" after a line that ends in a CR, so that it
// reads back whole).
std::string profile_text(const ProfileFile& file);

// The value of `key` in `section`; nullopt when there is none.
std::optional<std::string> profile_get(const ProfileFile& file, const std::string& section,
                                       const std::string& key);

// The values of the keys of every section named `section`, read in one
// pass, for callers that look up many keys. Looked up with
// profile_section_get, they are what profile_get gives.
struct ProfileSection {
    std::unordered_map<std::string, std::string> values;  // by the key in lower case
};
ProfileSection profile_section(const ProfileFile& file, const std::string& section);
std::optional<std::string> profile_section_get(const ProfileSection& section,
                                               const std::string& key);

// Sets `key` in `section` to `value`: the key's line is replaced, or a line
// is added at the end of the section, or the section is added at the end of
// the file. A value that the reading would change (blanks or quotes at its
// ends, a CR at its end) is written in double quotes; a line break ("\n")
// ends the value.
void profile_set(ProfileFile* file, const std::string& section, const std::string& key,
                 const std::string& value);

// Removes every section of that name with all its lines.
void profile_remove_section(ProfileFile* file, const std::string& section);

// Removes every section of that name and adds it anew at the end of the
// file with these keys and values, in order, each written as profile_set
// writes it; in one pass.
void profile_replace_section(ProfileFile* file, const std::string& section,
                             const std::vector<std::pair<std::string, std::string>>& entries);

// The program's settings file: $XDG_CONFIG_HOME/orbweaver/orbweaver.ini,
// with $HOME/.config when XDG_CONFIG_HOME is unset or empty (and the
// current folder when HOME is too).
std::string profile_user_settings_path();
