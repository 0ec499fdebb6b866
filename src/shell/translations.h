#pragma once
// Qt's own texts (message box buttons, the context menus of text fields,
// the MDI child's system menu) in German, whatever the user's locale, to
// match the rest of the program.

class QTranslator;

// Loads Qt's German catalogue (qtbase_de from Qt's translations folder) and
// installs it in the running application, which owns it. Returns the
// installed translator, or null when the catalogue is missing (the texts
// stay English) or no application runs.
QTranslator* install_translations();
