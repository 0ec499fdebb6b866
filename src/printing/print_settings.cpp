#include "printing/print_settings.h"

#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <new>
#include <utility>

#include "foundation/memory.h"
#include "foundation/objlist.h"

namespace {

PrinterEntry system_default_printer() {
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull() || info.printerName().isEmpty()) {
        return {};
    }
    // Qt names neither the driver nor the device a printer writes to: the
    // print system serves them all, and a printer's location is the nearest
    // thing to a port it tells.
    const QString location = info.location();
    // An empty location falls back to "CUPS", since an empty port would make
    // print_settings_read_printer reject the printer.
    return {info.printerName().toStdString(), "CUPS",
            location.isEmpty() ? std::string("CUPS") : location.toStdString()};
}

PrinterSource& printer_source() {
    static PrinterSource source = system_default_printer;
    return source;
}

}  // namespace

PrintSettings* print_settings_create() {
    auto* settings = static_cast<PrintSettings*>(mem_alloc(sizeof(PrintSettings)));
    if (settings == nullptr) {
        return nullptr;
    }
    settings->rule_text = 1;
    settings->rule_table = 1;
    settings->rule_matrix = 1;
    settings->paper = static_cast<std::int16_t>(QPageSize::A4);
    settings->variables = objlist_create();
    settings->rule_sets = objlist_create();
    if (settings->variables == nullptr || settings->rule_sets == nullptr) {
        print_settings_free(settings);
        return nullptr;
    }
    return settings;
}

void print_settings_free(PrintSettings* settings) {
    if (settings == nullptr) {
        return;
    }
    delete settings->devmode;
    objlist_destroy(settings->variables);
    objlist_destroy(settings->rule_sets);
    mem_free(settings);
}

PrinterEntry default_printer_entry() {
    const PrinterSource& source = printer_source();
    // Calling an empty std::function would throw, so an empty source counts as no printer.
    return source ? source() : PrinterEntry{};
}

ScopedPrinterSource::ScopedPrinterSource(PrinterSource source)
    : previous_(std::exchange(printer_source(), std::move(source))) {}

// Nested scopes must end in reverse order, or an outer source is restored too early.
ScopedPrinterSource::~ScopedPrinterSource() {
    printer_source() = std::move(previous_);
}

bool print_settings_read_printer(PrintSettings* settings, const PrinterEntry& entry) {
    if (settings == nullptr || entry.device.empty() || entry.driver.empty() || entry.port.empty()) {
        return false;
    }
    settings->printer_ok = 1;
    text_set(settings->device, entry.device.c_str(), kDeviceChars);
    text_set(settings->driver, entry.driver.c_str(), kDriverChars);
    text_set(settings->port, entry.port.c_str(), kPortChars);
    delete settings->devmode;
    settings->devmode = new (std::nothrow) QPrinter(QPrinter::HighResolution);
    if (settings->devmode != nullptr) {
        // Uses the entry's name, as the field is cut: of 40 characters it keeps 31.
        settings->devmode->setPrinterName(QString::fromStdString(entry.device));
    }
    return true;
}
