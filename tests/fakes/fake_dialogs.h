#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "core/ports.h"

namespace vibspec::testing {

// Answers the file dialogs from queues and records every message, note and initial directory.
class FakeDialogs : public Dialogs {
 public:
  void show_message(const std::string& text) override { messages.push_back(text); }
  std::optional<std::string> open_file(const std::string& initial_dir) override {
    initial_dirs.push_back(initial_dir);
    return next(open_answers);
  }
  std::optional<std::string> save_file(const std::string& initial_dir) override {
    initial_dirs.push_back(initial_dir);
    return next(save_answers);
  }
  void show_note(const std::string& text) override { notes.push_back(text); }
  // Answers from the same queue; counts the questions that would ask before replacing a file.
  std::optional<std::string> save_file_asking(const std::string& initial_dir) override {
    ++asking_saves;
    return save_file(initial_dir);
  }
  // Answers from choose_answers (nullopt, a cancel, when it is empty); records each question and
  // its items.
  std::optional<std::size_t> choose_item(const std::string& question,
                                         const std::vector<std::string>& items,
                                         std::size_t) override {
    questions.push_back(question);
    choices_shown.push_back(items);
    if (choose_answers.empty()) return std::nullopt;
    const auto answer = choose_answers.front();
    choose_answers.pop_front();
    return answer;
  }

  std::deque<std::optional<std::string>> open_answers;
  std::deque<std::optional<std::string>> save_answers;
  std::deque<std::optional<std::size_t>> choose_answers;
  std::vector<std::string> questions;
  std::vector<std::vector<std::string>> choices_shown;
  std::vector<std::string> messages;
  std::vector<std::string> notes;
  std::vector<std::string> initial_dirs;
  int asking_saves = 0;

 private:
  static std::optional<std::string> next(std::deque<std::optional<std::string>>& queue) {
    if (queue.empty()) return std::nullopt;
    auto answer = queue.front();
    queue.pop_front();
    return answer;
  }
};

}  // namespace vibspec::testing
