// Dialogs that answer from a script and record every box, in order, with its type.
#pragma once

#include <QString>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "app/dialogs.h"

namespace numquill::test {

struct Box {
  MsgType type;
  std::string text;
  friend bool operator==(const Box&, const Box&) = default;
};

// The boxes one per line, "type: text", for readable comparisons.
inline QString Describe(const std::vector<Box>& boxes) {
  static const char* const names[] = {"warning", "error", "information", "confirmation"};
  QString out;
  for (const Box& b : boxes)
    out += QString("%1: %2\n").arg(names[static_cast<int>(b.type)], QString::fromStdString(b.text));
  return out;
}

class ScriptedDialogs : public Dialogs {
 public:
  std::vector<Box> shown;
  std::deque<MsgResult> answers;                  // for Yes/No questions; No when empty
  std::deque<std::optional<std::string>> inputs;  // nullopt cancels; cancel when empty
  std::deque<std::optional<TColor>> colors;
  std::deque<std::optional<std::string>> files;
  std::vector<TColor> colorsOffered;      // the colour each colour dialog opened with
  std::vector<std::string> filesOffered;  // the name each file dialog offered

  MsgResult MessageDlg(const std::string& text, MsgType type, MsgButtons buttons) override {
    shown.push_back({type, text});
    if (buttons == MsgButtons::Ok) return MsgResult::Ok;
    return Take(answers).value_or(MsgResult::No);
  }
  bool InputQuery(const std::string&, const std::string& prompt, std::string& value) override {
    shown.push_back({MsgType::Confirmation, prompt});
    return Answer(Take(inputs), value);
  }
  bool PickColor(TColor& color) override {
    colorsOffered.push_back(color);
    return Answer(Take(colors), color);
  }
  bool OpenFileName(std::string& fileName) override { return File(fileName); }
  bool SaveFileName(std::string& fileName) override { return File(fileName); }

 private:
  template <class T>
  static std::optional<typename T::value_type::value_type> Take(T& queue) {
    if (queue.empty()) return std::nullopt;
    auto front = queue.front();
    queue.pop_front();
    return front;
  }
  static std::optional<MsgResult> Take(std::deque<MsgResult>& queue) {
    if (queue.empty()) return std::nullopt;
    const MsgResult front = queue.front();
    queue.pop_front();
    return front;
  }
  template <class V>
  static bool Answer(const std::optional<V>& answer, V& out) {
    if (!answer) return false;
    out = *answer;
    return true;
  }
  bool File(std::string& fileName) {
    filesOffered.push_back(fileName);
    return Answer(Take(files), fileName);
  }
};

}  // namespace numquill::test
