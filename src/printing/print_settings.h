#pragma once
// The print settings of one print command: the printer found, its set-up,
// and what the user chose to print. The print dialog fills the record, the
// print job reads it, and the command releases it.

#include <cstdint>
#include <functional>
#include <string>

#include "model/text.h"

class QPrinter;
struct ObjList;

// The printer's three texts in characters; the path in bytes.
constexpr std::size_t kDriverChars = 7;
constexpr std::size_t kDeviceChars = 31;
constexpr std::size_t kPortChars = 79;
constexpr std::size_t kPdfFileBytes = 4096;

struct PrintSettings {
    std::int16_t printer_ok;                      // a complete default printer was found
    char driver[text_field_bytes(kDriverChars)];  // the print system serving it
    char device[text_field_bytes(kDeviceChars)];  // the printer's name (cut for display)
    char port[text_field_bytes(kPortChars)];      // where it prints
    QPrinter* devmode;                            // its set-up (page...), owned, or null
    std::int16_t print_overview;                  // "Über&sicht"
    std::int16_t print_variables;                 // "&Variable(n)" (after OK: and one chosen)
    ObjList* variables;                           // Variable*, chosen, not owned
    std::int16_t print_rules;                     // "&Regel(n)" (after OK: and one chosen)
    ObjList* rule_sets;                           // RuleSet*, chosen, not owned
    std::int16_t rule_text;                       // "Regel&text": the rules' text
    std::int16_t rule_table;                      // "Regel&tabelle": the rule table
    std::int16_t rule_matrix;                     // "Regel&matrix": the rule matrices
    std::int16_t paper;                           // QPageSize::PageSizeId
    std::int16_t landscape;                       // else portrait
    std::int16_t to_pdf;                          // print into the PDF file below instead
    char pdf_file[kPdfFileBytes];                 // UTF-8 path
};

// A new record: every flag 0 but the three rule forms (all on), A4
// portrait, the texts empty, no set-up, two new empty lists. Null when memory runs out (nothing is
// left allocated then).
PrintSettings* print_settings_create();

// Frees the set-up, both lists (not their elements) and the record. Null is
// ignored.
void print_settings_free(PrintSettings* settings);

// The default printer as the print system names it. Complete when all
// three texts are non-empty.
struct PrinterEntry {
    std::string device;
    std::string driver;
    std::string port;
};

// Where the default printer comes from: the print system's default
// printer (QPrinterInfo), or what a test installed. An empty device means
// there is none.
using PrinterSource = std::function<PrinterEntry()>;
PrinterEntry default_printer_entry();

// Installs a source for the life of the scope (tests).
class ScopedPrinterSource {
  public:
    explicit ScopedPrinterSource(PrinterSource source);
    ~ScopedPrinterSource();
    ScopedPrinterSource(const ScopedPrinterSource&) = delete;
    ScopedPrinterSource& operator=(const ScopedPrinterSource&) = delete;

  private:
    PrinterSource previous_;
};

// Takes the default printer into the record. An incomplete entry leaves
// the record as it was and gives false. Otherwise printer_ok is 1, the
// three texts are copied (each cut to its field on a character boundary)
// and the set-up is made anew for that printer (its full name), the old one
// freed.
bool print_settings_read_printer(PrintSettings* settings, const PrinterEntry& entry);
