#include "platform/ui_services.h"

namespace {
// Lives as long as the process, so its recorded calls and leftover answers survive installing
// other services and coming back; reset() empties them.
ScriptedUiServices g_builtin_services;
UiServices* g_services = &g_builtin_services;
}  // namespace

UiServices& ui_services() { return *g_services; }

void set_ui_services(UiServices* services) {
    // g_services is never null, which lets ui_services() dereference it unchecked. Just the
    // pointer is kept, so an installed object must outlive its use here.
    g_services = services ? services : &g_builtin_services;
}

MessageAnswer ScriptedUiServices::messageBox(const std::string& text, MessageButtons buttons,
                                             const std::string& caption) {
    calls.push_back({"message", text, static_cast<int>(buttons)});
    (void)caption;
    // A queued answer is returned as it stands, without a check against the buttons: a queued No
    // comes back even from an Ok box.
    if (!answers.empty()) {
        MessageAnswer a = answers.front();
        answers.pop_front();
        return a;
    }
    return (buttons == MessageButtons::YesNo || buttons == MessageButtons::YesNoCancel)
               ? MessageAnswer::Yes
               : MessageAnswer::Ok;
}

void ScriptedUiServices::infoAddLine(const std::string& line) { calls.push_back({"info", line}); }
void ScriptedUiServices::infoClear() { calls.push_back({"info_clear", ""}); }
void ScriptedUiServices::waitSetCaption(const std::string& c) { calls.push_back({"wait_caption", c}); }
void ScriptedUiServices::waitSetText(const std::string& t) { calls.push_back({"wait_text", t}); }
void ScriptedUiServices::waitSetLowerText(const std::string& t) { calls.push_back({"wait_lower", t}); }
void ScriptedUiServices::waitSetProgress(int p) { calls.push_back({"wait_progress", "", p}); }
void ScriptedUiServices::waitShow(bool s) { calls.push_back({"wait_show", "", s ? 1 : 0}); }
void ScriptedUiServices::pumpMessages() {}

std::optional<std::string> ScriptedUiServices::askNewName(const std::string& proposed,
                                                          const std::string& caption,
                                                          const std::string& prompt) {
    calls.push_back({"ask_name", proposed});
    // A prompt gets an entry of its own, so one question adds one or two records to calls.
    if (!prompt.empty()) calls.push_back({"ask_name_prompt", prompt});
    (void)caption;
    // An empty queue and a queued nullopt both cancel, but the latter is used up: with {nullopt,
    // "B"} the first question is cancelled and the second returns "B".
    if (names.empty()) return std::nullopt;
    auto n = names.front();
    names.pop_front();
    return n;
}

std::optional<std::string> ScriptedUiServices::chooseOpenFile(const std::string& caption,
                                                              const std::string& filter,
                                                              const std::string& folder) {
    calls.push_back({"choose_open", caption + "|" + filter + "|" + folder});
    if (files.empty()) return std::nullopt;
    auto f = files.front();
    files.pop_front();
    return f;
}

std::optional<std::string> ScriptedUiServices::chooseSaveFile(const std::string& caption,
                                                              const std::string& filter,
                                                              const std::string& defaultName) {
    calls.push_back({"choose_save", caption + "|" + filter + "|" + defaultName});
    // Open and save choosers draw on the same queue, so paths must be queued in the order the
    // dialogs appear.
    if (files.empty()) return std::nullopt;
    auto f = files.front();
    files.pop_front();
    return f;
}

std::optional<FileChoice> UiServices::chooseFileToOpen(const FileChooserRequest& request) {
    auto path = chooseOpenFile(request.caption, request.filter, request.folder);
    if (!path) return std::nullopt;
    return FileChoice{*path, 1};
}

std::optional<FileChoice> UiServices::chooseFileToSave(const FileChooserRequest& request) {
    // A '*' marks a pattern, not a name. With folder "/a", "b.scn" is proposed as "/a/b.scn" and
    // "*.scn" as "/a/".
    const std::string name =
        request.fileName.find('*') == std::string::npos ? request.fileName : std::string();
    auto path = chooseSaveFile(request.caption, request.filter,
                               request.folder.empty() ? name : request.folder + "/" + name);
    if (!path) return std::nullopt;
    return FileChoice{*path, 1};
}

namespace {
// Takes one entry from each non-empty queue per dialog, cancelled or not, which keeps paths and
// filters paired. With files {nullopt, "/a"} and filterIndexes {2, 3}, the first dialog cancels
// and drops 2, the second returns "/a" under filter 3.
std::optional<FileChoice> next_scripted_choice(ScriptedUiServices& ui) {
    std::optional<FileChoice> choice;
    if (!ui.files.empty()) {
        if (ui.files.front()) choice = FileChoice{*ui.files.front(), 1};
        ui.files.pop_front();
    }
    if (!ui.filterIndexes.empty()) {
        if (choice) choice->filterIndex = ui.filterIndexes.front();
        ui.filterIndexes.pop_front();
    }
    return choice;
}
}  // namespace

std::optional<FileChoice> ScriptedUiServices::chooseFileToOpen(const FileChooserRequest& request) {
    calls.push_back({"choose_open", request.caption + "|" + request.filter + "|" + request.folder});
    fileRequests.push_back(request);
    return next_scripted_choice(*this);
}

std::optional<FileChoice> ScriptedUiServices::chooseFileToSave(const FileChooserRequest& request) {
    // The text ends in the folder, where chooseSaveFile records the default name; the proposed
    // name is found in fileRequests.
    calls.push_back({"choose_save", request.caption + "|" + request.filter + "|" + request.folder});
    fileRequests.push_back(request);
    return next_scripted_choice(*this);
}

void ScriptedUiServices::requestRedraw() { ++redraws; }
void ScriptedUiServices::rebuildTree() { ++treeRebuilds; }

std::vector<std::string> ScriptedUiServices::texts(const std::string& kind) const {
    std::vector<std::string> out;
    for (const auto& c : calls)
        if (c.kind == kind) out.push_back(c.text);
    return out;
}

// Clears records and queues alike, but leaves the installed services as they are.
void ScriptedUiServices::reset() {
    calls.clear();
    answers.clear();
    names.clear();
    files.clear();
    filterIndexes.clear();
    fileRequests.clear();
    redraws = 0;
    treeRebuilds = 0;
}
