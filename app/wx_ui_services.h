// The engine's user services over the program's windows: message boxes, the information and
// wait windows, the new-name question and the file choosers.
#pragma once

#include "platform/ui_services.h"

#include <wx/string.h>

class wxMessageDialog;
class wxWindow;

class WxUiServices : public UiServices {
public:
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
    // One modal question: Cancel (or the close box) gives nullopt, OK the typed text, whatever
    // it is. It never asks again; a caller that still finds a clash decides what follows.
    std::optional<std::string> askNewName(const std::string& proposed, const std::string& caption,
                                          const std::string& prompt = "") override;
    std::optional<std::string> chooseOpenFile(const std::string& caption, const std::string& filter,
                                              const std::string& folder) override;
    std::optional<std::string> chooseSaveFile(const std::string& caption, const std::string& filter,
                                              const std::string& defaultName) override;
    // wxFileDialog in the request's folder; a save dialog asks before it replaces a file.
    std::optional<FileChoice> chooseFileToOpen(const FileChooserRequest& request) override;
    std::optional<FileChoice> chooseFileToSave(const FileChooserRequest& request) override;
    void requestRedraw() override;
    // The scene tree's CVelmorTreeView::RebuildTree; nothing while there is no tree.
    void rebuildTree() override;
};

// The parent for the program's dialogs: the main frame while it exists.
wxWindow* dialog_parent();
// Makes the information and wait windows when they are missing (the first 3D view does this).
void create_shared_windows(wxWindow* parent);
// Deletes them (the perspective view's end does this for the wait window).
void destroy_shared_windows();
// An MFC-style filter "a|*.x|b|*.y||" as wx takes it: no empty trailing fields, and each
// "*.ext" pattern also in capitals, since GTK matches patterns with their letter case and the
// Windows dialogs did not.
wxString to_wx_filter(const std::string& filter);
// A file chooser's title: the caption asked for, else what the chooser does (打开文件, 另存为).
wxString chooser_caption(const std::string& caption, bool save);
// A message box's buttons named by the toolkit's catalogue (是, 否, 取消, 确认).
void use_stock_labels(wxMessageDialog& box);
