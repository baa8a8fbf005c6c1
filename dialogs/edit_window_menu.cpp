/*
 * Builds the menu bar of the 2D edit windows and ties its two display switches to global flags.
 * The flags are shared state: frames bound here show and flip the same pair, while a switch calls
 * just the redraw given for its own frame. Entries and handlers meet through wx_id, so an id has
 * to pass through it on both sides.
 */
#include "dialogs/edit_window_menu.h"

#include <wx/frame.h>
#include <wx/menu.h>

#include <cstdint>

#include "widgets/menu_commands.h"
#include "render/anim_edit_ruler.h"

namespace {

wxString text(const char* s) { return wxString::FromUTF8(s); }

}  // namespace

wxMenuBar* make_edit_window_menu_bar(bool withRotate) {
    auto* edit = new wxMenu;
    edit->Append(wx_id(kCmdSelect2D), text("选择"));
    edit->Append(wx_id(kCmdGridSize), text("网格尺寸"));
    auto* view = new wxMenu;
    view->Append(wx_id(kCmdViewMove), text("移动"));
    view->Append(wx_id(kCmdViewZoom), text("缩放"));
    auto* display = new wxMenu;
    display->Append(wx_id(kCmdShowVertices2D), text("顶点"));
    display->Append(wx_id(kCmdSnapToGrid), text("格点抓靠"));
    display->AppendCheckItem(wx_id(kEditWindowShowTexture), text("贴图"));
    display->AppendCheckItem(wx_id(kEditWindowShowGrid), text("网格"));
    auto* transform = new wxMenu;
    transform->Append(wx_id(kCmdMoveSelected), text("移动"));
    transform->Append(wx_id(kCmdScaleSelected), text("缩放"));
    if (withRotate) transform->Append(wx_id(kCmdRotateSelected), text("转动"));
    auto* bar = new wxMenuBar;
    bar->Append(edit, text("编辑"));
    bar->Append(view, text("视景"));
    bar->Append(display, text("显示"));
    bar->Append(transform, text("变换"));
    return bar;
}

void bind_edit_window_switches(wxFrame* frame, std::function<void()> redraw) {
    // An empty handler that does not skip ends the event here, so the command cannot travel on to
    // a parent window.
    frame->Bind(wxEVT_MENU, [](wxCommandEvent&) {}, wx_id(kCmdGridSize));
    frame->Bind(wxEVT_MENU, [](wxCommandEvent&) {}, wx_id(kCmdSnapToGrid));
    auto toggle = [frame, &redraw](int id, int32_t& flag) {
        // redraw is copied because the handler outlives this call; flag refers to a global, so the
        // reference stays valid.
        frame->Bind(wxEVT_MENU, [redraw, &flag](wxCommandEvent&) {
            flag = !flag;
            redraw();
        }, wx_id(id));
        frame->Bind(wxEVT_UPDATE_UI, [&flag](wxUpdateUIEvent& event) { event.Check(flag != 0); }, wx_id(id));
    };
    toggle(kEditWindowShowTexture, g_show_texture_2d);
    toggle(kEditWindowShowGrid, g_show_grid_2d);
}
