/*
 * Answers the engine's questions and notices with wxWidgets windows, turning its UTF-8 strings
 * into wxString on the way in and the answers back into UTF-8 on the way out. The questions are
 * modal: a dialog lives on the stack, ShowModal blocks, and the result becomes an enum or an
 * optional that is empty on cancel. The information and wait calls work instead on two long-lived
 * windows kept in globals, which create_shared_windows makes on first use and
 * destroy_shared_windows lets go.
 */
#include "app/wx_ui_services.h"

#include "app/info_dialog.h"
#include "app/main_frame.h"
#include "app/new_name_dialog.h"
#include "app/progress_dialog.h"
#include "app/velmor_tree_view.h"
#include "platform/paths.h"
#include "platform/text_codec.h"

#include <wx/app.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/stockitem.h>

// Before there is a main frame this falls back to wx's top window, and without an application
// object the result is null.
wxWindow* dialog_parent() {
    if (g_main_frame) return g_main_frame;
    return wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
}

// The two windows are tested separately, so a repeated call makes just what is missing and ignores
// parent for a window that is already there. The methods below rely on this and use the globals
// straight after the call without a null test.
void create_shared_windows(wxWindow* parent) {
    if (!g_wait_window) {
        g_wait_window = new CProgressDialog(parent);
        g_wait_window->Create();
    }
    if (!g_info_window) g_info_window = new CInfoDialog(parent);
}

// wx can put off deleting a top-level window until idle time, so the globals are cleared at once.
// A later create_shared_windows then makes new windows instead of reaching one that is about to
// go.
void destroy_shared_windows() {
    if (g_wait_window) g_wait_window->Destroy();
    g_wait_window = nullptr;
    if (g_info_window) g_info_window->Destroy();
    g_info_window = nullptr;
}

namespace {

// "*.scn;*.JPG" -> "*.scn;*.SCN;*.jpg;*.JPG": the GTK chooser matches case; patterns without
// letters stay single.
std::string with_both_cases(const std::string& patterns) {
    std::string out;
    size_t start = 0;
    // The end of the string counts as a last semicolon. For "*.scn;*.JPG" (11 characters) the
    // pieces start at 0 and 6, then start becomes 12 and the loop ends.
    while (start <= patterns.size()) {
        size_t end = patterns.find(';', start);
        if (end == std::string::npos) end = patterns.size();
        const std::string one = patterns.substr(start, end - start);
        if (!out.empty()) out += ';';
        const std::string lower = lower_ascii(one), upper = upper_ascii(one);
        out += lower;
        if (upper != lower) out += ';' + upper;
        start = end + 1;
    }
    return out;
}

// wx counts filters from 0 and FileChoice from 1: wx's 2 becomes 3, and a negative index becomes
// the first filter, 1.
int to_filter_index(int wxIndex) { return wxIndex < 0 ? 1 : wxIndex + 1; }

// A Windows dialog took a pattern as the proposed name to list; GTK would show it as a name.
wxString proposed_name(const std::string& name) {
    return name.find_first_of("*?") == std::string::npos ? wxString::FromUTF8(name) : wxString();
}


}  // namespace

wxString chooser_caption(const std::string& caption, bool save) {
    // GTK leaves a chooser without a caption untitled; Windows said what it does.
    if (!caption.empty()) return wxString::FromUTF8(caption);
    return save ? wxGetTranslation("Save As") : wxGetTranslation("Open File");
}

void use_stock_labels(wxMessageDialog& box) {
    // GTK would name its stock buttons in the system's language.
    box.SetYesNoCancelLabels(wxGetStockLabel(wxID_YES), wxGetStockLabel(wxID_NO), wxGetStockLabel(wxID_CANCEL));
    box.SetOKLabel(wxGetStockLabel(wxID_OK));
}

// For "a|*.x|b|*.y||" the closing bars are cut first, since wx wants descriptions and patterns
// strictly in pairs, and the result is "a|*.x;*.X|b|*.y;*.Y".
wxString to_wx_filter(const std::string& filter) {
    std::string f = filter;
    while (!f.empty() && f.back() == '|') f.pop_back();
    // Fields alternate: description, patterns.
    std::string out;
    size_t start = 0;
    for (int field = 0; start <= f.size(); ++field) {
        size_t end = f.find('|', start);
        if (end == std::string::npos) end = f.size();
        const std::string part = f.substr(start, end - start);
        if (field > 0) out += '|';
        // Odd fields hold patterns; the even ones are text shown to the user, so their letters are
        // left alone.
        out += field % 2 ? with_both_cases(part) : part;
        start = end + 1;
    }
    return wxString::FromUTF8(out);
}

MessageAnswer WxUiServices::messageBox(const std::string& text, MessageButtons buttons,
                                       const std::string& caption) {
    long style = wxOK;
    switch (buttons) {
        case MessageButtons::Ok: style = wxOK; break;
        case MessageButtons::OkCancel: style = wxOK | wxCANCEL; break;
        case MessageButtons::YesNo: style = wxYES_NO; break;
        case MessageButtons::YesNoCancel: style = wxYES_NO | wxCANCEL; break;
    }
    wxMessageDialog box(dialog_parent(), wxString::FromUTF8(text),
                        caption.empty() ? wxString("Zelvik") : wxString::FromUTF8(caption), style);
    use_stock_labels(box);
    switch (box.ShowModal()) {
        case wxID_YES: return MessageAnswer::Yes;
        case wxID_NO: return MessageAnswer::No;
        case wxID_CANCEL: return MessageAnswer::Cancel;
        default: return MessageAnswer::Ok;
    }
}

void WxUiServices::infoAddLine(const std::string& line) {
    create_shared_windows(dialog_parent());
    g_info_window->AddLine(wxString::FromUTF8(line));
}

// No window is made here: one that does not exist has no lines to clear.
void WxUiServices::infoClear() {
    if (g_info_window) g_info_window->Clear();
}

void WxUiServices::waitSetCaption(const std::string& caption) {
    create_shared_windows(dialog_parent());
    g_wait_window->SetTitle(wxString::FromUTF8(caption));
}

void WxUiServices::waitSetText(const std::string& text) {
    create_shared_windows(dialog_parent());
    g_wait_window->SetText(wxString::FromUTF8(text));
}

void WxUiServices::waitSetLowerText(const std::string& text) {
    create_shared_windows(dialog_parent());
    g_wait_window->SetLowerText(wxString::FromUTF8(text));
}

void WxUiServices::waitSetProgress(int percent) {
    create_shared_windows(dialog_parent());
    g_wait_window->SetProgress(percent);
}

void WxUiServices::waitShow(bool shown) {
    create_shared_windows(dialog_parent());
    if (shown) {
        g_wait_window->CentreOnScreen();
        g_wait_window->Show();
        // Update paints the window now. Without it the paint would wait for the event loop, which
        // the engine may not return to until its work is done.
        g_wait_window->Update();
    } else {
        g_wait_window->Hide();
    }
}

void WxUiServices::pumpMessages() {
    // The wait window's own pump is preferred while that window exists. Otherwise Yield handles
    // pending events, and true makes a nested call return quietly instead of raising wx's
    // recursion assert.
    if (g_wait_window) g_wait_window->PumpMessages();
    else if (wxTheApp) wxTheApp->Yield(true);
}

std::optional<std::string> WxUiServices::askNewName(const std::string& proposed, const std::string& caption,
                                                    const std::string& prompt) {
    CNewNameDialog dialog(dialog_parent());
    dialog.m_caption = caption.empty() ? wxString::FromUTF8("新名称") : wxString::FromUTF8(caption);
    dialog.m_prompt = wxString::FromUTF8(prompt.empty() ? "请给新面片或新面片群赋予新名称" : prompt.c_str());
    dialog.m_name = wxString::FromUTF8(proposed);
    if (dialog.ShowModal() != wxID_OK) return std::nullopt;
    return std::string(dialog.m_name.utf8_str());
}

std::optional<std::string> WxUiServices::chooseOpenFile(const std::string& caption, const std::string& filter,
                                                        const std::string& folder) {
    wxFileDialog dialog(dialog_parent(), chooser_caption(caption, false), wxString::FromUTF8(folder), wxEmptyString,
                        to_wx_filter(filter), wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (dialog.ShowModal() != wxID_OK) return std::nullopt;
    return std::string(dialog.GetPath().utf8_str());
}

std::optional<std::string> WxUiServices::chooseSaveFile(const std::string& caption, const std::string& filter,
                                                        const std::string& defaultName) {
    wxFileDialog dialog(dialog_parent(), chooser_caption(caption, true), wxString::FromUTF8(folder_of(defaultName)),
                        wxString::FromUTF8(file_name_of(defaultName)), to_wx_filter(filter), wxFD_SAVE);
    if (dialog.ShowModal() != wxID_OK) return std::nullopt;
    return std::string(dialog.GetPath().utf8_str());
}

std::optional<FileChoice> WxUiServices::chooseFileToOpen(const FileChooserRequest& request) {
    // The name need not exist: the commands complete it with the chosen filter's extension, and
    // the readers report a file that is missing.
    wxFileDialog dialog(dialog_parent(), chooser_caption(request.caption, false), wxString::FromUTF8(request.folder),
                        proposed_name(request.fileName), to_wx_filter(request.filter), wxFD_OPEN);
    if (dialog.ShowModal() != wxID_OK) return std::nullopt;
    // The filter goes back with the path because the path may lack an extension that the caller
    // takes from it.
    return FileChoice{std::string(dialog.GetPath().utf8_str()), to_filter_index(dialog.GetFilterIndex())};
}

std::optional<FileChoice> WxUiServices::chooseFileToSave(const FileChooserRequest& request) {
    wxFileDialog dialog(dialog_parent(), chooser_caption(request.caption, true), wxString::FromUTF8(request.folder),
                        proposed_name(request.fileName), to_wx_filter(request.filter), wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() != wxID_OK) return std::nullopt;
    return FileChoice{std::string(dialog.GetPath().utf8_str()), to_filter_index(dialog.GetFilterIndex())};
}

void WxUiServices::requestRedraw() {
    if (!g_main_frame) return;
    // Refresh only marks the view for painting, so several requests before the next paint cost one
    // drawing. False skips erasing the background first.
    if (wxWindow* view = g_main_frame->GetActiveView()) view->Refresh(false);
}

void WxUiServices::rebuildTree() {
    if (g_scene_tree_view) g_scene_tree_view->RebuildTree();
}
