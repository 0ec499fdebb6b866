#pragma once
// One print job: the document of the overview page, the variables page and
// the rule-set page that the settings ask for, on a printer or into a PDF
// file, and the print command that asks for the settings first.
//
// A job goes through the spooler's three steps: start the document, end
// each page, end the document. Every step answers with a spooler result:
// >= 0 is success; a negative result is a failure, and while its bit
// SP_NOTREPORTED is set the user has not been told yet, so the job shows
// "Fehler beim Drucken:\n\n" and the spooler's text. A failed job is not
// continued and not ended: nothing is printed, no file is written.

#include <QPageLayout>
#include <QRect>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/window.h"

class QPaintDevice;
class QPainter;
class QPrinter;
class QWidget;
struct PrintSettings;
struct Project;

constexpr std::int16_t SP_ERROR = -1;        // "General Error"
constexpr std::int16_t SP_APPABORT = -2;     // "Canceled from Program"
constexpr std::int16_t SP_USERABORT = -3;    // "Canceled from Print Manager"
constexpr std::int16_t SP_OUTOFDISK = -4;    // "Out of disk space"
constexpr std::int16_t SP_OUTOFMEMORY = -5;  // "Out of memory space"
constexpr std::int16_t SP_NOTREPORTED = 0x4000;

// The spooler's text of a failure, whether reported or not; a result that
// names none of the five gives "General Error".
const char* spooler_error_text(std::int16_t result);

// Where a job goes. The three steps and the page in between; painter() and
// page_rect() are valid from a successful begin_page() to the next
// new_frame().
class PrintTarget {
  public:
    virtual ~PrintTarget() = default;
    // The author the document names in its metadata (UTF-8), before it
    // starts; a target without metadata ignores it.
    virtual void set_document_author(const std::string& author) { (void)author; }
    // Starts the document `name`.
    virtual std::int16_t start_doc(const char* name) = 0;
    // Begins the next page for drawing (done by new_frame when no drawing
    // came first).
    virtual std::int16_t begin_page() = 0;
    virtual QPainter& painter() = 0;
    // The page in device pixels, from (0, 0).
    virtual QRect page_rect() const = 0;
    // Ends the current page.
    virtual std::int16_t new_frame() = 0;
    // The page begun next, and page_rect() from now on, in `orientation`;
    // false when the target keeps its own (the page stays as it is).
    virtual bool set_page_orientation(QPageLayout::Orientation orientation) {
        (void)orientation;
        return false;
    }
    // The device the pages go to, for its resolution; null when unknown.
    virtual const QPaintDevice* paint_device() const { return nullptr; }
    // Ends the document: it is printed or written.
    virtual std::int16_t end_doc() = 0;
    // The error-table code that says better than the spooler's words why
    // the last step failed (a file that could not be written), or 0.
    virtual int failure_code() const { return 0; }
};

// The printer, with its own set-up. A job that fails or is not ended is
// aborted when the target goes.
std::unique_ptr<PrintTarget> printer_target(QPrinter* printer);

// A PDF file at `path` (UTF-8) in the page layout given: written whole
// through the safe writer when the document ends, else not at all. Its
// metadata name the document as its title and the author given.
std::unique_ptr<PrintTarget> pdf_target(const std::string& path, const QPageLayout& layout);

// The pages of the settings on `target`, in the order overview, variables,
// rule sets, the document named after the project and its author; failures
// shown as the header says, owned by `owner`. The
// overview's pages turn to landscape when the net is wider than tall, the
// others keep the target's orientation. True when the document was ended.
bool print_job_run(PrintTarget& target, const PrintSettings& settings, Project* project,
                   Window owner);

// The page layout of a job: the paper and orientation of the settings,
// with the set-up's margins when there is one, else margins of 15 mm.
QPageLayout print_page_layout(const PrintSettings& settings);

// The print command: the dialog "Drucken", then the job on the printer, or
// into the PDF file when that was chosen. Nothing happens without a
// printer or file, or without a part to print. 1 when a document was
// ended, else 0.
int print_project(QWidget* owner, Project* project);
