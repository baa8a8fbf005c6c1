// The engine's only road to the user: message boxes, the information and wait windows,
// the new-name question, file choosers and the redraw and tree-rebuild hooks.
// The program installs the wx implementation; tests install ScriptedUiServices.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MessageAnswer { Ok, Cancel, Yes, No };

// A file dialog as the commands describe it. The filter has the Windows form
// "description|*.x|description|*.y||"; folder is the local folder the dialog starts in; fileName
// is the proposed name (a pattern such as "*.scn" proposes no name).
struct FileChooserRequest {
    std::string caption;
    std::string filter;
    std::string folder;
    std::string fileName;
};
// The chosen full path and the filter it was chosen under, 1 for the first.
struct FileChoice {
    std::string path;
    int filterIndex = 1;
};

class UiServices {
public:
    virtual ~UiServices() = default;

    // A modal message box; returns the button pressed.
    virtual MessageAnswer messageBox(const std::string& text, MessageButtons buttons,
                                     const std::string& caption) = 0;

    // The information window: appends one line and shows the window; Clear empties the list.
    virtual void infoAddLine(const std::string& line) = 0;
    virtual void infoClear() = 0;

    // The wait window: caption, message text, lower text line, progress 0..100, shown or hidden.
    virtual void waitSetCaption(const std::string& caption) = 0;
    virtual void waitSetText(const std::string& text) = 0;
    virtual void waitSetLowerText(const std::string& text) = 0;
    virtual void waitSetProgress(int percent) = 0;
    virtual void waitShow(bool shown) = 0;
    // Dispatches pending window messages so that the windows repaint during long work.
    virtual void pumpMessages() = 0;

    // The new-name question: the proposed text in, the typed text out, nullopt on Cancel.
    // An empty prompt shows the dialog's own.
    virtual std::optional<std::string> askNewName(const std::string& proposed,
                                                  const std::string& caption,
                                                  const std::string& prompt = "") = 0;

    // File choosers; filter is "description|*.ext;*.ext2|..."; nullopt on Cancel.
    virtual std::optional<std::string> chooseOpenFile(const std::string& caption,
                                                      const std::string& filter,
                                                      const std::string& folder) = 0;
    virtual std::optional<std::string> chooseSaveFile(const std::string& caption,
                                                      const std::string& filter,
                                                      const std::string& defaultName) = 0;
    // The same with the chosen filter reported; a save chooser asks before it replaces a file.
    // The defaults forward to the two above and report filter 1.
    virtual std::optional<FileChoice> chooseFileToOpen(const FileChooserRequest& request);
    virtual std::optional<FileChoice> chooseFileToSave(const FileChooserRequest& request);

    // Redraw the active view; rebuild the scene tree from the scene tables.
    virtual void requestRedraw() = 0;
    virtual void rebuildTree() = 0;
};

// The installed services; ScriptedUiServices until the program installs its own.
UiServices& ui_services();
// Installs services (not owned); nullptr restores the built-in scripted one.
void set_ui_services(UiServices* services);

// Shorthands for the commonest calls.
inline void message_box_ok(const std::string& text) {
    ui_services().messageBox(text, MessageButtons::Ok, "");
}
inline MessageAnswer message_box_yes_no(const std::string& text) {
    return ui_services().messageBox(text, MessageButtons::YesNo, "");
}

// Records every call and answers from preset queues. With an empty queue a message box
// answers its first button (Ok or Yes), a name question and a file chooser answer Cancel.
class ScriptedUiServices : public UiServices {
public:
    struct Call {
        std::string kind;  // "message", "info", "info_clear", "wait_caption", "wait_text", ...
        std::string text;
        int value = 0;     // message buttons, progress percent, shown flag
    };

    std::vector<Call> calls;
    std::deque<MessageAnswer> answers;
    std::deque<std::optional<std::string>> names;
    std::deque<std::optional<std::string>> files;
    // The filter each chosen file is reported under (1 when the queue is empty).
    std::deque<int> filterIndexes;
    // Every request made of the two filter-reporting choosers, in order.
    std::vector<FileChooserRequest> fileRequests;
    int redraws = 0;
    int treeRebuilds = 0;

    MessageAnswer messageBox(const std::string& text, MessageButtons buttons,
                             const std::string& caption) override;
    void infoAddLine(const std::string& line) override;
    void infoClear() override;
    void waitSetCaption(const std::string& caption) override;
    void waitSetText(const std::string& text) override;
    void waitSetLowerText(const std::string& text) override;
    void waitSetProgress(int percent) override;
    void waitShow(bool shown) override;
    void pumpMessages() override;
    std::optional<std::string> askNewName(const std::string& proposed, const std::string& caption,
                                          const std::string& prompt = "") override;
    std::optional<std::string> chooseOpenFile(const std::string& caption, const std::string& filter,
                                              const std::string& folder) override;
    std::optional<std::string> chooseSaveFile(const std::string& caption, const std::string& filter,
                                              const std::string& defaultName) override;
    std::optional<FileChoice> chooseFileToOpen(const FileChooserRequest& request) override;
    std::optional<FileChoice> chooseFileToSave(const FileChooserRequest& request) override;
    void requestRedraw() override;
    void rebuildTree() override;

    // Texts of the recorded calls of one kind, in order.
    std::vector<std::string> texts(const std::string& kind) const;
    void reset();
};
