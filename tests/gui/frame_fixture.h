#pragma once
// A frame on a fresh project, with every dialog and box answered by the
// test: boxes from `answers`, and when it is empty the save question with
// `save_answer` ("Nein" unless a test says otherwise, so that no failing
// test saves over a file it opened) and every other box with its default
// button; the file dialog from `files` (an empty text cancels), the project
// dialog with `project_dialog_answer`.

#include <gtest/gtest.h>

#include <QString>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "model/project.h"
#include "model/variable.h"
#include "platform/message_box.h"
#include "shell/frame.h"
#include "shell/menus.h"
#include "shell/orb_window.h"
#include "shell/qt_platform.h"
#include "shell/shell_state.h"

struct FileDialogCall {
    int mode;
    QString path;  // what the dialog was given
};

// The question before a modified project is closed.
inline constexpr const char* kSaveQuestion = "Sollen eventuelle Änderungen gespeichert werden?";

class FrameFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        previous_ = platform_install(&platform);
        platform.answerer = [this](const QtPlatform::BoxRequest& box) {
            boxes.push_back(box);
            if (answers.empty()) {
                return box.text == QString::fromUtf8(kSaveQuestion)
                           ? save_answer
                           : message_box_default_answer(box.style);
            }
            const int answer = answers.front();
            answers.pop_front();
            return answer;
        };
        project = project_create();
        frame = std::make_unique<Frame>(project);
        frame->file_dialog_hook = [this](QWidget*, int mode, QString& path) {
            file_calls.push_back({mode, path});
            if (files.empty() || files.front().isEmpty()) {
                if (!files.empty()) {
                    files.pop_front();
                }
                return 0;
            }
            path = files.front();
            files.pop_front();
            return 1;
        };
        frame->project_dialog_hook = [this](QWidget*, Project*, bool new_project) {
            project_dialogs.push_back(new_project);
            return project_dialog_answer;
        };
        frame->about_hook = [this](QWidget*) { ++about_calls; };
    }

    void TearDown() override {
        frame.reset();
        project_free(project);
        global_lock_mask = 0;
        clear_modified();
        platform_install(previous_);
    }

    // The texts of the boxes shown so far.
    std::vector<std::string> box_texts() const {
        std::vector<std::string> texts;
        for (const auto& b : boxes) {
            texts.push_back(b.text.toStdString());
        }
        return texts;
    }

    QtPlatform platform;
    std::deque<int> answers;
    // The save question's answer when `answers` has none.
    int save_answer = IDNO;
    std::vector<QtPlatform::BoxRequest> boxes;
    std::deque<QString> files;
    std::vector<FileDialogCall> file_calls;
    std::vector<bool> project_dialogs;
    int project_dialog_answer = 1;
    int about_calls = 0;
    Project* project = nullptr;
    std::unique_ptr<Frame> frame;

  private:
    Platform* previous_ = nullptr;
};

// A window that writes "name:message" (and the wparam for commands) into a
// shared log and answers with `answer`. It shows the menu `menu` and claims
// every command of it.
class LogWindow : public OrbWindow {
  public:
    LogWindow(std::string name, std::vector<std::string>* log, MenuKind menu = MenuKind::Init)
        : name_(std::move(name)), log_(log), menu_(menu) {}
    MsgResult on_message(std::uint32_t msg, WParam wparam, LParam) override {
        std::string entry = name_ + ":" + std::to_string(msg);
        if (msg == WM_COMMAND) {
            entry += "/" + std::to_string(wparam);
        }
        log_->push_back(entry);
        return answer;
    }
    MenuKind menu_kind() const override { return menu_; }
    bool handles_command(int) const override { return menu_ != MenuKind::Init; }
    MsgResult answer = 0;

  private:
    std::string name_;
    std::vector<std::string>* log_;
    MenuKind menu_;
};
