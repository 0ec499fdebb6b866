#pragma once
// Printing without a window: every variable and every rule set of a project
// file on the pages asked for, into a PDF file. The workbench runs it for
// `orbweaver --print`; a QApplication must exist (fonts, print support).

#include <string>
#include <vector>

struct PrintBatch {
    std::string project;  // the .fp file
    std::string pdf;      // the PDF file to write
    // Any of "overview", "variables", "rulesets"; printed in that order
    // whatever the order given.
    std::vector<std::string> pages{"overview", "variables", "rulesets"};
    // Any of "text", "table", "matrix": the forms the rule sets are printed
    // in, in their own order (matrices, text, table).
    std::vector<std::string> forms{"text", "table", "matrix"};
    std::string paper = "A4";  // or "Letter"
    bool landscape = false;
};

// Prints the batch. A page with nothing to show is left out, as the dialog
// leaves out a list without a chosen row; the rule sets without a form. Failures are reported on
// stderr in the error display's words ("FILE: Fehler beim Laden:\n\n..." for the project, the job's
// own "Fehler beim Drucken:" through the platform's message box); "FILE: nothing to print" when no
// page is left. Returns the exit status: 0 when the file was written, else 1.
int print_batch(const PrintBatch& batch);
