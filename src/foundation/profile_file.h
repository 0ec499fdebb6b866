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
// - the first matching key of the first matching section counts.

#include <optional>
#include <string>
#include <vector>

struct ProfileFile {
    std::vector<std::string> lines;  // without their line ends
};

// Splits a file's text into lines ("\n" or "\r\n").
ProfileFile profile_parse(const std::string& text);
// The text to write: every line followed by "\n".
std::string profile_text(const ProfileFile& file);

// The value of `key` in `section`; nullopt when there is none.
std::optional<std::string> profile_get(const ProfileFile& file, const std::string& section,
                                       const std::string& key);

// Sets `key` in `section` to `value`: the key's line is replaced, or a line
// is added at the end of the section, or the section is added at the end of
// the file. A value that the reading would change (blanks or quotes at its
// ends) is written in double quotes; a line break ends the value.
void profile_set(ProfileFile* file, const std::string& section, const std::string& key,
                 const std::string& value);

// Removes every section of that name with all its lines.
void profile_remove_section(ProfileFile* file, const std::string& section);

// The program's settings file: $XDG_CONFIG_HOME/orbweaver/orbweaver.ini,
// with $HOME/.config when XDG_CONFIG_HOME is unset or empty (and the
// current folder when HOME is too).
std::string profile_user_settings_path();
