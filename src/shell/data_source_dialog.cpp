#include "shell/data_source_dialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>

#include "channels/channel_assign.h"
#include "channels/channel_library.h"
#include "channels/channel_registry.h"
#include "model/project.h"
#include "model/text.h"
#include "model/variable.h"
#include "shell/dll_registry_dialog.h"
#include "shell/frame.h"
#include "shell/settings.h"
#include "widgets/control_id.h"
#include "widgets/dialog_size.h"

namespace {

// The widest the library list grows for its paths, in characters.
constexpr int kDllWidthChars = 60;

// Name and number are reset together; -1 is also the number data_source_apply stores when no
// channel is chosen.
void clear_channel(Variable* variable) {
    variable->channel_name[0] = '\0';
    variable->channel_id = -1;
}

bool offers(const std::vector<ChannelEntry>& channels, const char* name) {
    for (const ChannelEntry& entry : channels) {
        if (entry.name == name) {
            return true;
        }
    }
    return false;
}

}  // namespace

// A library missing from the registry takes the channel with it, while a known library that no
// longer offers the channel keeps its own name and loses only the channel. Returns true when
// something was dropped. data_source itself stays as it is, so an external variable can end up
// without a library.
bool data_source_forget_stale(Variable* variable, const ObjList* registry) {
    if (!variable || variable->dll_name[0] == '\0') {
        return false;
    }
    const char* entry = channel_registry_entry(registry, variable->dll_name);
    if (!entry) {
        variable->dll_name[0] = '\0';
        clear_channel(variable);
    } else if (variable->channel_name[0] != '\0' &&
               !offers(list_channels(entry), variable->channel_name)) {
        clear_channel(variable);
    } else {
        return false;
    }
    set_modified();
    return true;
}

void data_source_apply(Variable* variable, bool external, const QString& dll,
                       const QString& channel) {
    if (data_source_assign(variable, external, dll.toStdString(), channel.toStdString())) {
        set_modified();
    }
}

DataSourceDialog::DataSourceDialog(QWidget* owner, Variable* variable)
    : QDialog(owner), variable_(variable) {
    setWindowTitle(QStringLiteral("Datenquelle"));
    setObjectName(QStringLiteral("DATASOURCE"));
    // Must come before the lists are filled, so that they start from names that still exist. What
    // it drops stays dropped even when the dialog is cancelled.
    data_source_forget_stale(variable, dll_registry);

    auto* source = new QGroupBox(this);
    internal_ = new QRadioButton(QStringLiteral("&Intern"), source);
    set_control_id(internal_, 106);
    external_ = new QRadioButton(QStringLiteral("&Extern"), source);
    set_control_id(external_, 107);
    auto* source_layout = new QVBoxLayout(source);
    source_layout->addWidget(internal_);
    source_layout->addWidget(external_);
    (variable->data_source == SOURCE_EXTERNAL ? external_ : internal_)->setChecked(true);

    auto* libraries_label = new QLabel(QStringLiteral("&DLL Name:"), this);
    libraries_ = new QListWidget(this);
    set_control_id(libraries_, 108);
    libraries_label->setBuddy(libraries_);
    auto* channels_label = new QLabel(QStringLiteral("&Kanalname:"), this);
    channels_ = new QListWidget(this);
    set_control_id(channels_, 109);
    channels_label->setBuddy(channels_);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    set_control_id(ok, 1);
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    set_control_id(cancel, 2);
    auto* registry = new QPushButton(QStringLiteral("DLL Registrieren"), this);
    set_control_id(registry, 110);

    auto* grid = new QGridLayout(this);
    grid->addWidget(source, 0, 0, 1, 2);
    grid->addWidget(libraries_label, 1, 0);
    grid->addWidget(libraries_, 2, 0);
    grid->addWidget(channels_label, 1, 1);
    grid->addWidget(channels_, 2, 1);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addStretch();
    buttons->addWidget(registry);
    grid->addLayout(buttons, 0, 2, 3, 1);

    connect(ok, &QPushButton::clicked, this, &DataSourceDialog::on_ok);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(registry, &QPushButton::clicked, this, &DataSourceDialog::register_libraries);
    connect(libraries_, &QListWidget::itemSelectionChanged, this, &DataSourceDialog::fill_channels);

    // Filling the libraries also fills the channels of the selected one, so the stored channel can
    // be searched for only after this call.
    fill_libraries(QString::fromUtf8(variable->dll_name));
    if (variable->channel_name[0] != '\0') {
        const auto found =
            channels_->findItems(QString::fromUtf8(variable->channel_name), Qt::MatchExactly);
        if (!found.isEmpty()) {
            channels_->setCurrentItem(found.first());
        }
    }
    fit_dialog(this);
}

// A list can have a current item that is not selected, so both are checked; without a selection
// the result is an empty string.
QString DataSourceDialog::selected(const QListWidget* list) const {
    const QListWidgetItem* item = list->currentItem();
    return item && item->isSelected() ? item->text() : QString();
}

// Rebuilds the library list from the registry and selects the entry that matches keep, or none
// when keep is empty or no longer registered. The channel list is refilled in either case.
void DataSourceDialog::fill_libraries(const QString& keep) {
    {
        // Clearing and reselecting would otherwise trigger fill_channels for states in between.
        // The block ends with this scope, and the channels are then filled once, explicitly.
        const QSignalBlocker block(libraries_);
        libraries_->clear();
        // Wide enough for the paths, up to a limit: a path is read whole.
        int widest = 0;
        for (const std::string& path : channel_registry_paths(dll_registry)) {
            libraries_->addItem(QString::fromStdString(path));
            widest = std::max(widest, fontMetrics().horizontalAdvance(
                                          libraries_->item(libraries_->count() - 1)->text()));
        }
        const int limit = fontMetrics().averageCharWidth() * kDllWidthChars;
        // With a widest path of 200 pixels, a frame of 1 and a limit of 420, the minimum becomes
        // 212; a path of 900 pixels is held to 420.
        libraries_->setMinimumWidth(std::min(widest + 4 * libraries_->frameWidth() + 8, limit));
        // The registry's own comparison: an entry in another spelling is it.
        libraries_->setCurrentItem(nullptr);
        const std::string wanted = keep.toStdString();
        for (int i = 0; !wanted.empty() && i < libraries_->count(); ++i) {
            if (channel_path_equal(libraries_->item(i)->text().toStdString(), wanted)) {
                libraries_->setCurrentRow(i);
                break;
            }
        }
    }
    fill_channels();
}

// Clears first, so that without a selected library no channels of the previous one remain to be
// picked.
void DataSourceDialog::fill_channels() {
    channels_->clear();
    const QString dll = selected(libraries_);
    if (dll.isEmpty()) {
        return;
    }
    for (const ChannelEntry& entry : list_channels(dll.toUtf8().constData())) {
        channels_->addItem(QString::fromStdString(entry.name));
    }
}

void DataSourceDialog::register_libraries() {
    const QString before = selected(libraries_);
    const QString channel = selected(channels_);
    const Frame* frame = main_frame();
    edit_dll_registry(this, frame ? frame->project() : nullptr);
    fill_libraries(before);
    if (!channel.isEmpty() && !selected(libraries_).isEmpty()) {
        const auto found = channels_->findItems(channel, Qt::MatchExactly);
        if (!found.isEmpty()) {
            channels_->setCurrentItem(found.first());
        }
    }
}

void DataSourceDialog::on_ok() {
    // With nothing selected in the library list, this stores empty names and the channel number
    // -1, whichever source is checked.
    data_source_apply(variable_, external_->isChecked(), selected(libraries_), selected(channels_));
    accept();
}

// Returns 1 when the dialog was confirmed, even if nothing changed, and 0 on Cancel or for a null
// variable.
int edit_data_source(QWidget* owner, Variable* variable) {
    if (!variable) {
        return 0;
    }
    DataSourceDialog dialog(owner, variable);
    return dialog.exec() == QDialog::Accepted ? 1 : 0;
}
