#pragma once
// One quiet evaluation of the project at its present inputs
// (engine/quiet_eval.h, surface/rule_activity.h), shared by every window
// that shows what the rules do now: the rule views' firing grades and the
// window "Regelaktivität". It is made when the first of them asks after
// something changed (a notification of the project's hub, among them each
// step of a run; another value of an input; the model's revision) and kept
// until the next change, so the project is evaluated once per change however
// many windows look. Nothing in the model changes.
//
// The windows that listen hear of a change with the next turn of the event
// loop, once however many changes came.

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/quiet_eval.h"
#include "model/change_hub.h"

struct Project;

class QuietFeed : public QObject {
    Q_OBJECT
  public:
    static QuietFeed& instance();

    // The evaluation at the project's present inputs, made anew when
    // anything changed since the last one (it may have stopped early:
    // QuietResult::ok, error).
    const QuietResult& evaluation(const Project* project);
    // How many evaluations evaluation() has made.
    std::uint64_t evaluations() const { return evaluations_; }

    // A listener: the project it shows (asked whenever the feed looks for
    // the project to follow; null for none) and what it does on a change
    // (which may not add or remove listeners). The id forgets it.
    using Id = std::uint64_t;
    Id listen(std::function<const Project*()> project, std::function<void()> changed);
    void forget(Id id);

  private:
    QuietFeed();
    // Listens to the hub of the listeners' project.
    void follow();
    void changed();
    void tell();
    void watch();

    struct Key {
        const Project* project = nullptr;
        std::uint64_t generation = 0;
        std::uint64_t revision = 0;
        std::int16_t running = 0;
        std::vector<std::uint16_t> inputs;
        bool operator==(const Key&) const = default;
    };
    Key key_of(const Project* project) const;

    struct Listener {
        Id id;
        std::function<const Project*()> project;
        std::function<void()> changed;
    };
    std::vector<Listener> listeners_;
    Id next_id_ = 1;
    Subscription subscription_;
    const Project* followed_ = nullptr;
    QTimer pending_;
    QTimer watch_;
    std::uint64_t generation_ = 0;
    Key watched_;
    Key evaluated_;
    bool have_result_ = false;
    QuietResult result_;
    std::uint64_t evaluations_ = 0;
};
