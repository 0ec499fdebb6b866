#pragma once
// What the print dialog remembers from one print command to the next, in
// the section "Print" of the settings file: the rule forms and the paper.
// Written when the dialog is left with OK, read when it opens; the frame's
// own writing at the end keeps the section (it keeps every line it does
// not own).

#include <string>

struct PrintPreferences {
    bool rule_text = true;
    bool rule_table = true;
    bool rule_matrix = true;
    bool letter = false;     // US Letter, else A4
    bool landscape = false;  // else portrait
};

// The preferences in the file at `path`; a missing file, section or key, or
// a value that is not one of ours, gives the default.
PrintPreferences print_preferences_load(const std::string& path);

// Sets the section's keys, every other line of the file kept, through the
// safe writer. False when the file could not be read first or be written.
bool print_preferences_store(const std::string& path, const PrintPreferences& preferences);

// The same on the user's settings file (profile_user_settings_path).
PrintPreferences print_preferences_read();
bool print_preferences_write(const PrintPreferences& preferences);
