#include "shell/exchange_commands.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdio>
#include <string>
#include <vector>

#include "exchange/c_source.h"
#include "exchange/fcl_export.h"
#include "exchange/fcl_import.h"
#include "exchange/fis_export.h"
#include "exchange/fis_import.h"
#include "foundation/bounded_read.h"
#include "foundation/safe_file.h"
#include "model/project.h"
#include "platform/message_box.h"
#include "shell/commands.h"
#include "shell/file_dialog.h"
#include "shell/frame.h"
#include "shell/window_kinds.h"
#include "widgets/control_id.h"
#include "widgets/dialog_size.h"

namespace {

using Importer = bool (*)(std::string_view, const FclImportOptions&, Project*, FclDiag*,
                          FclImportReport*);
using Exporter = bool (*)(const Project*, std::string*, std::string*, std::vector<std::string>*);

QString suffix_of(const QString& path) {
    return QFileInfo(path).suffix().toLower();
}

std::string where(const QString& path, const FclPos& pos) {
    std::string text = QFileInfo(path).fileName().toStdString();
    if (pos.line != 0) {
        text += ":" + std::to_string(pos.line) + ":" + std::to_string(pos.column);
    }
    return text;
}

void show_error(Frame* frame, const std::string& text) {
    message_box(frame->handle(), text, kAppTitle, MB_OK | MB_ICONSTOP);
}

}  // namespace

QStringList import_report_lines(const QString& path, const FclImportReport& report) {
    QStringList lines;
    for (const FclApproximation& a : report.approximations) {
        std::string line = where(path, a.pos) + ": ";
        if (!a.name.empty()) {
            line += a.name + ": ";
        }
        line += a.message;
        if (a.deviation >= 0.0) {
            char deviation[32];
            std::snprintf(deviation, sizeof deviation, "%.4f", a.deviation);
            line += std::string(" (größte Abweichung im Grad: ") + deviation + ")";
        }
        lines << QString::fromStdString(line);
    }
    for (const FclDiag& w : report.warnings) {
        lines << QString::fromStdString(where(path, w.pos) + ": " + w.message);
    }
    return lines;
}

ImportReportDialog::ImportReportDialog(QWidget* owner, const QStringList& lines) : QDialog(owner) {
    setWindowTitle(QStringLiteral("Importieren"));
    setObjectName(QStringLiteral("ImportReport"));
    auto* label =
        new QLabel(QStringLiteral("Diese Teile der Datei werden im Projekt angenähert:"), this);
    list_ = new QListWidget(this);
    set_control_id(list_, 101);
    list_->addItems(lines);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    set_control_id(ok, 1);
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    set_control_id(cancel, 2);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(ok, QDialogButtonBox::AcceptRole);
    buttons->addButton(cancel, QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(list_);
    layout->addWidget(buttons);
    fit_dialog(this);
}

int import_command(Frame* frame) {
    if (!frame || !frame->confirm_discard()) {
        return 0;
    }
    QString path;
    if (frame->file_dialog_hook(frame, FILEDLG_IMPORT, path) != 1) {
        return 0;
    }
    const Importer importer = suffix_of(path) == QStringLiteral("fcl")
                                  ? static_cast<Importer>(&fcl_import)
                                  : static_cast<Importer>(&fis_import);
    std::string text;
    const QByteArray file = path.toUtf8();
    if (read_bounded_file(file.constData(), kTextReadLimit, &text) != FileStatus::ok) {
        show_error(frame, "Die Datei " + file.toStdString() + " kann nicht gelesen werden.");
        return 0;
    }
    // A trial import for the list: the current project stays until the
    // user has seen what the file becomes.
    const FclImportOptions options;
    FclDiag error;
    FclImportReport report;
    Project* trial = project_create();
    if (!trial) {
        return 0;
    }
    const bool ok = importer(text, options, trial, &error, &report);
    project_free(trial);
    if (!ok) {
        show_error(frame, where(path, error.pos) + ": " + error.message);
        return 0;
    }
    const QStringList lines = import_report_lines(path, report);
    if (!lines.isEmpty()) {
        ImportReportDialog dialog(frame, lines);
        if (dialog.exec() != QDialog::Accepted) {
            return 0;
        }
    }
    // The same text gives the same project again.
    return frame->replace_project([&](Project* project) {
        FclImportReport again;
        return importer(text, options, project, &error, &again);
    })
               ? 1
               : 0;
}

int export_command(Frame* frame) {
    Project* project = frame ? frame->project() : nullptr;
    if (!project || !project->info) {
        return 0;
    }
    QString path = frame->offered_name();
    if (frame->file_dialog_hook(frame, FILEDLG_EXPORT, path) != 1) {
        return 0;
    }
    const QString suffix = suffix_of(path);
    const QByteArray file = path.toUtf8();
    if (suffix == QStringLiteral("c")) {
        return c_source_export(project, file.toStdString(), frame->handle()) ? 1 : 0;
    }
    const bool fcl = suffix == QStringLiteral("fcl");
    const Exporter exporter = fcl ? &fcl_export : &fis_export;
    std::string text;
    std::string error;
    std::vector<std::string> warnings;
    if (!exporter(project, &text, &error, &warnings)) {
        show_error(frame, std::string("Das Projekt kann nicht als ") + (fcl ? "FCL" : ".fis") +
                              " geschrieben werden: " + error);
        return 0;
    }
    if (safe_file_write(file.constData(), text.data(), text.size()) != FileStatus::ok) {
        show_error(frame, "Die Datei " + file.toStdString() + " kann nicht geschrieben werden.");
        return 0;
    }
    return 1;
}

void exchange_commands_register(WindowKinds& kinds) {
    CommandKind import_kind = []() -> MsgResult { return import_command(main_frame()); };
    import_kind.menu = {{"&Datei", "&Importieren...", 2}};
    kinds.commands[CMD_IMPORT] = std::move(import_kind);
    CommandKind export_kind = []() -> MsgResult { return export_command(main_frame()); };
    export_kind.menu = {{"&Datei", "&Exportieren...", 3}};
    kinds.commands[CMD_EXPORT] = std::move(export_kind);
}
