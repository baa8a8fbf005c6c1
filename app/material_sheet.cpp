/*
 * Edits materials, names, textures and further settings of walls, cloth panels, scene objects and
 * character segments in a tool window with four notebook pages. A shared page base holds the
 * common controls; the item number m_first and the flag m_all define its scope, and the hooks
 * EditTargets and TextureTargets turn that scope into pointers to the live records. Handlers write
 * straight into those records and redraw the view, while Load goes the other way, with m_loading
 * set so that filling a control does not write back. The open functions create or reuse the
 * window, release every page from an earlier lock, then choose the page, select the item and lock
 * the scope, in that order.
 */
#include "app/material_sheet.h"

#include <algorithm>
#include <type_traits>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/colordlg.h>
#include <wx/notebook.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "app/main_frame.h"
#include "app/velmor_doc.h"
#include "app/velmor_tree_view.h"
#include "dialogs/texture_dialog.h"
#include "garment/cloth_records.h"
#include "platform/text_codec.h"
#include "platform/ui_services.h"
#include "render/render_globals.h"
#include "render/texture_manager.h"
#include "scene/billboards.h"
#include "scene/character.h"
#include "scene/scene_object.h"
#include "scene/selection.h"
#include "scene/selection_walk.h"
#include "scene/texture_apply.h"
#include "scene/wall.h"

namespace {

// Labels, record names and paths are UTF-8 byte strings here. FromUTF8 gives an empty string for
// bytes that are not valid UTF-8, and c_str() ends the text at the first zero byte.
wxString text(const std::string& s) { return wxString::FromUTF8(s.c_str()); }
std::string utf8(const wxString& s) { return std::string(s.utf8_str()); }

// Slider rows: label, range, tick.
struct SliderRow {
    const char* label;
    int low, high, tick;
};
// The row order is a contract: Load fills the sliders as specular, transparency, fuzziness,
// shininess, and OnSliders reads them back by the same indexes. Moving a row means changing both
// of them too.
constexpr SliderRow kSliderRows[4] = {
    {"反光度", 0, kSpecularMax, 4},
    {"透明度", 0, kPercentMax, 10},
    {"磨沙度", 0, kPercentMax, 10},
    {"反光指数", kShininessMin, kPercentMax, 5},
};

// Goes through wxString::Format with an int, so a changed wording must keep exactly one %d.
const char* const kMissingObject = " 编号为 %d 的物体不存在或已被删除!";

// The first record's material for loading the controls.
template <typename F>
void with_first(const CMaterialPage::Targets& t, F&& f) {
    // Objects win when both lists are filled. With no target f is not called, so the controls keep
    // what they showed before. Because f is handed either record type, it must be a generic lambda
    // that compiles for SceneObject and for ClothPanel.
    if (!t.objects.empty()) f(*t.objects.front());
    else if (!t.panels.empty()) f(*t.panels.front());
}

// Every material record of the targets, objects and panels alike.
template <typename F>
void for_each_material(const CMaterialPage::Targets& t, F&& f) {
    // f is instantiated for both record types, so it can only use fields that both have under the
    // same name, such as diffuse and ambient.
    for (SceneObject* o : t.objects) f(*o);
    for (ClothPanel* p : t.panels) f(*p);
}

// The whole table of first..last from the page's numbers.
std::pair<int, int> range_of(const CMaterialPage& page, int count) {
    // With 12 items and m_all set this gives {1, 12}; with m_all clear and m_first 5 it gives {5,
    // 5}. An empty table with m_all set gives {1, 0}, a range whose end lies before its start.
    return page.m_all ? std::pair{1, count} : std::pair{page.m_first, page.m_first};
}

}  // namespace

MaterialColourChooser& material_colour_chooser() {
    // Built on first use and returned by reference, so a caller can assign another chooser in
    // place of the dialog. An empty optional means the user cancelled and no colour may be
    // written.
    static MaterialColourChooser chooser = [](wxWindow* parent, ColourBytes start) -> std::optional<ColourBytes> {
        wxColourData data;
        data.SetColour(wxColour(start.red, start.green, start.blue));
        wxColourDialog dialog(parent, &data);
        if (dialog.ShowModal() != wxID_OK) return std::nullopt;
        const wxColour c = dialog.GetColourData().GetColour();
        return ColourBytes{c.Red(), c.Green(), c.Blue()};
    };
    return chooser;
}

// ---- shared page ------------------------------------------------------------------------------

CMaterialPage::CMaterialPage(wxWindow* parent, const char* allLabel, bool wrapNumbers) : wxPanel(parent) {
    m_column = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(this, wxID_ANY, text("编号")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    // The range starts as 1..1; Load widens it to the item count. With wxSP_WRAP a step past the
    // last number goes on at the first one.
    m_number = new wxSpinCtrl(this, wxID_ANY, "1", wxDefaultPosition, wxSize(130, -1),
                              wxSP_ARROW_KEYS | (wrapNumbers ? wxSP_WRAP : 0), 1, 1, 1);
    row->Add(m_number, 0, wxRIGHT, 8);
    m_allBox = new wxCheckBox(this, wxID_ANY, text(allLabel));
    row->Add(m_allBox, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    m_active = new wxCheckBox(this, wxID_ANY, text("活跃的"));
    row->Add(m_active, 0, wxALIGN_CENTER_VERTICAL);
    m_column->Add(row, 0, wxALL, 6);

    auto* names = new wxBoxSizer(wxHORIZONTAL);
    names->Add(new wxStaticText(this, wxID_ANY, text("名称")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    m_name = new wxTextCtrl(this, wxID_ANY, "", wxDefaultPosition, wxSize(200, -1));
    names->Add(m_name, 1, wxRIGHT, 8);
    names->Add(new wxStaticText(this, wxID_ANY, text("顶点")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 2);
    m_vertices = new wxStaticText(this, wxID_ANY, "0");
    names->Add(m_vertices, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    names->Add(new wxStaticText(this, wxID_ANY, text("三角形")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 2);
    m_triangles = new wxStaticText(this, wxID_ANY, "0");
    names->Add(m_triangles, 0, wxALIGN_CENTER_VERTICAL);
    m_column->Add(names, 0, wxLEFT | wxRIGHT | wxBOTTOM, 6);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    m_diffuse = new wxButton(this, wxID_ANY, text("本色"));
    m_ambient = new wxButton(this, wxID_ANY, text("自发光色"));
    m_texture = new wxButton(this, wxID_ANY, text("贴图文件"));
    for (wxButton* b : {m_diffuse, m_ambient, m_texture}) buttons->Add(b, 0, wxRIGHT, 6);
    // The UV editors come with their own windows; until then their buttons stay disabled.
    auto* uv = new wxButton(this, wxID_ANY, text("UV图"));
    uv->Disable();
    buttons->Add(uv, 0, wxRIGHT, 6);
    m_textureName = new wxStaticText(this, wxID_ANY, "", wxDefaultPosition, wxSize(160, -1));
    buttons->Add(m_textureName, 0, wxALIGN_CENTER_VERTICAL);
    m_column->Add(buttons, 0, wxLEFT | wxRIGHT | wxBOTTOM, 6);

    auto* sliders = new wxFlexGridSizer(2, 4, 8);
    for (int k = 0; k < 4; ++k) {
        const SliderRow& r = kSliderRows[k];
        sliders->Add(new wxStaticText(this, wxID_ANY, text(r.label)), 0, wxALIGN_CENTER_VERTICAL);
        m_sliders[k] = new wxSlider(this, wxID_ANY, r.low, r.low, r.high, wxDefaultPosition, wxSize(200, -1),
                                    wxSL_HORIZONTAL | wxSL_AUTOTICKS);
        m_sliders[k]->SetTickFreq(r.tick);
        m_sliders[k]->Bind(wxEVT_SLIDER, [this](wxCommandEvent&) { OnSliders(); });
        sliders->Add(m_sliders[k]);
    }
    m_column->Add(sliders, 0, wxALL, 6);
    SetSizer(m_column);

    m_diffuse->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnDiffuse(); });
    m_ambient->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnAmbient(); });
    m_texture->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnTexture(); });
    m_active->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnActive(); });
    m_allBox->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnAllItems(); });
    m_number->Bind(wxEVT_SPINCTRL, [this](wxSpinEvent& e) { OnNumber(e.GetPosition()); });
    // Typing in the field raises text events, and so may SetValue. The comparison with m_first
    // drops those that bring no new number, for instance when OnNumber puts the old number back
    // after a refusal.
    m_number->Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
        if (!m_loading && m_number->GetValue() != m_first) OnNumber(m_number->GetValue());
    });
    m_name->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnName(); });
}

void CMaterialPage::Redraw() { redraw_active_view(); }

// With nameToo false the name field keeps whatever state an earlier call left it in; it is not
// enabled by that.
void CMaterialPage::Lock(bool locked, bool nameToo) {
    m_number->Enable(!locked);
    m_allBox->Enable(!locked);
    if (nameToo) m_name->Enable(!locked);
}

// Undoes the lock of an earlier scoped opening, name field included. m_all and m_first are not
// reset, only brought back into range by Load.
void CMaterialPage::EnableItemChoice() {
    Lock(false, true);
    Load();
}

// Fills the controls from the records, which may have changed or gone since the last call. Derived
// pages call this first and then add their own fields, since the clamping of m_first below has to
// come before they look up their item.
void CMaterialPage::Load() {
    m_loading = true;
    const int count = ItemCount();
    // An empty table still gets the range 1..1, because the spin control and std::clamp need a low
    // bound that is not above the high one. If 8 was shown and only 5 items remain, the page moves
    // to 5.
    m_number->SetRange(1, std::max(count, 1));
    m_first = std::clamp(m_first, 1, std::max(count, 1));
    m_last = range_of(*this, count).second;
    m_number->SetValue(m_first);
    m_allBox->SetValue(m_all);
    // Has to follow the clamping, as the targets are looked up through m_first.
    const Targets t = EditTargets();
    // With several targets the sliders show the values of the first one only.
    with_first(t, [&](auto& r) {
        const MaterialSliders s = sliders_of(r);
        const int positions[4] = {s.specular, s.transparency, s.fuzziness, s.shininess};
        for (int k = 0; k < 4; ++k) m_sliders[k]->SetValue(positions[k]);
    });
    // One check box stands for two different fields: solid on objects, simulate on panels.
    // OnActive writes the same pair.
    if (!t.objects.empty()) m_active->SetValue(t.objects.front()->solid != 0);
    else if (!t.panels.empty()) m_active->SetValue(t.panels.front()->simulate != 0);
    // ChangeValue, unlike SetValue, raises no text event, so OnName is not run by loading.
    m_name->ChangeValue(text(ItemName()));
    // The counts are summed over the whole scope: two objects of 1200 and 800 vertices show 2000
    // when all are chosen. Negative counts are taken as 0, and the sum is 64 bits wide so that
    // many int counts cannot overflow it.
    int64_t vertices = 0, triangles = 0;
    for (SceneObject* o : t.objects) vertices += std::max(o->vertex_count, 0), triangles += std::max(o->face_count, 0);
    for (ClothPanel* p : t.panels) vertices += std::max(p->particle_count, 0), triangles += std::max(p->triangle_count, 0);
    m_vertices->SetLabel(wxString::Format("%lld", static_cast<long long>(vertices)));
    m_triangles->SetLabel(wxString::Format("%lld", static_cast<long long>(triangles)));
    std::string texture;
    // The picture name follows TextureTargets, not the scope used above; on the object page those
    // are the selected objects, whatever number is shown.
    with_first(TextureTargets(), [&](auto& r) {
        // The two record types name their texture fields differently. if constexpr drops the
        // branch that would not compile for the type at hand. The file name is shown only while a
        // texture pointer is set.
        if constexpr (std::is_same_v<std::decay_t<decltype(r)>, SceneObject>) texture = r.texture1 ? r.texture1_file : "";
        else texture = r.texture ? r.texture_path : "";
    });
    m_textureName->SetLabel(text(texture));
    // Runs before m_loading is cleared, so handlers that test the flag, such as OnWebPage, ignore
    // events raised by filling the extra controls.
    ExtraLoad();
    m_loading = false;
}

// The dialog opens with the first target's colour when ColourStartsFromItem allows it, otherwise
// with a default ColourBytes. The chosen colour then goes to every target, not only to the one the
// dialog started from.
void CMaterialPage::Colour(bool diffuse) {
    const Targets t = EditTargets();
    ColourBytes start;
    if (ColourStartsFromItem(diffuse))
        with_first(t, [&](auto& r) { start = colour_bytes(diffuse ? r.diffuse : r.ambient); });
    if (const auto chosen = material_colour_chooser()(this, start)) {
        // The records are looked up again: the dialog may have run while another command deleted some.
        for_each_material(EditTargets(), [&](auto& r) { write_colour(diffuse ? r.diffuse : r.ambient, *chosen); });
    }
    Redraw();
}

void CMaterialPage::OnDiffuse() { Colour(true); }
void CMaterialPage::OnAmbient() { Colour(false); }

void CMaterialPage::OnSliders() {
    // Load moves the sliders one after another; without this test a half-filled set of positions
    // could be written into the records.
    if (m_loading) return;
    const MaterialSliders s{m_sliders[0]->GetValue(), m_sliders[1]->GetValue(), m_sliders[2]->GetValue(),
                            m_sliders[3]->GetValue()};
    // All four positions are handed over for each target, not just the one that moved. With all
    // items chosen, the sliders that were not touched are passed on as well.
    for_each_material(EditTargets(), [&](auto& r) { write_sliders(r, s); });
    Redraw();
}

void CMaterialPage::OnActive() {
    // No m_loading test is needed, since wxCheckBox::SetValue raises no event.
    const int on = m_active->GetValue() ? 1 : 0;
    const Targets t = EditTargets();
    for (SceneObject* o : t.objects) o->solid = on;
    for (ClothPanel* p : t.panels) p->simulate = on;
    Redraw();
}

// Takes numbers from the arrows and from typing. A number that names no item is reported; then
// either a neighbour is found or the control returns to m_first, so m_first is changed only to a
// number that was accepted.
void CMaterialPage::OnNumber(int number) {
    const int count = ItemCount();
    if (count < 1) return;
    number = std::clamp(number, 1, count);
    if (!ItemExists(number)) {
        message_box_ok(wxString::Format(text(kMissingObject), number).utf8_string());
        // A spin step goes on past the empty slots in its direction; a typed number stays refused.
        const int delta = m_first - number;
        // Only a change by exactly one counts as an arrow step. From 4, a typed 9 gives delta -5
        // and is refused after one message, while 5 gives delta -1 and NextExisting is asked to
        // search on from 5. Its result 0 means nothing was found.
        const int found = delta == 1 || delta == -1 ? NextExisting(number, delta) : 0;
        if (!found) {
            if (delta == 1 || delta == -1) message_box_ok(wxString::Format(text(kMissingObject), number).utf8_string());
            m_number->SetValue(m_first);
            return;
        }
        number = found;
    }
    m_first = number;
    // Load derives m_last and all shown values from the new m_first, so nothing else needs
    // updating here.
    Load();
}

void CMaterialPage::OnAllItems() {
    m_all = m_allBox->GetValue();
    // While all items are chosen there is no single item to number or name, so both fields are
    // disabled.
    m_number->Enable(!m_all);
    m_name->Enable(!m_all);
    Load();
}

void CMaterialPage::OnName() {
    // The name is written at every keystroke, so an item that was deleted while the sheet stayed
    // open has to be caught here.
    if (m_loading || !ItemExists(m_first)) return;
    SetItemName(utf8(m_name->GetValue()));
    // The tree gets the name read back through ItemName rather than the typed text, so it shows
    // what the record really holds after the write. The tree view may be null.
    if (g_scene_tree_view) g_scene_tree_view->RenameSelectedItem(text(ItemName()));
    Redraw();
}

void CMaterialPage::OnTexture() {
    // These pointers serve only to fill the dialog. They are not used after ShowModal, because
    // records may be deleted while it is open.
    const Targets first = TextureTargets();
    CTextureDialog dialog(this);
    with_first(first, [&](auto& r) {
        if constexpr (std::is_same_v<std::decay_t<decltype(r)>, SceneObject>) {
            if (r.texture1) {
                dialog.m_fileName = text(r.texture1_file);
                dialog.m_tilesAcross = r.texture1->tilesAcross;
                dialog.m_tilesDown = r.texture1->tilesDown;
            }
        } else if (r.texture) {
            dialog.m_fileName = text(r.texture_path);
            dialog.m_tilesAcross = r.texture->tilesAcross;
            dialog.m_tilesDown = r.texture->tilesDown;
        }
    });
    // The file and tile counts are remembered so that OK without a change does not lay out the
    // textures again.
    const wxString before = dialog.m_fileName;
    const int acrossBefore = dialog.m_tilesAcross, downBefore = dialog.m_tilesDown;
    if (dialog.ShowModal() != wxID_OK) return;
    const std::string file = utf8(dialog.m_fileName);
    // File names are compared without regard to case. The same picture with tiles changed from 2 x
    // 2 to 3 x 2 still goes on. An empty earlier name never counts as unchanged, so an item
    // without a texture goes through the steps below.
    if (!before.empty() && dialog.m_fileName.IsSameAs(before, false) && dialog.m_tilesAcross == acrossBefore &&
        dialog.m_tilesDown == downBefore)
        return;
    // A named picture that does not read keeps the texture the items had.
    if (!file.empty() && (!g_texture_manager || !g_texture_manager->getTexture(file))) {
        message_box_ok(file + "该文件已损坏，不能载入.");
        return;
    }
    wxBusyCursor busy;
    const Targets t = TextureTargets();
    for (SceneObject* o : t.objects) {
        // An empty file name removes the texture: both texture pointers of the object are cleared,
        // and the first file name with them.
        if (file.empty()) {
            o->texture1 = o->texture2 = nullptr;
            o->texture1_file[0] = '\0';
        } else {
            apply_texture_file(file, dialog.m_tilesAcross, dialog.m_tilesDown, o);
        }
    }
    for (ClothPanel* p : t.panels) {
        copy_to_field(p->texture_path, file);
        // The path is stored even when it is empty; in that case no image is looked up. Both
        // texture pointers of the panel get the same result of single_texture, and the layout is
        // done only when that is not null.
        TextureImage* image = file.empty() ? nullptr : g_texture_manager->getTexture(file);
        p->texture = p->texture_copy1 = single_texture(image, dialog.m_tilesAcross, dialog.m_tilesDown);
        if (p->texture) lay_out_panel_texture(*p, false, dialog.m_tilesAcross, dialog.m_tilesDown);
    }
    // Brings the picture name label and the other controls in line with what was stored.
    Load();
    Redraw();
}

// ---- wall page --------------------------------------------------------------------------------

CMaterialWallPropertyPage::CMaterialWallPropertyPage(wxWindow* parent) : CMaterialPage(parent, "所有墙", true) {
    // The base constructor has already built its sizer, so the wall fields are appended to it
    // through Column().
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(this, wxID_ANY, text("高度")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    m_height = new wxTextCtrl(this, wxID_ANY, "300", wxDefaultPosition, wxSize(80, -1), wxTE_PROCESS_ENTER);
    row->Add(m_height, 0, wxRIGHT, 8);
    row->Add(new wxStaticText(this, wxID_ANY, text("厚度")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    m_thickness = new wxTextCtrl(this, wxID_ANY, "10", wxDefaultPosition, wxSize(80, -1), wxTE_PROCESS_ENTER);
    row->Add(m_thickness, 0);
    Column()->Add(row, 0, wxALL, 6);
    for (wxTextCtrl* edit : {m_height, m_thickness}) {
        edit->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { OnSize(); });
        // A size is taken over on Enter and also when the field loses focus. The focus event must
        // be skipped, or the native control would miss its own handling of it.
        edit->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) { OnSize(); e.Skip(); });
    }
    // The wall's sliders write nothing: a wall's material comes with its texture.
    for (wxSlider* s : m_sliders) s->Disable();
}

// Counts every slot of the wall table. Whether a slot can be edited is decided by ItemExists, so a
// number within the count may still be refused.
int CMaterialWallPropertyPage::ItemCount() const { return static_cast<int>(g_walls.walls.size()); }
bool CMaterialWallPropertyPage::ItemExists(int number) const { return existing_wall(number) != nullptr; }

// The targets are raw pointers into the walls, good only until walls are added or deleted. That is
// why handlers ask for them anew instead of keeping them.
CMaterialPage::Targets CMaterialWallPropertyPage::EditTargets() const {
    Targets t;
    for (CWall* w : walls_in_scope(m_first, m_all, false)) t.objects.push_back(&w->object);
    return t;
}

// A texture goes to the shown wall only, even while all walls are chosen.
CMaterialPage::Targets CMaterialWallPropertyPage::TextureTargets() const {
    Targets t;
    if (CWall* w = existing_wall(m_first)) t.objects.push_back(&w->object);
    return t;
}

void CMaterialWallPropertyPage::OnActive() {
    const int on = m_active->GetValue() ? 1 : 0;
    // Looks up its walls itself, passing true as the last argument where EditTargets passes false,
    // so this switch can reach a different set of walls than the colours do.
    for (CWall* w : walls_in_scope(m_first, m_all, true)) w->object.solid = on;
    Redraw();
}

std::string CMaterialWallPropertyPage::ItemName() const {
    const CWall* w = existing_wall(m_first);
    return w ? w->getName() : "";
}

void CMaterialWallPropertyPage::SetItemName(const std::string& name) {
    // Does nothing to the walls when the number names none; the tree is rebuilt in either case.
    if (CWall* w = existing_wall(m_first)) w->setName(name);
    ui_services().rebuildTree();
}

void CMaterialWallPropertyPage::Load() {
    // Must come first: it clamps m_first, which the lookup below uses. When there is no such wall
    // the two size fields keep their old text.
    CMaterialPage::Load();
    if (const CWall* w = existing_wall(m_first)) {
        m_height->ChangeValue(wxString::Format("%g", w->height));
        m_thickness->ChangeValue(wxString::Format("%g", w->thickness));
    }
}

void CMaterialWallPropertyPage::OnSize() {
    double height = 0, thickness = 0;
    const CWall* w = existing_wall(m_first);
    if (!w) return;
    // ToCDouble accepts a whole number text with a decimal point, whatever the user's locale. Both
    // fields must be above 0 and at most 1e6: a height of 0 or an empty thickness rejects the
    // pair, and neither value is written.
    if (!m_height->GetValue().ToCDouble(&height) || !m_thickness->GetValue().ToCDouble(&thickness) || height <= 0 ||
        thickness <= 0 || height > 1e6 || thickness > 1e6) {
        // Out-of-range input: the wall keeps its size and the fields show it again.
        Load();
        return;
    }
    // Losing focus calls this even when nothing was typed; the view is redrawn only if
    // set_wall_size reports true.
    if (set_wall_size(m_first, static_cast<float>(height), static_cast<float>(thickness))) Redraw();
}

void CMaterialWallPropertyPage::SelectWall(int number) {
    m_all = false;
    // The number is 1-based. With 4 walls a request for 9 selects 4, and with none it stays at 1,
    // where the lookups find no wall.
    m_first = m_last = std::clamp(number, 1, std::max(ItemCount(), 1));
    Load();
}

void CMaterialWallPropertyPage::ScopeToWall() {
    Lock(true, true);
    // Cleared before Load, which copies the flag into the check box; the page then edits the wall
    // chosen by SelectWall and nothing else.
    m_all = false;
    Load();
}

// ---- cloth page -------------------------------------------------------------------------------

CMaterialClothPropertyPage::CMaterialClothPropertyPage(wxWindow* parent)
    : CMaterialPage(parent, "所有面片集", false) {
    // In the order of the panels' fabric kinds.
    const wxString fabrics[] = {text("棉料"), text("丝绸"), text("皮质"), text("毛料"), text("化纤")};
    // The button index is the fabric kind itself: it is set from fabric_kind in Load and handed to
    // apply_fabric_preset in OnFabric. The order of the names is therefore part of the data.
    m_fabric = new wxRadioBox(this, wxID_ANY, text("材料"), wxDefaultPosition, wxDefaultSize, 5, fabrics, 5);
    m_fabric->Bind(wxEVT_RADIOBOX, [this](wxCommandEvent&) { OnFabric(); });
    Column()->Add(m_fabric, 0, wxALL, 6);
}

void CMaterialClothPropertyPage::Load() {
    CMaterialPage::Load();
    // Both flags are false, so the radio box describes the shown panel even when the scope is
    // wider. A kind outside 0..4, say 7, is shown as the first fabric; the record itself is not
    // changed by that.
    const auto panels = panels_in_scope(m_garment, m_first, false, false);
    const int kind = panels.empty() ? 0 : panels.front()->fabric_kind;
    m_fabric->SetSelection(kind >= 0 && kind <= 4 ? kind : 0);
}

void CMaterialClothPropertyPage::OnFabric() {
    // Naming the member directly in the loop keeps the whole temporary Targets alive until the
    // loop ends.
    for (ClothPanel* p : EditTargets().panels) apply_fabric_preset(*p, m_fabric->GetSelection());
    Redraw();
}

int CMaterialClothPropertyPage::ItemCount() const {
    // Panels come from the first cloth set only. Each missing table on the way down gives 0, which
    // makes the page act as empty instead of following a null pointer.
    if (!g_cloth_sets || g_cloth_set_count < 1 || !g_cloth_sets[0].garments) return 0;
    const int garments = std::clamp(g_cloth_sets[0].garment_count, 0, kMaxGarments);
    // Garments are numbered from 1, so garment 2 is garments[1]. The stored counts are limited to
    // kMaxGarments and kMaxPanels before they are used.
    if (m_garment < 1 || m_garment > garments || !g_cloth_sets[0].garments[m_garment - 1].panels) return 0;
    return std::clamp(g_cloth_sets[0].garments[m_garment - 1].panel_count, 0, kMaxPanels);
}

// Panels have no empty slots: each number up to the count exists, so unlike objects there is
// nothing to skip.
bool CMaterialClothPropertyPage::ItemExists(int number) const { return number >= 1 && number <= ItemCount(); }

CMaterialPage::Targets CMaterialClothPropertyPage::EditTargets() const {
    Targets t;
    // Two flags widen the scope: m_all is the user's check box, m_allPanels is set by
    // ScopeToGarment and cleared by ScopeToPanel.
    t.panels = panels_in_scope(m_garment, m_first, m_all, m_allPanels);
    return t;
}

std::string CMaterialClothPropertyPage::ItemName() const {
    const auto panels = panels_in_scope(m_garment, m_first, false, false);
    return panels.empty() ? "" : panels.front()->name;
}

void CMaterialClothPropertyPage::SetItemName(const std::string& name) {
    // Renames the shown panel alone, whatever the check box says, so that one typed name is not
    // spread over a garment.
    for (ClothPanel* p : panels_in_scope(m_garment, m_first, false, false)) copy_to_field(p->name, name);
}

void CMaterialClothPropertyPage::SelectPanel(int garment, int panel) {
    // The garment has to be set before the panel is clamped, since ItemCount counts the panels of
    // m_garment. In a garment of 4 panels a request for panel 9 gives 4.
    m_garment = std::max(garment, 1);
    m_first = m_last = std::clamp(panel, 1, std::max(ItemCount(), 1));
    m_all = false;
    Load();
}

void CMaterialClothPropertyPage::ScopeToGarment(bool locked) {
    // The argument sets both things at once: true widens the scope through m_allPanels and
    // disables the number, the check box and the name.
    m_allPanels = locked;
    Lock(locked, true);
    Load();
}

void CMaterialClothPropertyPage::ScopeToPanel(bool locked) {
    m_allPanels = false;
    // Here false is the value that locks: the number and the check box are then disabled. The name
    // field is left as it was, so a single panel can still be renamed.
    Lock(!locked, false);
    Load();
}

// ---- object page ------------------------------------------------------------------------------

namespace {

struct SwitchRow {
    ObjectSwitch which;
    const char* label;
};
// Only a list of captions: boxes are stored in m_switches by the value of the enum, not by row, so
// rows can change places freely. A new switch needs a value that fits into m_switches.
constexpr SwitchRow kSwitchRows[] = {
    {ObjectSwitch::Visible, "可见"},
    {ObjectSwitch::Texture1Visible, "贴图1可视的"},
    {ObjectSwitch::Texture2Visible, "贴图2可视的"},
    {ObjectSwitch::RepeatAnimation, "重复动画"},
    {ObjectSwitch::AnimatedTexture, "贴图动态"},
    {ObjectSwitch::BackFacesVisible, "背面可见"},
    {ObjectSwitch::NameVisible, "名字可见"},
};

}  // namespace

CMaterialObjectPropertyPage::CMaterialObjectPropertyPage(wxWindow* parent)
    : CMaterialPage(parent, "所有物体", false) {
    auto* switches = new wxGridSizer(4, 4, 8);
    for (const SwitchRow& r : kSwitchRows) {
        auto* box = new wxCheckBox(this, wxID_ANY, text(r.label));
        m_switches[static_cast<int>(r.which)] = box;
        const ObjectSwitch which = r.which;
        box->Bind(wxEVT_CHECKBOX, [this, which](wxCommandEvent&) { OnSwitch(which); });
        switches->Add(box);
    }
    Column()->Add(switches, 0, wxALL, 6);

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(this, wxID_ANY, text("动态贴图间隙")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    m_interval = new wxSpinCtrlDouble(this, wxID_ANY, "0.04", wxDefaultPosition, wxSize(140, -1), wxSP_ARROW_KEYS, 0, 9999,
                                      0.04, 0.01);
    m_interval->SetDigits(2);
    m_interval->Bind(wxEVT_SPINCTRLDOUBLE, [this](wxSpinDoubleEvent& e) { OnInterval(e.GetValue()); });
    row->Add(m_interval, 0, wxRIGHT, 8);
    row->Add(new wxStaticText(this, wxID_ANY, text("链接")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    m_webPage = new wxTextCtrl(this, wxID_ANY, " ", wxDefaultPosition, wxSize(180, -1));
    m_webPage->SetMaxLength(500);
    m_webPage->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnWebPage(); });
    row->Add(m_webPage, 1);
    Column()->Add(row, 0, wxALL, 6);

    auto* flips = new wxBoxSizer(wxHORIZONTAL);
    struct Flip {
        const char* label;
        void (*apply)(SceneObject*);
    };
    // The captions appear twice on purpose of the layout: the first pair calls the uv1 functions
    // and the second pair the uv2 ones. The last button turns the winding of the faces.
    const Flip rows[] = {{"U反向", flip_uv1_u}, {"V反向", flip_uv1_v}, {"U反向", flip_uv2_u},
                         {"V反向", flip_uv2_v}, {"法矢反向", flip_face_winding}};
    for (const Flip& f : rows) {
        auto* b = new wxButton(this, wxID_ANY, text(f.label));
        // Copied out because rows is a local array; the button handler outlives this constructor
        // and may not refer to it.
        auto apply = f.apply;
        b->Bind(wxEVT_BUTTON, [this, apply](wxCommandEvent&) {
            for (SceneObject* o : EditTargets().objects) apply(o);
            Redraw();
        });
        flips->Add(b, 0, wxRIGHT, 4);
    }
    auto* uv2 = new wxButton(this, wxID_ANY, text("UV图"));
    uv2->Disable();
    flips->Add(uv2);
    Column()->Add(flips, 0, wxALL, 6);
}

int CMaterialObjectPropertyPage::ItemCount() const { return used_objects(); }

// Object numbers can have gaps, so OnNumber uses this to step past a missing one; 0 tells it that
// no object was found.
int CMaterialObjectPropertyPage::NextExisting(int number, int delta) const {
    return step_to_existing_object(number, delta);
}
bool CMaterialObjectPropertyPage::ItemExists(int number) const { return existing_object(number) != nullptr; }

CMaterialPage::Targets CMaterialObjectPropertyPage::EditTargets() const {
    // The range is worked out from m_first and m_all at each call; m_last is not consulted.
    const auto [first, last] = range_of(*this, ItemCount());
    return Targets{objects_in_scope(first, last), {}};
}

// Textures go to the objects selected in the scene, independent of the page's number and check
// box. Changing the number alone does not change which objects the texture button works on.
CMaterialPage::Targets CMaterialObjectPropertyPage::TextureTargets() const { return Targets{selected_objects(), {}}; }

std::string CMaterialObjectPropertyPage::ItemName() const {
    const SceneObject* o = existing_object(m_first);
    return o ? o->name : "";
}

void CMaterialObjectPropertyPage::SetItemName(const std::string& name) { rename_object(m_first, name); }

void CMaterialObjectPropertyPage::ExtraLoad() {
    const std::vector<SceneObject*> items = EditTargets().objects;
    if (items.empty()) return;
    SceneObject& o = *items.front();
    // The switches, the interval and the link all come from the first target. With no target the
    // early return above leaves the controls as they were.
    for (const SwitchRow& r : kSwitchRows) m_switches[static_cast<int>(r.which)]->SetValue(object_switch(o, r.which) != 0);
    m_interval->SetValue(o.frame_interval);
    m_webPage->ChangeValue(text(o.link_path));
}

void CMaterialObjectPropertyPage::OnSwitch(ObjectSwitch which) {
    const int on = Switch(which)->GetValue() ? 1 : 0;
    // object_switch returns a reference to the field for that switch, so the same call serves for
    // reading in ExtraLoad and for writing here.
    for (SceneObject* o : EditTargets().objects) object_switch(*o, which) = on;
    Redraw();
}

void CMaterialObjectPropertyPage::OnInterval(double value) {
    // Converted once before the loop, so all targets get the same interval.
    const double interval = typed_interval(value);
    for (SceneObject* o : EditTargets().objects) o->frame_interval = interval;
    Redraw();
}

void CMaterialObjectPropertyPage::OnWebPage() {
    // Without this test, loading an item could write its link into the whole scope.
    if (m_loading) return;
    write_web_page(EditTargets().objects, utf8(m_webPage->GetValue()));
}

void CMaterialObjectPropertyPage::SelectObject(int number) {
    m_all = false;
    m_first = m_last = std::clamp(number, 1, std::max(ItemCount(), 1));
    // The page also moves the program's current object along, but only to an object that exists;
    // otherwise the earlier one stays current.
    if (SceneObject* o = existing_object(m_first)) g_current_object = o;
    Load();
}

void CMaterialObjectPropertyPage::ScopeToObject() {
    // Number and check box are disabled while the name field keeps its state, so the object can
    // still be renamed.
    Lock(true, false);
    m_all = false;
    m_last = m_first;
    if (SceneObject* o = existing_object(m_first)) g_current_object = o;
    Load();
}

void CMaterialObjectPropertyPage::ScopeToObjectGroup() {
    // Takes no number: the page stays on its item and keeps the scope given by m_all, but number,
    // check box and name can no longer be changed.
    Lock(true, true);
    Load();
}

// ---- body page --------------------------------------------------------------------------------

namespace {

Character* existing_character(int number) {
    // Numbers run from 1 to used_characters(), so character 1 is g_characters[0]. Null stands for
    // a missing table as well as for a number out of range, and callers test just that.
    return g_characters && number >= 1 && number <= used_characters() ? &g_characters[number - 1] : nullptr;
}

}  // namespace

CMaterialCharacterPropertyPage::CMaterialCharacterPropertyPage(wxWindow* parent)
    : CMaterialPage(parent, "所有段", false) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(this, wxID_ANY, text("角色名称")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    m_characterName = new wxTextCtrl(this, wxID_ANY, "", wxDefaultPosition, wxSize(160, -1));
    row->Add(m_characterName, 0, wxRIGHT, 8);
    m_segmentVisible = new wxCheckBox(this, wxID_ANY, text("肢体可视的"));
    m_characterVisible = new wxCheckBox(this, wxID_ANY, text("角色可视的"));
    m_nameVisible = new wxCheckBox(this, wxID_ANY, text("名字可视的"));
    m_repeat = new wxCheckBox(this, wxID_ANY, text("重复动画"));
    for (wxCheckBox* box : {m_segmentVisible, m_characterVisible, m_nameVisible, m_repeat}) {
        // One handler serves the four boxes and writes all of them, so Load must have set each to
        // the record's state beforehand.
        box->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnCharacterSwitches(); });
        row->Add(box, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    }
    m_characterName->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnCharacterName(); });
    Column()->Add(row, 0, wxALL, 6);
}

void CMaterialCharacterPropertyPage::Load() {
    CMaterialPage::Load();
    // Set again because the base Load has already cleared it, and both handlers of this page test
    // it.
    m_loading = true;
    if (const Character* c = existing_character(m_character)) {
        m_characterName->ChangeValue(text(c->name));
        m_characterVisible->SetValue(c->visible != 0);
        m_nameVisible->SetValue(c->name_visible != 0);
        m_repeat->SetValue(c->cyclic != 0);
    }
    // The segment's box shows the numbered segment, even when all segments are in scope.
    const auto segments = segments_in_scope(m_character, m_first, false);
    if (!segments.empty()) m_segmentVisible->SetValue(segments.front()->visible != 0);
    m_loading = false;
}

void CMaterialCharacterPropertyPage::OnCharacterSwitches() {
    Character* c = existing_character(m_character);
    if (m_loading || !c) return;
    g_current_character = c;
    c->visible = m_characterVisible->GetValue() ? 1 : 0;
    c->name_visible = m_nameVisible->GetValue() ? 1 : 0;
    c->cyclic = m_repeat->GetValue() ? 1 : 0;
    // The segment settings go to the whole scope: with segment 3 shown and all segments not
    // chosen, only segment 3 gets the visible and cyclic values, while the character's own flags
    // change in either case.
    for (SceneObject* s : EditTargets().objects) {
        s->visible = m_segmentVisible->GetValue() ? 1 : 0;
        s->cyclic = c->cyclic;
    }
    Redraw();
}

void CMaterialCharacterPropertyPage::OnCharacterName() {
    Character* c = existing_character(m_character);
    if (m_loading || !c) return;
    copy_to_field(c->name, utf8(m_characterName->GetValue()));
    // Uses the stored name rather than the typed one, so the tree and the record agree.
    if (g_scene_tree_view) g_scene_tree_view->RenameSelectedItem(text(c->name));
    Redraw();
}

int CMaterialCharacterPropertyPage::ItemCount() const {
    // The character is checked before the table is indexed; 0 also covers a character without
    // limbs, and a stored count is held within 0..kMaxLimbs.
    if (!g_characters || m_character < 1 || m_character > used_characters()) return 0;
    const Character& c = g_characters[m_character - 1];
    return c.limbs ? std::clamp(c.limb_count, 0, kMaxLimbs) : 0;
}

bool CMaterialCharacterPropertyPage::ItemExists(int number) const { return number >= 1 && number <= ItemCount(); }

CMaterialPage::Targets CMaterialCharacterPropertyPage::EditTargets() const {
    return Targets{segments_in_scope(m_character, m_first, m_all), {}};
}

std::string CMaterialCharacterPropertyPage::ItemName() const {
    const auto segments = segments_in_scope(m_character, m_first, false);
    return segments.empty() ? "" : segments.front()->name;
}

void CMaterialCharacterPropertyPage::SetItemName(const std::string& name) {
    for (SceneObject* s : segments_in_scope(m_character, m_first, false)) copy_to_field(s->name, name);
}

void CMaterialCharacterPropertyPage::SelectCharacter(int character) {
    // Changing the character changes what ItemCount returns, and Load then fits the old segment
    // number into it: segment 12 becomes 5 in a character with 5 segments.
    m_character = std::clamp(character, 1, std::max(used_characters(), 1));
    // The upper test is still needed after the clamp, because an empty table clamps to 1 as well.
    if (g_characters && m_character <= used_characters()) g_current_character = &g_characters[m_character - 1];
    Load();
}

void CMaterialCharacterPropertyPage::SelectSegment(int segment) {
    // Clamps against the current character, so SelectCharacter has to be called first. An existing
    // segment also becomes the program's current object.
    m_first = m_last = std::clamp(segment, 1, std::max(ItemCount(), 1));
    const auto segments = segments_in_scope(m_character, m_first, false);
    if (!segments.empty()) g_current_object = segments.front();
    Load();
}

void CMaterialCharacterPropertyPage::ScopeToSelection(bool locked) {
    // The argument decides only the scope, all segments or the shown one; number and check box are
    // disabled either way.
    m_all = locked;
    Lock(true, false);
    Load();
}

// ---- frame ------------------------------------------------------------------------------------

CMaterialPropertyFrame::CMaterialPropertyFrame(wxWindow* parent)
    : wxFrame(parent, wxID_ANY, text("材质"), wxDefaultPosition, wxDefaultSize,
              wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU | wxFRAME_TOOL_WINDOW | wxFRAME_FLOAT_ON_PARENT) {
    m_sheet = new wxNotebook(this, wxID_ANY);
    m_wall = new CMaterialWallPropertyPage(m_sheet);
    m_cloth = new CMaterialClothPropertyPage(m_sheet);
    m_object = new CMaterialObjectPropertyPage(m_sheet);
    m_character = new CMaterialCharacterPropertyPage(m_sheet);
    // The page order must match the page constants that open_material_for_tree_item passes to
    // ChangeSelection.
    m_sheet->AddPage(m_wall, text("墙面材质"));
    m_sheet->AddPage(m_cloth, text("面片材质"));
    m_sheet->AddPage(m_object, text("物体材质"));
    m_sheet->AddPage(m_character, text("角色材质"));
    m_sheet->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, [this](wxBookCtrlEvent& e) {
        // A page shows its item afresh: other commands may have changed or deleted it meanwhile.
        if (auto* page = dynamic_cast<CMaterialPage*>(m_sheet->GetPage(static_cast<size_t>(e.GetSelection()))))
            page->Load();
        e.Skip();
    });
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_sheet, 1, wxEXPAND);
    SetSizerAndFit(sizer);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& e) {
        // Closing by the user only hides the window, so the pointer kept by the opener stays good
        // and the pages keep their numbers. A close that cannot be vetoed is skipped and reaches
        // the default handling, which destroys the frame.
        if (e.CanVeto()) {
            Hide();
            e.Veto();
        } else {
            e.Skip();
        }
    });
    Bind(wxEVT_ACTIVATE, [this](wxActivateEvent& e) {
        // Records may have changed while another window was in front, so the visible page is
        // loaded again whenever this one becomes active.
        if (e.GetActive())
            if (auto* page = dynamic_cast<CMaterialPage*>(m_sheet->GetCurrentPage())) page->Load();
        e.Skip();
    });
}

CMaterialPropertyFrame* open_material_sheet(wxWindow*& frame) {
    // The caller's pointer is both input and output: null, or a window of another type, leads to a
    // new sheet being stored there, while an existing sheet is used again.
    auto* sheet = dynamic_cast<CMaterialPropertyFrame*>(frame);
    if (!sheet) {
        sheet = new CMaterialPropertyFrame(g_main_frame);
        frame = sheet;
    }
    for (size_t i = 0; i < sheet->Sheet()->GetPageCount(); ++i) {
        // ChangeSelection raises no page-changed event, so the page is not loaded twice;
        // EnableItemChoice loads it. The loop ends with the last page in front, and the caller
        // then picks the one it wants.
        sheet->Sheet()->ChangeSelection(i);
        if (auto* page = dynamic_cast<CMaterialPage*>(sheet->Sheet()->GetPage(i))) page->EnableItemChoice();
    }
    if (!sheet->IsShown()) {
        sheet->Centre();
        sheet->Show();
    }
    sheet->Raise();
    return sheet;
}

// Must be kept in step with the switch in open_material_for_tree_item: a kind accepted here
// without a case there would fall into the default branch and open the wall page.
bool is_material_tree_kind(int kind) {
    switch (kind) {
        case kTreeClothRoot: case kTreePanel: case kTreeObjectsRoot: case kTreeObjectGroup: case kTreeObject:
        case kTreeCharactersRoot: case kTreeCharacter: case kTreeLimb: case kTreeWallsRoot: case kTreeWall:
            return true;
        default:
            return false;
    }
}

bool open_material_for_tree_item(wxWindow*& frame, int kind, const MaterialItemNumbers& n) {
    // Tested before the sheet is fetched, so a kind without material neither creates nor raises
    // the window.
    if (!is_material_tree_kind(kind)) return false;
    CMaterialPropertyFrame* sheet = open_material_sheet(frame);
    wxNotebook* book = sheet->Sheet();
    switch (kind) {
        case kTreeClothRoot:
        case kTreePanel:
            book->ChangeSelection(CMaterialPropertyFrame::kClothPage);
            // Selecting comes before scoping: the scope calls take no number and work on whatever
            // item the page shows at that moment.
            sheet->ClothPage()->SelectPanel(n.garment, n.panel);
            if (kind == kTreeClothRoot) sheet->ClothPage()->ScopeToGarment(true);
            else sheet->ClothPage()->ScopeToPanel(false);
            break;
        case kTreeObjectsRoot:
        case kTreeObjectGroup:
        case kTreeObject:
            book->ChangeSelection(CMaterialPropertyFrame::kObjectPage);
            if (kind == kTreeObjectGroup) {
                // A group passes no object number on; the page stays at the item it had.
                sheet->ObjectPage()->ScopeToObjectGroup();
            } else {
                sheet->ObjectPage()->SelectObject(n.object);
                if (kind == kTreeObject) sheet->ObjectPage()->ScopeToObject();
                else sheet->ObjectPage()->EnableItemChoice();
            }
            break;
        case kTreeCharactersRoot:
        case kTreeCharacter:
        case kTreeLimb:
            book->ChangeSelection(CMaterialPropertyFrame::kCharacterPage);
            // The order matters, as the segment number is clamped to the segment count of the
            // character set here.
            sheet->CharacterPage()->SelectCharacter(n.character);
            sheet->CharacterPage()->SelectSegment(n.segment);
            if (kind == kTreeCharactersRoot) sheet->CharacterPage()->EnableItemChoice();
            else sheet->CharacterPage()->ScopeToSelection(false);
            break;
        default:
            book->ChangeSelection(CMaterialPropertyFrame::kWallPage);
            // Only a single selected wall locks the page to it. With several selected, or from the
            // root item, the user may choose the number freely.
            if (kind == kTreeWall && n.selectedWalls == 1) {
                sheet->WallPage()->SelectWall(n.wall);
                sheet->WallPage()->ScopeToWall();
            } else {
                sheet->WallPage()->EnableItemChoice();
            }
            break;
    }
    return true;
}

void open_material_for_selection() {
    CVelmorDoc* doc = g_main_frame ? g_main_frame->GetDocument() : nullptr;
    if (!doc) return;
    MaterialItemNumbers n;
    int kind = kTreeObjectsRoot;
    // The selections are tried in a fixed order, objects, character, cloth panels, walls, and the
    // first one that is filled wins. With an object and a wall selected, the object page opens.
    if (g_object_selection && g_object_selection->active && g_object_selection->objects &&
        g_object_selection->object_count > 0) {
        n.object = g_object_selection->objects[0];
        // Three selected objects open the page at the first of them with the number free to
        // change; exactly one locks the page to it.
        kind = g_object_selection->object_count == 1 ? kTreeObject : kTreeObjectsRoot;
    } else if (g_character_selection && g_character_selection->character >= 1) {
        n.character = g_character_selection->character;
        // A selection without a limb has a limb number below 1. It shows segment 1 and counts as a
        // whole character.
        n.segment = std::max(g_character_selection->limb, 1);
        kind = g_character_selection->limb >= 1 ? kTreeLimb : kTreeCharacter;
    } else if (g_cloth_selection && g_cloth_selection->panels && g_cloth_selection->panel_count > 0) {
        n.garment = g_cloth_selection->panels[0].garment;
        n.panel = g_cloth_selection->panels[0].panel;
        kind = kTreePanel;
    } else if (!g_walls.selectedWalls.empty()) {
        // Selected walls are stored as indexes from 0, while the page counts from 1: index 4 is
        // wall 5.
        n.wall = g_walls.selectedWalls.front() + 1;
        n.selectedWalls = static_cast<int>(g_walls.selectedWalls.size());
        kind = kTreeWall;
    } else {
        // With nothing selected, kind is still kTreeObjectsRoot, so the object page opens at
        // object 1 with free choice.
        n.object = 1;
    }
    // The document holds the window pointer, so later calls for the same document find the same
    // sheet again.
    open_material_for_tree_item(doc->m_materialFrame, kind, n);
}
