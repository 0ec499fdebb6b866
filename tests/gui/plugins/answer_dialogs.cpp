// A Qt generic plug-in for tests that drive the real workbench as a
// process of its own: QT_QPA_GENERIC_PLUGINS=orbanswerdialogs:LOG (with the
// folder above generic/ in QT_PLUGIN_PATH) loads it into that process. It
// closes each modal dialog a while after it came up, as a user pressing
// Escape would, and appends to the file LOG one line when the event loop
// first runs ("ready"), one for each dialog it closes ("dialog <title>") and
// one once the event loop turns again after that ("frame <title of the
// main window>").

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QGenericPlugin>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>

namespace {

constexpr int kTickMs = 20;
// Long enough for what comes meanwhile (a second start ending, its socket
// closing) to be handled by the dialog's own event loop.
constexpr int kAnswerMs = 300;

class DialogAnswerer : public QObject {
  public:
    explicit DialogAnswerer(const QString& log) : log_(log) {
        timer_.setInterval(kTickMs);
        connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
        timer_.start();
    }

  private:
    void tick() {
        if (!ready_) {
            ready_ = true;
            note(QStringLiteral("ready"));
        }
        if (closed_one_) {
            closed_one_ = false;
            note(QStringLiteral("frame ") + main_title());
        }
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) {
            seen_ = nullptr;
            return;
        }
        if (dialog != seen_) {
            seen_ = dialog;
            shown_.start();
            return;
        }
        if (shown_.elapsed() < kAnswerMs) {
            return;
        }
        note(QStringLiteral("dialog ") + dialog->windowTitle());
        seen_ = nullptr;
        closed_one_ = true;
        dialog->reject();
    }

    static QString main_title() {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (qobject_cast<QMainWindow*>(w)) {
                // As shown: the placeholder of the modified mark filled in.
                QString title = w->windowTitle();
                return title.replace(QLatin1String("[*]"), w->isWindowModified()
                                                               ? QLatin1String("*")
                                                               : QLatin1String(""));
            }
        }
        return QString();
    }

    void note(const QString& line) {
        QFile file(log_);
        if (file.open(QIODevice::Append)) {
            file.write(line.toUtf8() + '\n');
        }
    }

    QString log_;
    QTimer timer_;
    QPointer<QDialog> seen_;
    QElapsedTimer shown_;
    bool ready_ = false;
    bool closed_one_ = false;
};

}  // namespace

class AnswerDialogsPlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "answer_dialogs.json")
  public:
    QObject* create(const QString& key, const QString& spec) override {
        return key.compare(QLatin1String("orbanswerdialogs"), Qt::CaseInsensitive) == 0
                   ? new DialogAnswerer(spec)
                   : nullptr;
    }
};

#include "answer_dialogs.moc"
