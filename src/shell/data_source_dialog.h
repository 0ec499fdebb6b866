#pragma once
// "Datenquelle": the data source of a variable — "&Intern" (the data
// generator) or "&Extern" (a channel of a registered channel library) —
// and the library and channel it is assigned to. Nothing here opens a
// channel; the run does (channels/channel_run.h).

#include <QDialog>
#include <QString>

struct ObjList;
struct Variable;
class QListWidget;
class QRadioButton;

// Runs the dialog on the variable (the variable dialog's "Datenquelle...");
// 1 on OK, 0 on "Abbrechen".
int edit_data_source(QWidget* owner, Variable* variable);

// What opening the dialog does to an assignment that is no longer valid,
// at once and whatever the dialog's end: a library not in `registry`
// (texts) loses the whole assignment (dll_name, channel_name, channel_id
// -1); a channel name the library no longer offers loses the channel. True
// (and the project marked modified) when something was cleared.
bool data_source_forget_stale(Variable* variable, const ObjList* registry);

// OK: data_source from `external`; the library (empty: none, which clears
// the channel too) and the channel by name (empty: none), whose number is
// the first record of that name in the library's table (-1 when the table
// cannot be had). Marks the project modified when anything changed.
void data_source_apply(Variable* variable, bool external, const QString& dll,
                       const QString& channel);

class DataSourceDialog : public QDialog {
    Q_OBJECT
  public:
    // Runs data_source_forget_stale first.
    DataSourceDialog(QWidget* owner, Variable* variable);

  private:
    void fill_libraries(const QString& keep);
    void fill_channels();
    void register_libraries();
    void on_ok();
    QString selected(const QListWidget* list) const;

    Variable* variable_;
    QRadioButton* internal_;
    QRadioButton* external_;
    QListWidget* libraries_;
    QListWidget* channels_;
};
