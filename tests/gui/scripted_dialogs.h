// Dialogs that answer from a script and record every box, in order, with its kind.
#pragma once

#include <QString>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/dialogs.h"

namespace numquill::test {

// One recorded box. Equality compares both kind and text, so a test can match a whole sequence of
// boxes at once.
struct Box {
  std::string kind;  // warning, error, information, confirmation, message, input, size, about
  std::string text;
  Box(std::string k, std::string t) : kind(std::move(k)), text(std::move(t)) {}
  Box(MsgType type, std::string t) : kind(Kind(type)), text(std::move(t)) {}
  // The enum value is the index into names, so the strings must keep the order of MsgType's
  // enumerators, and a new enumerator needs its own entry here.
  static std::string Kind(MsgType type) {
    static const char* const names[] = {"warning", "error", "information", "confirmation"};
    return names[static_cast<int>(type)];
  }
  friend bool operator==(const Box&, const Box&) = default;
};

// The boxes one per line, "kind: text", for readable comparisons.
inline QString Describe(const std::vector<Box>& boxes) {
  QString out;
  for (const Box& b : boxes) out += QString::fromStdString(b.kind + ": " + b.text + "\n");
  return out;
}

// Each queue is consumed from the front, one entry per dialog, so a test fills it before
// triggering the command. A new instance cancels or declines whatever it is asked, except printing
// and plain Ok boxes.
class ScriptedDialogs : public Dialogs {
 public:
  std::vector<Box> shown;
  std::deque<MsgResult> answers;                  // for Yes/No questions; No when empty
  std::deque<std::optional<std::string>> inputs;  // nullopt cancels; cancel when empty
  std::deque<std::optional<TColor>> colors;
  std::deque<std::optional<std::string>> files;
  std::deque<std::optional<std::pair<int, int>>> sizes;
  std::deque<std::optional<GenerateOptions>> puzzles;
  std::vector<TColor> colorsOffered;      // the colour each colour dialog opened with
  std::vector<std::string> filesOffered;  // the name each file dialog offered

  // An Ok-only box takes nothing from answers. With answers holding just Yes, an Ok warning
  // followed by two questions returns Ok, Yes, No.
  MsgResult MessageDlg(const std::string& text, MsgType type, MsgButtons buttons) override {
    shown.emplace_back(type, text);
    if (buttons == MsgButtons::Ok) return MsgResult::Ok;
    if (answers.empty()) return MsgResult::No;
    const MsgResult answer = answers.front();
    answers.pop_front();
    return answer;
  }
  void ShowMessage(const std::string& text) override { shown.emplace_back("message", text); }
  bool InputQuery(const std::string& caption, const std::string& prompt,
                  std::string& value) override {
    // Recorded before Answer overwrites value, so the text shows what the prompt offered, not what
    // was typed.
    shown.emplace_back("input", caption + " | " + prompt + " | " + value);
    return Answer(inputs, value);
  }
  // Leaves no entry in shown; only colorsOffered tells that the dialog opened.
  bool PickColor(TColor& color) override {
    colorsOffered.push_back(color);
    return Answer(colors, color);
  }
  bool OpenFileName(std::string& fileName) override { return File(fileName); }
  bool SaveFileName(std::string& fileName) override { return File(fileName); }
  bool SelectPuzzleSize(int& boxWidth, int& boxHeight) override {
    shown.emplace_back("size", "");
    // Answer fills one object, so the pair is split afterwards; on cancel the caller's sizes stay
    // as they were.
    std::pair<int, int> chosen;
    if (!Answer(sizes, chosen)) return false;
    boxWidth = chosen.first;
    boxHeight = chosen.second;
    return true;
  }
  void ShowAbout() override { shown.emplace_back("about", ""); }
  // Draws on the same files queue as open and save, but is logged in shown rather than
  // filesOffered.
  bool ExportFileName(std::string& fileName) override {
    shown.emplace_back("export", "");
    return Answer(files, fileName);
  }
  bool PrintImage(const QImage& page) override {
    shown.emplace_back("print", "");
    printed.push_back(page);
    return true;
  }
  std::vector<QImage> printed;
  bool NewPuzzle(GenerateOptions& options, bool& seedGiven) override {
    shown.emplace_back("new puzzle", "");
    // Set even when the script cancels.
    seedGiven = true;
    return Answer(puzzles, options);
  }

 private:
  // False means cancelled, and out is then untouched. A scripted nullopt is used up: {nullopt, 5}
  // cancels the first call and gives 5 to the second.
  template <class V>
  static bool Answer(std::deque<std::optional<V>>& queue, V& out) {
    if (queue.empty()) return false;
    // Copied, because pop_front destroys the element that front refers to.
    const std::optional<V> answer = queue.front();
    queue.pop_front();
    if (!answer) return false;
    out = *answer;
    return true;
  }
  bool File(std::string& fileName) {
    filesOffered.push_back(fileName);
    return Answer(files, fileName);
  }
};

}  // namespace numquill::test
