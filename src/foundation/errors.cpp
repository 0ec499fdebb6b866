#include "foundation/errors.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "platform/message_box.h"

namespace {

// Entries 0..6 are the context headers, 7 the empty one, 8 + n the message
// of code n. The numbering is fixed: codes nobody raises keep their rows.
constexpr const char* kMessages[] = {
    "Fehler beim Laden:\n\n",                                                       // context 0
    "Fehler beim Erzeugen des FP3000-Codes:\n\n",                                   // context 1
    "Fehler beim Ansprechen des FB30AT:\n\n",                                       // context 2
    "Fehler beim Erzeugen des C-Quelltextes:\n\n",                                  // context 3
    "Fehler bei der Simulation:\n\n",                                               // context 4
    "Fehler beim Drucken:\n\n",                                                     // context 5
    "Fehler beim Speichern:\n\n",                                                   // context 6
    "",                                                                             // no context
    "Es ist kein Fehler aufgetreten.",                                              // 0
    "Internes Problem: Fehlernummerüberlauf.",                                      // 1
    "%s",                                                                           // 2
    "Nicht genügend Speicher verfügbar.",                                           // 3
    "Unerwartetes Datenfeld gelesen.",                                              // 4
    "Unzulässige Attributskennung gefunden.",                                       // 5
    "Unzulässige Variablenkennung gefunden.",                                       // 6
    "Unzulässige Regelmengenkennung gefunden.",                                     // 7
    "Unzulässige Regelkennung gefunden.",                                           // 8
    "Das Projekt enthält eine nicht zulässige Auflösung.",                          // 9
    "Eine Regelmenge enthält ein unbekanntes Datenelement.",                        // 10
    "Der Datenträger meldet einen Zugriffsfehler.",                                 // 11
    "Die Datei ist endet unerwartet früh.",                                         // 12
    "Die Datei wurde mit einer neueren Version\ndes ORB erzeugt.",                  // 13
    "Die angegebene Datei konnte nicht geöffnet werden.",                           // 14
    "Die benötigte Schnittstelle kann nicht geöffnet werden.",                      // 15
    "Das %s signalisiert einen Fehler.",                                            // 16
    "Probleme bei der Kommunikation über\ndie serielle Schnittstelle.",             // 17
    "Das %s nimmt keine Daten entgegen.",                                           // 18
    "Das %s antwortet nicht.",                                                      // 19
    "Probleme bei der Verständigung mit dem %s.",                                   // 20
    "Ein empfangenes Datenpaket besitzt\neine fehlerhafte Paketlänge.",             // 21
    "Unbekannte Defuzzifizierungsmethode in Variable\n\"%s\". ",                    // 22
    "Zu viele Zugehörigkeitsfunktionen in Variable\n\"%s\".",                       // 23
    "Es wurden zu viele Eingangsvariablen definiert.",                              // 24
    "Es wurden zu viele Ausgangsvariablen definiert.",                              // 25
    "Die Zugehörigkeitsfunktion\n\"%s %s\"\nentspricht nicht dem FP-3000 Format.",  // 26
    "Die Variable \"%s\" hat nicht die für den\nFP-3000 erforderliche Auflösung von 4096.",  // 27
    "Der FP-3000 auf dem FB-30AT Board\nkann nicht angesprochen werden.\nBitte überprüfen Sie "
    "Jumper- und Addreßeinstellungen.",                                            // 28
    "Der FP-3000 kann keine Berechnungen mit\nmehr als 8 Operanden durchführen.",  // 29
    "Eine Berechnungsregel hat keine Eingangsgrößen.",                             // 30
    "Die Regelmenge \"%s\"\nenthält einen unbekannten Operator.",                  // 31
    "Die Regelmenge \"%s\"\nenthält unbekanntes Datenelement.",                    // 32
    "Das Template enthält unzulässige Steuerinformationen.",                       // 33
    "Die Templatedatei kann nicht geöffnet werden.",                               // 34
    "Die Ausgabedatei kann nicht geöffnet werden.\nMöglicherweise existiert eine "
    "schreibgeschützte\nDatei gleichen Namens.",  // 35
    "Beim Beschreiben der Zieldatei ist ein Fehler\naufgetreten. Eventuell ist das Dateisystem "
    "voll.",                                                              // 36
    "Die Ausgangsgröße \"%s %s\"\nweist keine Berechnungsregel auf.",     // 37
    "Die Variable \"%s\"\nbesitzt einen unbekannten Typ.",                // 38
    "Die Variable \"%s\"\nbesitzt einen unbekannten Ausgabetyp.",         // 39
    "Die Ausgabevariable \"%s\"\nbesitzt einen unzulässigen Kurventyp.",  // 40
    "Es steht kein Windows-Systemtimer zur Verfügung.\nZur Zeit ist daher kein "
    "Monitor/Simulatorbetrieb möglich.",  // 41
    "Die ausgewählte %s wird in den\nlaufenden Berechnungen noch benötigt.\nEin Löschen ist daher "
    "leider nicht möglich.",  // 42
    "Die ausgewählte %s wird in den\nlaufenden Berechnungen noch benötigt.\nEin Bearbeiten ist "
    "daher leider nicht möglich.",                               // 43
    "Die untere Intervallgrenze muß\nunter der oberen liegen.",  // 44
    "Die Auflösung muß im Bereich von %d bis %d liegen.",        // 45
    "Die Zugehörigkeitsfunktion \"%s\"\nkann nicht an die neue Auflösung angepaßt "
    "werden.\nVermutlich ist die Auflösung zu gering.",      // 46
    "Es existiert bereits eine Variable mit diesem Namen.",  // 47
    "Eines der ausgewählten Objekte nimmt an den\nlaufenden Berechnungen teil.\nDas Setzen oder "
    "Entfernen einer Verbindung\nist daher leider nicht möglich.",  // 48
    "Die Zugehörigkeitsfunktion wird in den\nlaufenden Berechnungen noch benötigt.\nEin Löschen "
    "ist daher leider nicht möglich.",                                      // 49
    "Bitte wählen Sie erst ein Attribut aus.",                              // 50
    "Es existiert bereits eine Zugehörigkeitsfunktion\nmit diesem Namen.",  // 51
    "Die Regelmenge wird in den laufenden Berechnungen\nnoch benötigt.\nEin Verändern der Regeln "
    "ist daher leider nicht möglich.",                              // 52
    "Die DLL %s läßt sich nicht öffnen.\n",                         // 53
    "Fehler beim Öffnen des Kanals %s\nin DLL %s.",                 // 54
    "Sie haben für die Variable %s keinen Datenkanal ausgewählt.",  // 55
    "Die ausgewählte DLL %s\nenthält nicht die benötigten Funktionen.\nEs handelt sich "
    "möglicherweise nicht um eine ORB-DLL.",                                       // 56
    "Sie haben der Variable %s keine DLL zugeordnet.",                             // 57
    "Die Werte für die Variable \"%s\"\nliegen außerhalb des gültigen Bereichs.",  // 58
    "Ein empfangenes Datenpaket besitzt\neine fehlerhafte Prüfsumme.",             // 59
    "Ein empfangenes Datenpaket besitzt\neinen fehlerhaften Datenkopf.",           // 60
    "Das %s ist mit internen Arbeiten beschäftigt\nund kann derzeit nicht angesprochen werden.",  // 61
    "Die Zuordnung der Variablen zu Kanälen ist nicht vollständig.",                     // 62
    "Eine Zuordnung enthält einen unbekannten Kanal.",                                   // 63
    "Eine Zuordnung enthält eine unzulässige Datenrichtung.",                            // 64
    "Das geladene Projekt entspricht nicht der\nWissensbasis Ihrer externen Hardware.",  // 65
    "Die Datei muß die Endung .%s haben.",                                               // 66
    "%s ist bereits registriert worden.",                                                // 67
    "'%s' ist kein gültiger Dateiname.",                                                 // 68
    "Der ORB kann nicht beendet werden, solange der Simulator noch läuft.",              // 69
    "",                                                                                  // 70
    "",                                                                                  // 71
    "Die Datei konnte nicht zum Schreiben geöffnet werden.",                             // 72
    "Ungültiger Dateiname",                                                              // 73
    "Gamma muß zwischen 0.0 und 1.0 liegen.",                                            // 74
    "Der Gewichtungsfaktor muß zwischen 0.0 und 1.0 liegen.",                            // 75
    "Die Intervallgrenzen müssen Zahlen sein.",                                          // 76
};

// Number of rows in front of the messages, the empty header included. It is also the offset
// error_message() adds to a code, so a new header row must raise it.
constexpr int kContextCount = 8;
// 8 headers and codes 0 to 75 make 84 rows; a row added or dropped on one side alone stops the
// build. Only the count is checked: two swapped rows still compile, and the codes would then show
// each other's text.
static_assert(sizeof kMessages / sizeof kMessages[0] == kContextCount + kErrorCodeMax + 1);

// The longest text a box shows, in bytes; longer texts are cut.
constexpr std::size_t kTextMax = 1024;

// Maps a negative code or one above kErrorCodeMax, such as -1 or 76, to the overflow message, so
// the table is never indexed outside its rows. That message has no conversions, so arguments meant
// for the original code are simply ignored.
int known_code(int code) {
    return code < 0 || code > kErrorCodeMax ? kErrCodeOverflow : code;
}

// Cuts a text to at most kTextMax bytes, never inside a UTF-8 sequence.
void cut(std::string& text) {
    if (text.size() <= kTextMax) {
        return;
    }
    // text[len] is the first byte to be dropped. If it is a continuation byte (10xxxxxx), the cut
    // would split a character, so len moves back to the lead byte. With a two-byte "ü" at 1023 and
    // 1024, len goes from 1024 to 1023 and the whole character is dropped. Reading text[kTextMax]
    // is valid because the text is longer than that here.
    std::size_t len = kTextMax;
    while (len > 0 && (static_cast<unsigned char>(text[len]) & 0xC0) == 0x80) {
        --len;
    }
    text.resize(len);
}

// Consumes `args`: after vsnprintf the list must not be read again, so each caller formats once
// per va_start. `fmt` is interpreted, so text from outside belongs in an argument, as with the
// "%s" row of code 2, where a percent sign stays as it is.
std::string format(const char* fmt, va_list args) {
    // Room for kTextMax bytes, the one extra byte that cut() looks at, and the terminating zero.
    char buffer[kTextMax + 2];
    // The return value is the length the full text would have had, not what was stored. For a text
    // of 3000 bytes the buffer holds 1025 and n is 3000, hence the min below before the string is
    // built.
    const int n = std::vsnprintf(buffer, sizeof buffer, fmt, args);
    // A negative value reports an encoding error; the result is then an empty text, not whatever
    // the buffer holds.
    if (n < 0) {
        return {};
    }
    // One byte more than is kept, so cut() sees where a character ends.
    std::string text(buffer, std::min<std::size_t>(static_cast<std::size_t>(n), kTextMax + 1));
    cut(text);
    return text;
}

// Header and message are joined before formatting, so the size limit covers both together. The
// header thus becomes part of the format: a percent sign in a header row would have to be doubled,
// or it would take an argument meant for the message.
std::string compose(int code, int context, va_list args) {
    std::string fmt = error_context_header(context);
    fmt += error_message(code);
    return format(fmt.c_str(), args);
}

// The prefix is shown as it stands: it is text, not part of the format.
std::string compose_prefixed(int code, const char* prefix, va_list args) {
    // A null prefix counts as empty. The message has already been cut on its own, but the joined
    // text can exceed the limit again and needs the second cut. The end is what gets lost: a
    // prefix of 1000 bytes leaves at most 24 for the message.
    std::string text = prefix ? prefix : "";
    text += format(error_message(code), args);
    cut(text);
    return text;
}

// The focus is read before the box opens and set again after message_box returns, so the window
// the user was working in gets it back. The order matters: read later, it would no longer be the
// earlier window.
void show(Window owner, const std::string& text) {
    Window focus = get_focus();
    message_box(owner, text, kAppTitle, MB_ICONINFORMATION);
    set_focus(focus);
}

// Code 0 shows nothing.
void show_code(Window owner, int code, int context, va_list args) {
    // The test uses the code as passed in, before known_code(): only a real 0 is silent, while an
    // out-of-range code still opens a box with the overflow message.
    if (code != kErrNone) {
        show(owner, compose(known_code(code), context, args));
    }
}

// Counterpart of show_code() for a free prefix in place of a numbered header; 0 is silent here
// too.
void show_prefixed(Window owner, int code, const char* prefix, va_list args) {
    if (code != kErrNone) {
        show(owner, compose_prefixed(known_code(code), prefix, args));
    }
}

}  // namespace

// Gives the raw row, with conversions such as %s still in it; code 14, for instance, reads row 8 +
// 14 = 22. The pointer refers to constant data and must not be freed. Unlike the functions that
// build a text, it has a message for code 0 as well.
const char* error_message(int code) {
    return kMessages[kContextCount + known_code(code)];
}

// An index outside 0 to 7 gives an empty header instead of the overflow text, so a wrong context
// costs only the heading and the message itself still appears.
const char* error_context_header(int context) {
    return context < 0 || context >= kContextCount ? "" : kMessages[context];
}

// Returns what error_box_context() would show, without opening a box. The arguments follow
// `context`: two strings for code 54, two ints for code 45. Strings go in as const char*, since %s
// cannot take a std::string.
std::string error_text(int code, int context, ...) {
    if (code == kErrNone) {
        return {};
    }
    va_list args;
    va_start(args, context);
    std::string text = compose(known_code(code), context, args);
    va_end(args);
    return text;
}

// The prefix may contain percent signs, because only the message row is used as a format. The
// variable arguments therefore belong to the message alone.
std::string error_text_prefixed(int code, const char* prefix, ...) {
    if (code == kErrNone) {
        return {};
    }
    va_list args;
    va_start(args, prefix);
    std::string text = compose_prefixed(known_code(code), prefix, args);
    va_end(args);
    return text;
}

// `code` is an int although the constants are 16 bits wide: va_start is undefined on a last
// parameter of a type narrower than int.
void error_box(Window owner, int code, ...) {
    va_list args;
    va_start(args, code);
    show_code(owner, code, ERR_CTX_NONE, args);
    va_end(args);
}

// Same as error_box(), but owned by the frame window, which is looked up at the time of the call.
void error_box_main(int code, ...) {
    va_list args;
    va_start(args, code);
    show_code(frame_window(), code, ERR_CTX_NONE, args);
    va_end(args);
}

// Prefix and message are joined without a separator, so a space or line break between them must be
// part of the prefix.
void error_box_prefixed(Window owner, int code, const char* prefix, ...) {
    va_list args;
    va_start(args, prefix);
    show_prefixed(owner, code, prefix, args);
    va_end(args);
}

void error_box_prefixed_main(int code, const char* prefix, ...) {
    va_list args;
    va_start(args, prefix);
    show_prefixed(frame_window(), code, prefix, args);
    va_end(args);
}

// The header comes first in the text, but it uses up no arguments, so those passed here are
// counted from the message's first conversion.
void error_box_context(Window owner, int code, int context, ...) {
    va_list args;
    va_start(args, context);
    show_code(owner, code, context, args);
    va_end(args);
}

void error_box_context_main(int code, int context, ...) {
    va_list args;
    va_start(args, context);
    show_code(frame_window(), code, context, args);
    va_end(args);
}

// Shows a caller's own format instead of a table row, under the same size limit. It bypasses
// show(), so the focus is not saved and restored here.
void info_box(const char* format_text, ...) {
    if (!format_text) {
        return;
    }
    va_list args;
    va_start(args, format_text);
    // The text is a complete copy, so the argument list can be closed before the box opens.
    const std::string text = format(format_text, args);
    va_end(args);
    message_box(frame_window(), text, kAppTitle, MB_ICONINFORMATION);
}
