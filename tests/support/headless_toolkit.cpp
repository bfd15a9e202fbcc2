/*
 * Plays the user's part from scripts and records what the job shows or reports. Each dialog shown
 * takes one answer from its queue, and an empty queue counts as a cancel. Hooks run inside the
 * call that triggers them, so a test can act in the middle of a job step.
 */
#include "support/headless_toolkit.h"

#include <exception>

namespace headless {

namespace {

// Takes the next scripted answer into `into`; false for a cancel or when the
// script has run out.
bool NextAnswer(std::deque<std::optional<Text>>& answers, Text& into) {
  if (answers.empty()) return false;
  const std::optional<Text> answer = answers.front();
  answers.pop_front();
  // A cancel uses up its entry but leaves `into` as it was, so the earlier file name or folder
  // stays.
  if (!answer) return false;
  into = *answer;
  return true;
}

}  // namespace

bool FileDialog::Execute() {
  ++shown;
  return NextAnswer(answers, fileName);
}

bool FolderDialog::BrowseForFolder(const Text& title, Text& folder) {
  // Logged first, because the answer overwrites `folder`.
  calls.push_back({title, folder});
  return NextAnswer(answers, folder);
}

void App::ProcessMessages() {
  ++processMessagesCalls;
  if (onProcessMessages) onProcessMessages();
}

void App::MessageBox(const Text& text, const Text& caption, tk::TMsgIcon icon) {
  Message m{text, caption, icon};
  if (onMessage) onMessage(m);
  messages.push_back(m);
}

void App::ShowException(const Text& message) { MessageBox(message, title, tk::TMsgIcon::Error); }

void App::ShowMessage(const Text& text) {
  Message m{text, title, std::nullopt};
  if (onMessage) onMessage(m);
  messages.push_back(m);
}

void Form::Close() {
  ++closeRequests;
  // Without a handler the form closes; a handler refuses by clearing the flag.
  bool canClose = true;
  if (closeQuery) closeQuery(canClose);
  if (canClose) ++closed;
}

void DesktopRecorder::BusyChanged(bool busy) { Note(busy ? "busy" : "idle"); }

void DesktopRecorder::ProgressChanged(int position, int min, int max) {
  // A bar from 10 to 110 standing at 35 is noted as "progress 25/100".
  Note("progress " + std::to_string(position - min) + "/" + std::to_string(max - min));
}

void DesktopRecorder::JobEnded(bool succeeded) { Note(succeeded ? "ended ok" : "ended failed"); }

TFormControls Window::Controls() {
  return TFormControls{form,          SourceEdit,  OpenButton,       FormatRadioGroup,
                       ConvertButton, CloseButton, ProgressGroupBox, ProgressBar,
                       Timer,         OpenDialog};
}

}  // namespace headless
