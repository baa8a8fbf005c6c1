/*
 * Edits the colours, sliders, textures and names of walls, cloth panels, objects and body segments
 * in one notebook window. A shared page class holds the common controls and reaches the records
 * through Targets lists, built from the item number, the all-items flag and the view's selection.
 * Load copies a record into the controls; the handlers write the controls back and redraw.
 * m_loading is set while code fills the controls, so that change handlers can ignore it. The
 * functions at the end choose a page, select an item on it and then lock or release the item
 * choice.
 */
#include "dialogs/material_sheet.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <type_traits>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/colordlg.h>
#include <wx/notebook.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/spinbutt.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "garment/fabric_presets.h"
#include "widgets/number_field_rows.h"
#include "widgets/texture_preview.h"
#include "dialogs/texture_dialog.h"
#include "dialogs/uv_editor_dialog.h"
#include "fileio/cloth_file.h"
#include "scene/cloth_store.h"
#include "platform/paths.h"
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
#include "widgets/scene_tree_kinds.h"
#include "widgets/ui_host.h"

namespace {

// The records hold UTF-8 in plain char fields while the controls hold wxString, so text passes
// through this pair in both directions.
wxString text(const std::string& s) { return wxString::FromUTF8(s.c_str()); }
std::string utf8(const wxString& s) { return std::string(s.utf8_str()); }

// Slider rows: label, range, tick.
struct SliderRow {
    // The labels are UTF-8 and go through text() before they reach a control.
    const char* label;
    int low, high, tick;
};
// The order is a contract: Load and OnSliders address the sliders by index as specular,
// transparency, fuzziness and shininess.
constexpr SliderRow kSliderRows[4] = {
    {"反光度", 0, kSpecularMax, 4},
    {"透明度", 0, kPercentMax, 10},
    {"磨沙度", 0, kPercentMax, 10},
    {"反光指数", kShininessMin, kPercentMax, 5},
};

// Takes one int, the item number, through wxString::Format.
const char* const kMissingObject = " 编号为 %d 的物体不存在或已被删除!";

// The first record's material for loading the controls.
template <typename F>
void with_first(const CMaterialPage::Targets& t, F&& f) {
    // Objects come before panels. With neither, the callback does not run, so callers set their
    // default beforehand, such as an empty file name.
    if (!t.objects.empty()) f(*t.objects.front());
    else if (!t.panels.empty()) f(*t.panels.front());
}

// Every material record of the targets, objects and panels alike.
template <typename F>
void for_each_material(const CMaterialPage::Targets& t, F&& f) {
    // The callback is compiled for both record types, so it may use just the field names they
    // share, such as diffuse and ambient.
    for (SceneObject* o : t.objects) f(*o);
    for (ClothPanel* p : t.panels) f(*p);
}

// The whole table of first..last from the page's numbers.
std::pair<int, int> range_of(const CMaterialPage& page, int count) {
    // With 12 items the all-items flag gives {1, 12}; without it, item 5 gives {5, 5}. A count of
    // 0 with the flag gives {1, 0}, a range with nothing in it.
    return page.m_all ? std::pair{1, count} : std::pair{page.m_first, page.m_first};
}

}  // namespace

// The chooser is a function-local static, built on the first call and handed out by reference, so
// the pages share one.
MaterialColourChooser& material_colour_chooser() {
    static MaterialColourChooser chooser = [](wxWindow* parent, ColourBytes start) -> std::optional<ColourBytes> {
        wxColourData data;
        data.SetColour(wxColour(start.red, start.green, start.blue));
        wxColourDialog dialog(parent, &data);
        // An empty result means the user cancelled, and Colour then leaves the records as they
        // are.
        if (dialog.ShowModal() != wxID_OK) return std::nullopt;
        const wxColour c = dialog.GetColourData().GetColour();
        return ColourBytes{c.Red(), c.Green(), c.Blue()};
    };
    return chooser;
}

// ---- shared page ------------------------------------------------------------------------------

CMaterialPage::CMaterialPage(wxWindow* parent, const char* allLabel, bool wrapNumbers) : wxPanel(parent) {
    // The constructor stacks the shared rows in m_column. Derived constructors run afterwards and
    // put their own rows above or below these through Column().
    m_column = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(this, wxID_ANY, text("编号")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    // The range is 1..1 until Load sets it from ItemCount. With wrapping on, a step past the last
    // number comes round to the first.
    m_number = new wxSpinCtrl(this, wxID_ANY, "1", wxDefaultPosition, wxSize(130, -1),
                              wxSP_ARROW_KEYS | (wrapNumbers ? wxSP_WRAP : 0), 1, 1, 1);
    row->Add(m_number, 0, wxRIGHT, 8);
    m_allBox = new wxCheckBox(this, wxID_ANY, text(allLabel));
    row->Add(m_allBox, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    m_active = new wxCheckBox(this, wxID_ANY, text("活跃的"));
    m_active->SetValue(true);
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
    // The pages with a UV editor (panels, objects) enable and bind it.
    auto* uv = new wxButton(this, kUvEditorButtonId, text("UV图"));
    uv->Disable();
    buttons->Add(uv, 0, wxRIGHT, 6);
    m_textureName = new wxStaticText(this, wxID_ANY, "", wxDefaultPosition, wxSize(160, -1));
    buttons->Add(m_textureName, 0, wxALIGN_CENTER_VERTICAL);
    m_column->Add(buttons, 0, wxLEFT | wxRIGHT | wxBOTTOM, 6);

    auto* sliders = new wxFlexGridSizer(2, 4, 8);
    // The slider starts at its lower end, which is its first value as well, so it is in range
    // before any record is loaded.
    for (int k = 0; k < 4; ++k) {
        const SliderRow& r = kSliderRows[k];
        sliders->Add(new wxStaticText(this, wxID_ANY, text(r.label)), 0, wxALIGN_CENTER_VERTICAL);
        m_sliders[k] = new wxSlider(this, wxID_ANY, r.low, r.low, r.high, wxDefaultPosition, wxSize(200, -1),
                                    wxSL_HORIZONTAL | wxSL_AUTOTICKS);
        m_sliders[k]->SetTickFreq(r.tick);
        m_sliders[k]->Bind(wxEVT_SLIDER, [this](wxCommandEvent&) { OnSliders(); });
        sliders->Add(m_sliders[k]);
    }
    auto* look = new wxBoxSizer(wxHORIZONTAL);
    look->Add(sliders, 0, wxRIGHT, 8);
    // The preview asks for the file name through this callback when it needs it, so it follows the
    // item in scope without being told the name.
    m_preview = new CTexturePreview(this, wxID_ANY, [this] { return TextureFile(1); });
    look->Add(m_preview, 0, wxALIGN_CENTER_VERTICAL);
    m_column->Add(look, 0, wxALL, 6);
    SetSizer(m_column);

    m_diffuse->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnDiffuse(); });
    m_ambient->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnAmbient(); });
    m_texture->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnTexture(); });
    m_active->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnActive(); });
    m_allBox->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnAllItems(); });
    m_number->Bind(wxEVT_SPINCTRL, [this](wxSpinEvent& e) { OnNumber(e.GetPosition()); });
    // Typing arrives as a text event. The comparison with m_first drops the text event that
    // follows a step already handled: after 3 becomes 4, m_first is 4 and the text 4 does nothing
    // more.
    m_number->Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
        if (!m_loading && m_number->GetValue() != m_first) OnNumber(m_number->GetValue());
    });
    m_name->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnName(); });
}

void CMaterialPage::Redraw() { redraw_active_view(); }

// With nameToo false the name field keeps whatever state it had, which lets a caller lock the
// number and leave the name editable.
void CMaterialPage::Lock(bool locked, bool nameToo) {
    m_number->Enable(!locked);
    m_allBox->Enable(!locked);
    if (nameToo) m_name->Enable(!locked);
}

// Releases the locks that the Scope methods set, then reloads the page.
void CMaterialPage::EnableItemChoice() {
    Lock(false, true);
    // While every item is in scope the number and the name stay off, as the all-items box leaves them.
    m_number->Enable(!m_all);
    m_name->Enable(!m_all);
    m_preview->Empty();
    Load();
}

// The stored name counts only while its texture pointer is set, so a record without a loaded
// texture gives an empty string even if its path field still has text. A panel has one layer, so
// layer 2 is empty for it.
std::string CMaterialPage::TextureFile(int layer) const {
    std::string file;
    with_first(PreviewTargets(), [&](auto& r) {
        // The branch is chosen at compile time because the two record types have different texture
        // fields; an ordinary if would not compile for either.
        if constexpr (std::is_same_v<std::decay_t<decltype(r)>, SceneObject>) {
            if (layer == 2) file = r.texture2 ? r.texture2_file : "";
            else file = r.texture1 ? r.texture1_file : "";
        } else {
            file = layer == 1 && r.texture ? r.texture_path : "";
        }
    });
    return file;
}

// Fills the controls from the current state. Colours have no control here; sliders and the active
// box show the first record in scope, while the vertex and triangle figures are sums over the
// whole scope.
void CMaterialPage::Load() {
    // Changing the number control can send a text event on some platforms; the flag keeps that
    // from being taken as user input.
    m_loading = true;
    const int count = ItemCount();
    // The range comes before the value, since a value outside the old range would be cut to it.
    m_number->SetRange(1, std::max(count, 1));
    // Brings the number back into the table after deletions: number 9 with 6 items becomes 6. The
    // max keeps the upper bound at 1 for an empty table, because std::clamp needs low <= high.
    m_first = std::clamp(m_first, 1, std::max(count, 1));
    // m_last follows from the scope: the item count with the all-items flag, otherwise m_first.
    m_last = range_of(*this, count).second;
    m_number->SetValue(m_first);
    m_allBox->SetValue(m_all);
    const Targets t = EditTargets();
    with_first(t, [&](auto& r) {
        const MaterialSliders s = sliders_of(r);
        const int positions[4] = {s.specular, s.transparency, s.fuzziness, s.shininess};
        for (int k = 0; k < 4; ++k) m_sliders[k]->SetValue(positions[k]);
    });
    // The same box stands for solid on an object and simulate on a panel.
    if (!t.objects.empty()) m_active->SetValue(t.objects.front()->solid != 0);
    else if (!t.panels.empty()) m_active->SetValue(t.panels.front()->simulate != 0);
    m_name->ChangeValue(text(ItemName()));
    // Sums are 64-bit so that many large meshes cannot overflow an int, and a negative count adds
    // nothing.
    int64_t vertices = 0, triangles = 0;
    for (SceneObject* o : t.objects) vertices += std::max(o->vertex_count, 0), triangles += std::max(o->face_count, 0);
    for (ClothPanel* p : t.panels) vertices += std::max(p->particle_count, 0), triangles += std::max(p->triangle_count, 0);
    m_vertices->SetLabel(wxString::Format("%lld", static_cast<long long>(vertices)));
    m_triangles->SetLabel(wxString::Format("%lld", static_cast<long long>(triangles)));
    m_textureName->SetLabel(text(TextureFile(1)));
    m_preview->Refresh();
    // Runs before m_loading is cleared, so a page that fills extra controls here is covered by the
    // same flag.
    ExtraLoad();
    m_loading = false;
}

// Reads the start colour through EditTargets but writes through MaterialTargets, which can be the
// wider list: on the cloth page it covers the matching panels of the other cloth sets too.
void CMaterialPage::Colour(bool diffuse) {
    const Targets t = EditTargets();
    // The dialog starts from the colour it changes.
    ColourBytes start;
    with_first(t, [&](auto& r) { start = colour_bytes(diffuse ? r.diffuse : r.ambient); });
    if (const auto chosen = material_colour_chooser()(this, start)) {
        // The records are looked up again: the dialog may have run while another command deleted some.
        for_each_material(MaterialTargets(), [&](auto& r) { write_colour(diffuse ? r.diffuse : r.ambient, *chosen); });
    }
    Redraw();
}

void CMaterialPage::OnDiffuse() { Colour(true); }
void CMaterialPage::OnAmbient() { Colour(false); }

// Passes all four positions to write_sliders for each record, not just the moved one. With several
// records in scope, those that differed from the first are therefore given its shown values along
// with the change.
void CMaterialPage::OnSliders() {
    if (m_loading) return;
    const MaterialSliders s{m_sliders[0]->GetValue(), m_sliders[1]->GetValue(), m_sliders[2]->GetValue(),
                            m_sliders[3]->GetValue()};
    for_each_material(MaterialTargets(), [&](auto& r) { write_sliders(r, s); });
    Redraw();
}

// Writes through EditTargets, not MaterialTargets. Pages whose records need more than the flag
// have a version of their own.
void CMaterialPage::OnActive() {
    const int on = m_active->GetValue() ? 1 : 0;
    const Targets t = EditTargets();
    for (SceneObject* o : t.objects) o->solid = on;
    for (ClothPanel* p : t.panels) p->simulate = on;
    Redraw();
}

// Moves the page to another item. The number is held to the table, an empty slot is reported, and
// the old number is put back if no replacement is found; otherwise m_first changes and Load
// refreshes the rest, m_last included.
void CMaterialPage::OnNumber(int number) {
    const int count = ItemCount();
    if (count < 1) return;
    // Tested on the raw number, before the clamp: a difference of exactly one is treated as a
    // step, even if it was typed.
    if (number == m_first + 1 || number == m_first - 1) OnNumberStep();
    // With 6 items a typed 40 becomes 6 and a 0 becomes 1.
    number = std::clamp(number, 1, count);
    if (!ItemExists(number)) {
        message_box_ok(wxString::Format(text(kMissingObject), number).utf8_string());
        // A spin step goes on past the empty slots in its direction; a typed number stays refused.
        const int delta = m_first - number;
        // 0 stands for no item found, which cannot clash with a real number because numbering
        // starts at 1.
        const int found = delta == 1 || delta == -1 ? NextExisting(number, delta) : 0;
        if (!found) {
            if (delta == 1 || delta == -1) message_box_ok(wxString::Format(text(kMissingObject), number).utf8_string());
            // m_first has not been changed yet, so this shows the item the page is still on.
            m_number->SetValue(m_first);
            return;
        }
        number = found;
    }
    m_first = number;
    Load();
}

// The number and name fields go off with the box on, since neither describes a single item then.
// m_first stays, so clearing the box returns to the same item.
void CMaterialPage::OnAllItems() {
    m_all = m_allBox->GetValue();
    m_number->Enable(!m_all);
    m_name->Enable(!m_all);
    Load();
}

// Stores each change as it is typed, then reads the name back, because the record may hold
// something other than the text in the field.
void CMaterialPage::OnName() {
    // Without the existence test, typing on a page with no item would go on to rename the selected
    // tree entry.
    if (m_loading || !ItemExists(m_first)) return;
    SetItemName(utf8(m_name->GetValue()));
    // The record holds what fits its field (or what a uniqueness question made of it).
    const wxString stored = text(ItemName());
    if (g_view_host) g_view_host->RenameSelectedTreeItem(stored);
    // Writing the field moves the insertion point, so it is done just when the stored name
    // differs; otherwise the cursor would jump at each keystroke.
    if (m_name->GetValue() != stored) m_name->ChangeValue(stored);
    Redraw();
}

// Runs the texture dialog for one layer and applies the result. A file name loads a picture, an
// empty one removes the texture, and an unchanged answer does nothing. The dialog is prefilled
// from PreviewTargets, but the picture goes to TextureTargets, and the two lists can differ.
void CMaterialPage::OnTexture(int layer) {
    CTexturePreview* preview = Preview(layer);
    // A page without this layer has no preview for it, and there is nothing to edit.
    if (!preview) return;
    preview->Empty();
    CTextureDialog dialog(this);
    with_first(PreviewTargets(), [&](auto& r) {
        const TextureImage* image = nullptr;
        const char* file = "";
        if constexpr (std::is_same_v<std::decay_t<decltype(r)>, SceneObject>) {
            image = layer == 2 ? r.texture2 : r.texture1;
            file = layer == 2 ? r.texture2_file : r.texture1_file;
        } else {
            image = r.texture;
            file = r.texture_path;
        }
        // An item without a texture leaves the dialog's own starting values in place.
        if (!image) return;
        dialog.m_fileName = text(file);
        dialog.m_tilesAcross = image->tilesAcross;
        dialog.m_tilesDown = image->tilesDown;
    });
    // Taken after the prefill and before the dialog runs, as the basis for telling whether
    // anything was changed.
    const wxString before = dialog.m_fileName;
    const int acrossBefore = dialog.m_tilesAcross, downBefore = dialog.m_tilesDown;
    if (!before.empty()) preview->Load(utf8(before));
    if (dialog.ShowModal() != wxID_OK) return;
    const std::string file = utf8(dialog.m_fileName);
    // File names are compared without regard to case, so "Wood.bmp" and "wood.bmp" with the same
    // tile counts count as unchanged. An empty starting name skips this test, so OK then goes on
    // to the code below.
    if (!before.empty() && dialog.m_fileName.IsSameAs(before, false) && dialog.m_tilesAcross == acrossBefore &&
        dialog.m_tilesDown == downBefore)
        return;
    // A named picture that does not read keeps the texture the items had.
    if (!file.empty() && (!g_texture_manager || !g_texture_manager->getTexture(file))) {
        message_box_ok(file + "该文件已损坏，不能载入.");
        preview->Empty();
        return;
    }
    const int across = dialog.m_tilesAcross, down = dialog.m_tilesDown;
    {
        // The busy cursor lasts to the end of this block and is restored by its destructor.
        wxBusyCursor busy;
        // Looked up again: the dialog may have run while another command deleted some of them.
        const Targets t = TextureTargets();
        for (SceneObject* o : t.objects) {
            if (!file.empty()) {
                // The layers go through different functions: compute_texture_uv for the second,
                // apply_texture_file for the first.
                if (layer == 2) compute_texture_uv(file, across, down, o);
                else apply_texture_file(file, across, down, o);
                continue;
            }
            // Pages with m_clearBothLayers, walls and body segments, have no control for a second
            // layer, so removing the first takes the second along.
            if (layer == 2 || m_clearBothLayers) {
                o->texture2 = nullptr;
                o->texture2_file[0] = '\0';
            }
            if (layer == 1) {
                // The frames pointer is cleared with the texture, so neither is left set without
                // the other.
                o->texture1 = o->texture1_frames = nullptr;
                o->texture1_file[0] = '\0';
            }
        }
        // Panels have a single layer; a request for layer 2 loops over an empty list.
        for (ClothPanel* p : layer == 1 ? t.panels : std::vector<ClothPanel*>{}) {
            // Pointers are dropped before the new picture is looked up, so a panel for which no
            // texture results does not go on showing the old one.
            p->texture = p->texture_copy1 = nullptr;
            if (file.empty()) {
                p->texture_path[0] = '\0';
                continue;
            }
            p->texture_copy2 = nullptr;
            copy_to_field(p->texture_path, file);
            // Both copies share the texture that single_texture makes for these tile counts, while
            // p->texture is the one the manager returns for the file.
            p->texture_copy1 = p->texture_copy2 = single_texture(g_texture_manager->getTexture(file), across, down);
            // The layout step needs a texture, so a panel without one is passed over and the loop
            // goes on with the next.
            if (!p->texture_copy1) continue;
            p->texture = g_texture_manager->getTexture(file);
            lay_out_panel_texture(*p, false, across, down);
        }
        if (file.empty()) preview->Empty();
        else preview->Load(file);
    }
    // Refreshes the file name label and the preview from the records just written.
    Load();
    Redraw();
}

// ---- wall page --------------------------------------------------------------------------------

namespace {

// A number typed so far, read quietly: nullopt while the text is not (yet) a number.
std::optional<double> quiet_number(wxTextCtrl* edit) {
    // The whole text must be a number with a decimal point, whatever the locale; spaces around it
    // are ignored. The finite test also refuses "inf" and "nan", which would pass through later
    // range checks or arithmetic badly.
    double value = 0;
    if (!edit->GetValue().Strip(wxString::both).ToCDouble(&value) || !std::isfinite(value)) return std::nullopt;
    return value;
}

// Wall heights and thicknesses a field accepts; the spins never go below the lower end.
constexpr double kWallSizeMin = 1.0;
constexpr double kWallSizeMax = 100000.0;

// A typed or stepped wall size into the wall: the mesh rebuilt now, or only marked for the next
// rebuild (walls picked in the view are rebuilt when next drawn).
void write_wall_size(CWall& wall, bool height, float value, bool rebuildNow) {
    // The setter stores the size, and the rebuild flag then tells whether the mesh is behind it.
    // The flag is cleared here only after rebuildMesh has run; with rebuildNow false it stays set
    // for the drawing code.
    if (height) wall.setHeight(value);
    else wall.setThickness(value);
    wall.rebuild = true;
    if (!rebuildNow) return;
    wall.rebuildMesh();
    wall.rebuild = false;
}

}  // namespace

CMaterialWallPropertyPage::CMaterialWallPropertyPage(wxWindow* parent) : CMaterialPage(parent, "所有墙面", true) {
    // Removing a wall's picture clears both texture layers, as this page offers one texture
    // button.
    m_clearBothLayers = true;
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    // Builds one labelled size field with its spin button. The bool is captured by the handlers
    // and selects height or thickness in the shared methods.
    auto addSize = [&](const char* label, bool height) {
        row->Add(new wxStaticText(this, wxID_ANY, text(label)), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
        // wxTE_PROCESS_ENTER is needed for the field to send the Enter event bound below.
        auto* edit = new wxTextCtrl(this, wxID_ANY, "", wxDefaultPosition, wxSize(80, -1), wxTE_PROCESS_ENTER);
        auto* spin = new wxSpinButton(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
        // The sign is turned here and again by the subtraction in OnSizeSpin: direction 1 arrives
        // as -1, and 240 - (-1) gives 241.
        bind_spin(spin, [this, height](int direction) { OnSizeSpin(height, -direction); });
        edit->Bind(wxEVT_TEXT, [this, height](wxCommandEvent&) { OnSizeTyped(height); });
        // Leaving a field that holds no usable size says so and shows the wall's size again.
        auto check = [this, edit, height] {
            double value = 0;
            const FieldLimits limits{kWallSizeMin, kWallSizeMax};
            if (!read_double_field(edit, value, &limits)) show_double_field(edit, height ? m_heightValue : m_thicknessValue);
        };
        // Enter and leaving the field run the same check. Typing itself is handled quietly by
        // OnSizeTyped, so half-typed numbers cause no message.
        edit->Bind(wxEVT_TEXT_ENTER, [check](wxCommandEvent&) { check(); });
        bind_field_leave(edit, check);
        row->Add(edit, 0);
        row->Add(spin, 0, wxRIGHT, 8);
        return edit;
    };
    m_height = addSize("高度:", true);
    m_thickness = addSize("厚度:", false);
    row->Add(new wxStaticText(this, wxID_ANY, text("墙面数目")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    m_wallCount = new wxStaticText(this, wxID_ANY, "0");
    row->Add(m_wallCount, 0, wxALIGN_CENTER_VERTICAL);
    Column()->Add(row, 0, wxALL, 6);

    auto* switches = new wxBoxSizer(wxHORIZONTAL);
    // The box pointer addresses the member to fill, so one loop can create and bind the three
    // boxes.
    struct WallSwitch {
        ObjectSwitch which;
        const char* label;
        wxCheckBox** box;
    };
    const WallSwitch rows[] = {{ObjectSwitch::Visible, "可见", &m_visible},
                               {ObjectSwitch::NameVisible, "名字可见", &m_nameVisible},
                               {ObjectSwitch::BackFacesVisible, "背面可见", &m_backFaces}};
    for (const WallSwitch& r : rows) {
        *r.box = new wxCheckBox(this, wxID_ANY, text(r.label));
        // Copied out of the row because the table is local to the constructor, while the handler
        // lives as long as the box.
        const ObjectSwitch which = r.which;
        (*r.box)->Bind(wxEVT_CHECKBOX, [this, which](wxCommandEvent&) { OnSwitch(which); });
        switches->Add(*r.box, 0, wxRIGHT, 8);
    }
    // The state shown until a wall is loaded.
    m_visible->SetValue(true);
    Column()->Add(switches, 0, wxALL, 6);
    show_double_field(m_height, m_heightValue);
    show_double_field(m_thickness, m_thicknessValue);
}

// Null for a switch this page has no box for. The handlers bound in the constructor pass one of
// these three, so OnSwitch finds a box.
wxCheckBox* CMaterialWallPropertyPage::Switch(ObjectSwitch which) const {
    switch (which) {
        case ObjectSwitch::Visible: return m_visible;
        case ObjectSwitch::NameVisible: return m_nameVisible;
        case ObjectSwitch::BackFacesVisible: return m_backFaces;
        default: return nullptr;
    }
}

int CMaterialWallPropertyPage::ItemCount() const { return static_cast<int>(g_walls.walls.size()); }
// The number is a 1-based place, as in the number field.
bool CMaterialWallPropertyPage::ItemExists(int number) const { return existing_wall(number) != nullptr; }

// A wall carries its material in an embedded SceneObject, and handing out that object lets the
// shared page code treat walls like objects. Size changes do not go this way: they need the CWall
// itself.
CMaterialPage::Targets CMaterialWallPropertyPage::EditTargets() const {
    Targets t;
    for (CWall* w : walls_in_scope(m_first, m_all, false)) t.objects.push_back(&w->object);
    return t;
}

// A picture goes to the numbered wall alone, whatever m_all says and whichever walls are picked in
// the view.
CMaterialPage::Targets CMaterialWallPropertyPage::TextureTargets() const {
    Targets t;
    if (CWall* w = existing_wall(m_first)) t.objects.push_back(&w->object);
    return t;
}

// Asks walls_in_scope with true as its last argument, as OnSwitch does, where the sizes and the
// shared material edits pass false.
void CMaterialWallPropertyPage::OnActive() {
    const int on = m_active->GetValue() ? 1 : 0;
    for (CWall* w : walls_in_scope(m_first, m_all, true)) w->object.solid = on;
    Redraw();
}

void CMaterialWallPropertyPage::OnSwitch(ObjectSwitch which) {
    // Load sets these boxes itself, and that must not be written back to the walls in scope.
    if (m_loading) return;
    const int on = Switch(which)->GetValue() ? 1 : 0;
    for (CWall* w : walls_in_scope(m_first, m_all, true)) object_switch(w->object, which) = on;
    Redraw();
}

// Unlike the shared version this goes to wall 1 when the box is set, so the name and the texture
// target are then those of the first wall.
void CMaterialWallPropertyPage::OnAllItems() {
    m_all = m_allBox->GetValue();
    if (m_all) m_first = 1;
    m_number->Enable(!m_all);
    m_name->Enable(!m_all);
    Load();
}

std::string CMaterialWallPropertyPage::ItemName() const {
    const CWall* w = existing_wall(m_first);
    return w ? w->getName() : "";
}

// The tree is rebuilt on each call, so its labels are taken afresh from the walls.
void CMaterialWallPropertyPage::SetItemName(const std::string& name) {
    if (CWall* w = existing_wall(m_first)) w->setName(name);
    ui_services().rebuildTree();
}

// Shows the shared controls first, then the wall sizes, switches and count.
void CMaterialWallPropertyPage::Load() {
    CMaterialPage::Load();
    // The shared Load has cleared the flag on its way out, so it has to be set again for the
    // controls below.
    m_loading = true;
    // The picked walls when there are any, else every wall with the all-walls box, else the
    // numbered one; the last wall's values stay shown.
    const std::vector<CWall*> walls = walls_in_scope(m_first, m_all, false);
    // Later walls overwrite the values of earlier ones: heights 240 and 300 in scope leave 300 in
    // the field.
    for (const CWall* w : walls) {
        m_heightValue = w->height;
        m_thicknessValue = w->thickness;
        m_visible->SetValue(w->object.visible != 0);
        m_nameVisible->SetValue(w->object.name_visible != 0);
        m_backFaces->SetValue(w->object.back_faces_visible != 0);
    }
    // A field whose text already reads as the value is left as typed: "240.0" stays when the
    // height is 240.
    for (auto [edit, value] : {std::pair{m_height, m_heightValue}, std::pair{m_thickness, m_thicknessValue}}) {
        const auto shown = quiet_number(edit);
        if (!shown || *shown != value) show_double_field(edit, value);
    }
    // Counts the walls in scope, not the walls in the scene.
    m_wallCount->SetLabel(wxString::Format("%zu", walls.size()));
    m_loading = false;
}

// Applies a size while it is being typed. Each usable prefix takes effect at once: typing 240 sets
// 2, then 24, then 240.
void CMaterialWallPropertyPage::OnSizeTyped(bool height) {
    if (m_loading) return;
    const auto typed = quiet_number(height ? m_height : m_thickness);
    // Quiet refusal: an empty field, a lone minus sign or 0 leaves the walls alone, and the
    // message waits until the field is left.
    if (!typed || *typed < kWallSizeMin || *typed > kWallSizeMax) return;
    const float value = static_cast<float>(*typed);
    (height ? m_heightValue : m_thicknessValue) = value;
    // Walls picked in the view are only marked; the others are rebuilt now.
    const bool picked = !g_walls.selectedWalls.empty();
    // Marking rather than rebuilding spares a mesh rebuild per keystroke when walls are picked in
    // the view.
    for (CWall* w : walls_in_scope(m_first, m_all, false)) write_wall_size(*w, height, value, !picked);
    Redraw();
}

// Changes the size by one step from the last known value, not from the text, so an unfinished
// entry in the field is replaced.
void CMaterialWallPropertyPage::OnSizeSpin(bool height, int delta) {
    float& value = height ? m_heightValue : m_thicknessValue;
    // Works in double and clamps to the limits: a wall of size 1 stays at 1 on a step down.
    value = static_cast<float>(std::clamp(static_cast<double>(value) - delta, kWallSizeMin, kWallSizeMax));
    // Keeps the text event from writing the field away from OnSizeTyped, which would apply the
    // size a second time.
    m_loading = true;
    show_double_field(height ? m_height : m_thickness, value);
    m_loading = false;
    // Unlike typing, a step rebuilds the mesh at once, for picked walls too.
    for (CWall* w : walls_in_scope(m_first, m_all, false)) write_wall_size(*w, height, value, true);
    Redraw();
}

// Shows one wall by its number. An empty table is left out first, because the clamp would
// otherwise get the bounds 1 and 0.
void CMaterialWallPropertyPage::SelectWall(int number) {
    if (ItemCount() < 1) return;
    m_all = false;
    m_first = m_last = std::clamp(number, 1, ItemCount());
    Load();
}

// Fixes the page on the wall chosen before by SelectWall: the number, the all-walls box and the
// name are locked, while sizes, switches and material stay editable.
void CMaterialWallPropertyPage::ScopeToWall() {
    Lock(true, true);
    m_all = false;
    m_preview->Empty();
    Load();
}

// ---- cloth page -------------------------------------------------------------------------------

namespace {

// The stored count is held to 0..kMaxGarments, and a missing set or garment table counts as 0.
// Callers may therefore index garments up to this result.
int first_set_garments() {
    if (!g_cloth_sets || g_cloth_set_count < 1 || !g_cloth_sets[0].garments) return 0;
    return std::clamp(g_cloth_sets[0].garment_count, 0, kMaxGarments);
}

// Garment `number` of the first cloth set, made current with its set; null past the table.
Garment* current_first_set_garment(int number) {
    // Besides returning the garment this changes the global current set and garment. A refused
    // number leaves both globals as they were.
    if (number < 1 || number > first_set_garments()) return nullptr;
    g_current_cloth_set = &g_cloth_sets[0];
    g_current_garment = &g_cloth_sets[0].garments[number - 1];
    return g_current_garment;
}

// The same garment and panel numbers in every cloth set (the loaded replay frames change together).
std::vector<ClothPanel*> panels_in_every_set(int garment, int panel, bool allGarments, bool allPanels) {
    // The pointers lead straight into the garments' panel tables, so the list is for immediate use
    // and is built again after a dialog has run.
    std::vector<ClothPanel*> items;
    if (!g_cloth_sets) return items;
    for (int s = 0; s < std::max(g_cloth_set_count, 0); ++s) {
        ClothSet& set = g_cloth_sets[s];
        // A set without garments is skipped, as is a garment without panels, and the search goes
        // on with the next.
        if (!set.garments) continue;
        const int garments = std::clamp(set.garment_count, 0, kMaxGarments);
        // Both ends are limited by this set's own count. Garment 3 in a set of 2 gives first 3 and
        // last 2, so the loop does not run and the set adds nothing.
        const int firstGarment = allGarments ? 1 : std::max(garment, 1);
        const int lastGarment = allGarments ? garments : std::min(garment, garments);
        for (int g = firstGarment; g <= lastGarment; ++g) {
            Garment& gm = set.garments[g - 1];
            if (!gm.panels) continue;
            const int panels = std::clamp(gm.panel_count, 0, kMaxPanels);
            // Taking all garments implies all their panels; the panel number has no meaning across
            // garments.
            const bool every = allGarments || allPanels;
            for (int p = every ? 1 : std::max(panel, 1); p <= (every ? panels : std::min(panel, panels)); ++p)
                items.push_back(&gm.panels[p - 1]);
        }
    }
    return items;
}

// A panel set going or coming back: its particles stand still, velocities and forces cleared,
// positions and texture coordinates kept.
void still_panel(ClothPanel& panel) {
    // The node states tell which grid cells hold particles, so without them nothing can be reset.
    if (!panel.node_states) return;
    Point5** arrays[] = {panel.velocities, panel.internal_forces, panel.external_forces, panel.cloth_collision_forces,
                         panel.object_collision_forces};
    for (int r = 0; r < panel.rows; ++r) {
        if (!panel.node_states[r]) continue;
        for (int c = 0; c < panel.columns; ++c) {
            const int state = panel.node_states[r][c];
            // Cells whose state is outside this range hold no particle and are passed over.
            if (state < kNodeKey || state > kNodeHighestParticle) continue;
            // Each array, and each row in it, may be absent and is tested on its own. Just x, y
            // and z are set to 0; other members of the point stay.
            for (Point5** rows : arrays)
                if (rows && rows[r]) rows[r][c].x = rows[r][c].y = rows[r][c].z = 0;
        }
    }
}

}  // namespace

// Adds the garment choice above the shared controls, which on this page concern the panel, and the
// fabric choice below them.
CMaterialClothPropertyPage::CMaterialClothPropertyPage(wxWindow* parent)
    : CMaterialPage(parent, "所有面片群", false) {
    auto* garmentRow = new wxBoxSizer(wxHORIZONTAL);
    garmentRow->Add(new wxStaticText(this, wxID_ANY, text("面片群 编号")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    m_garmentNumber = new wxSpinCtrl(this, wxID_ANY, "1", wxDefaultPosition, wxSize(130, -1), wxSP_ARROW_KEYS, 1, 1, 1);
    garmentRow->Add(m_garmentNumber, 0, wxRIGHT, 8);
    garmentRow->Add(new wxStaticText(this, wxID_ANY, text("名称")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    m_garmentName = new wxTextCtrl(this, wxID_ANY, "", wxDefaultPosition, wxSize(160, -1));
    garmentRow->Add(m_garmentName, 0, wxRIGHT, 8);
    m_allPanelsBox = new wxCheckBox(this, wxID_ANY, text("所有面片"));
    garmentRow->Add(m_allPanelsBox, 0, wxALIGN_CENTER_VERTICAL);
    // Position 0 puts the row above those that the shared constructor has already added.
    Column()->Insert(0, garmentRow, 0, wxLEFT | wxRIGHT | wxTOP, 6);
    m_garmentNumber->Bind(wxEVT_SPINCTRL, [this](wxSpinEvent& e) { OnGarmentNumber(e.GetPosition()); });
    // As with the panel number, a text event that repeats the garment already shown is dropped.
    m_garmentNumber->Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
        if (!m_loading && m_garmentNumber->GetValue() != m_garment) OnGarmentNumber(m_garmentNumber->GetValue());
    });
    m_garmentName->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnGarmentName(); });
    m_allPanelsBox->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnAllPanels(); });

    // In the order of the panels' fabric kinds.
    const wxString fabrics[] = {text("棉料"), text("丝绸"), text("皮质"), text("毛料"), text("化纤")};
    // The button index is used directly as the fabric kind, both when loading and when applying a
    // preset, so the labels must keep this order.
    m_fabric = new wxRadioBox(this, wxID_ANY, text("材料"), wxDefaultPosition, wxDefaultSize, 5, fabrics, 5);
    m_fabric->Bind(wxEVT_RADIOBOX, [this](wxCommandEvent&) { OnFabric(); });
    Column()->Add(m_fabric, 0, wxALL, 6);

    // The UV editor of the panel in scope, made on first use and kept with the page.
    if (wxWindow* uv = FindWindow(kUvEditorButtonId)) {
        uv->Enable();
        // The weak reference turns null when the editor window is destroyed, so no dangling
        // pointer remains. The shared_ptr makes copies of the handler refer to the same editor.
        uv->Bind(wxEVT_BUTTON, [this, editor = std::make_shared<wxWeakRef<CPanelUVEditDialog>>()](wxCommandEvent&) {
            open_panel_uv_editor(this, *editor, m_garment, m_first, m_all, m_allPanels);
        });
    }
}

// Settles the garment, lets the shared Load fill in the panel, then shows the garment fields and
// the fabric.
void CMaterialClothPropertyPage::Load() {
    const int garments = first_set_garments();
    // Has to come before the shared Load, which clamps the panel number with ItemCount, and that
    // counts the panels of m_garment.
    m_garment = std::clamp(m_garment, 1, std::max(garments, 1));
    if (m_all) m_allPanels = true;
    CMaterialPage::Load();
    // Set again because the shared Load cleared it.
    m_loading = true;
    m_garmentNumber->SetRange(1, std::max(garments, 1));
    m_garmentNumber->SetValue(m_garment);
    // m_garment is at least 1, so an empty table gives null here and the name field is emptied.
    const Garment* g = garments >= m_garment ? &g_cloth_sets[0].garments[m_garment - 1] : nullptr;
    m_garmentName->ChangeValue(g ? text(g->name) : wxString());
    m_allPanelsBox->SetValue(m_allPanels);
    // With an all-items flag on, the fabric shown is that of the first garment or first panel.
    const auto panels = panels_in_scope(m_all ? 1 : m_garment, m_allPanels ? 1 : m_first, false, false);
    const int kind = panels.empty() ? 0 : panels.front()->fabric_kind;
    // A kind outside 0..4 is shown as the first button; the panel itself is not changed by that.
    m_fabric->SetSelection(kind >= 0 && kind <= 4 ? kind : 0);
    m_loading = false;
}

// Locks the garment, the panel and the two boxes separately. The all-panels box also stays off
// while all garments are in scope, because that state forces it on.
void CMaterialClothPropertyPage::LockChoice(bool garmentLocked, bool panelLocked, bool boxesLocked) {
    m_garmentNumber->Enable(!garmentLocked);
    m_garmentName->Enable(!garmentLocked);
    m_number->Enable(!panelLocked);
    m_name->Enable(!panelLocked);
    m_allBox->Enable(!boxesLocked);
    m_allPanelsBox->Enable(!boxesLocked && !m_all);
}

// The garment can be chosen unless all garments are in scope; the panel needs the all-panels flag
// off as well.
void CMaterialClothPropertyPage::EnableItemChoice() {
    LockChoice(m_all, m_all || m_allPanels, false);
    m_preview->Empty();
    Load();
}

// Applies the preset to the panels in scope through EditTargets, so panels of other cloth sets are
// not reached by way of this list.
void CMaterialClothPropertyPage::OnFabric() {
    if (m_loading) return;
    for (ClothPanel* p : EditTargets().panels) apply_fabric_preset(*p, m_fabric->GetSelection());
    Redraw();
}

// The particles are brought to rest whether the panel is switched on or off. Otherwise a panel
// that comes back would move on with old velocities and forces.
void CMaterialClothPropertyPage::OnActive() {
    const int on = m_active->GetValue() ? 1 : 0;
    for (ClothPanel* p : EditTargets().panels) {
        p->simulate = on;
        still_panel(*p);
    }
    Redraw();
}

void CMaterialClothPropertyPage::OnGarmentNumber(int number) {
    // With all garments in scope a garment number selects nothing.
    if (m_loading || m_all) return;
    const int garments = first_set_garments();
    if (garments < 1) return;
    m_garment = std::clamp(number, 1, garments);
    // Called for its side effect, making the garment current; the returned pointer is not needed.
    current_first_set_garment(m_garment);
    m_preview->Empty();
    Load();
}

// The name is stored and made unique with each change. The stored result then goes to the tree,
// and to the field if it differs from the typed text.
void CMaterialClothPropertyPage::OnGarmentName() {
    if (m_loading) return;
    Garment* g = current_first_set_garment(m_garment);
    if (!g) return;
    copy_to_field(g->name, utf8(m_garmentName->GetValue()));
    ensure_unique_garment_names(m_garment);
    // The question may have run while another command emptied the table.
    g = current_first_set_garment(m_garment);
    if (!g) return;
    const wxString stored = text(g->name);
    if (g_view_host) g_view_host->RenameSelectedTreeItem(stored);
    if (m_garmentName->GetValue() != stored) m_garmentName->ChangeValue(stored);
}

// Setting the box also sets the all-panels flag. Clearing it returns to garment 1 but leaves all
// panels in scope, so the panel number stays locked until that box is cleared too.
void CMaterialClothPropertyPage::OnAllItems() {
    m_all = m_allBox->GetValue();
    if (m_all) {
        m_allPanels = true;
    } else {
        m_garment = 1;
    }
    LockChoice(m_all, m_all || m_allPanels, false);
    Load();
}

// Switches between one panel and the whole garment.
void CMaterialClothPropertyPage::OnAllPanels() {
    if (m_loading) return;
    if (m_all) {
        // Every garment takes every panel.
        m_allPanelsBox->SetValue(true);
        return;
    }
    m_allPanels = m_allPanelsBox->GetValue();
    // Starts from the first panel in both directions, so the page does not return to an earlier
    // panel number.
    m_first = 1;
    LockChoice(false, m_allPanels, false);
    Load();
}

// Counts the panels of garment m_garment in the first set, and gives 0 for a missing garment or
// panel table. The result changes with m_garment, so that has to be settled first.
int CMaterialClothPropertyPage::ItemCount() const {
    const int garments = first_set_garments();
    if (m_garment < 1 || m_garment > garments || !g_cloth_sets[0].garments[m_garment - 1].panels) return 0;
    return std::clamp(g_cloth_sets[0].garments[m_garment - 1].panel_count, 0, kMaxPanels);
}

bool CMaterialClothPropertyPage::ItemExists(int number) const { return number >= 1 && number <= ItemCount(); }

// The panels that panels_in_scope gives for the current numbers and flags. Name, fabric and active
// state use this path rather than MaterialTargets.
CMaterialPage::Targets CMaterialClothPropertyPage::EditTargets() const {
    Targets t;
    t.panels = panels_in_scope(m_garment, m_first, m_all, m_allPanels);
    return t;
}

// Colours and sliders go to the same garment and panel numbers in each cloth set, so a material
// does not change from one replay frame to the next.
CMaterialPage::Targets CMaterialClothPropertyPage::MaterialTargets() const {
    Targets t;
    t.panels = panels_in_every_set(m_garment, m_first, m_all, m_allPanels);
    return t;
}

// Both all-items flags are passed as false, so the name is looked up for the numbered panel alone.
std::string CMaterialClothPropertyPage::ItemName() const {
    const auto panels = panels_in_scope(m_garment, m_first, false, false);
    return panels.empty() ? "" : panels.front()->name;
}

void CMaterialClothPropertyPage::SetItemName(const std::string& name) {
    const auto panels = panels_in_scope(m_garment, m_first, false, false);
    // The garment is made current before the uniqueness check runs on it.
    if (panels.empty() || !current_first_set_garment(m_garment)) return;
    copy_to_field(panels.front()->name, name);
    // The check takes the garment number and may alter the stored name, which is why OnName reads
    // it back.
    ensure_unique_garment_names(m_garment);
}

// Drops both all-items flags and shows one panel. The garment is set before the panel, because
// ItemCount depends on it: panel 7 of a garment with 4 panels becomes 4.
void CMaterialClothPropertyPage::SelectPanel(int garment, int panel) {
    m_all = m_allPanels = false;
    m_garment = std::clamp(garment, 1, std::max(first_set_garments(), 1));
    // The global garment number changes only if that garment exists.
    if (current_first_set_garment(m_garment)) g_current_garment_number = m_garment;
    m_first = m_last = std::clamp(panel, 1, std::max(ItemCount(), 1));
    m_preview->Empty();
    Load();
}

// Narrows the page to the garment or panel selected before, normally by SelectPanel, and locks the
// choice.
void CMaterialClothPropertyPage::ScopeToGarment(bool wholeGarment) {
    m_all = false;
    m_allPanels = wholeGarment;
    m_last = m_first;
    current_first_set_garment(m_garment);
    // Locked to what the opener picked: only the picked item's name stays editable.
    LockChoice(true, true, true);
    // These two lines come after LockChoice, which has just turned both name fields off.
    m_garmentName->Enable(wholeGarment);
    m_name->Enable(!wholeGarment);
    m_preview->Empty();
    Load();
}

// Same effect as ScopeToGarment: the argument alone decides between garment and panel.
void CMaterialClothPropertyPage::ScopeToPanel(bool wholeGarment) { ScopeToGarment(wholeGarment); }

// ---- object page ------------------------------------------------------------------------------

namespace {

struct SwitchRow {
    ObjectSwitch which;
    const char* label;
};
// Used both to build the boxes and to load them in ExtraLoad, so a row added here appears in both
// places.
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

// Adds the object switches, the animation interval, the link, the second texture layer and the
// buttons that flip coordinates or faces.
CMaterialObjectPropertyPage::CMaterialObjectPropertyPage(wxWindow* parent)
    : CMaterialPage(parent, "所有物体", false) {
    auto* switches = new wxGridSizer(4, 4, 8);
    for (const SwitchRow& r : kSwitchRows) {
        auto* box = new wxCheckBox(this, wxID_ANY, text(r.label));
        // Stored by the enum's value, not by the row's place, so the table can be reordered
        // without changing which box a switch finds.
        m_switches[static_cast<int>(r.which)] = box;
        const ObjectSwitch which = r.which;
        box->Bind(wxEVT_CHECKBOX, [this, which](wxCommandEvent&) { OnSwitch(which); });
        switches->Add(box);
    }
    // Before any object is shown: what a new object has on.
    for (ObjectSwitch on : {ObjectSwitch::Visible, ObjectSwitch::Texture1Visible, ObjectSwitch::Texture2Visible,
                            ObjectSwitch::RepeatAnimation})
        m_switches[static_cast<int>(on)]->SetValue(true);
    Column()->Add(switches, 0, wxALL, 6);

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(this, wxID_ANY, text("动态贴图间隙")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    m_interval = new wxTextCtrl(this, wxID_ANY, "", wxDefaultPosition, wxSize(90, -1));
    show_double_field(m_interval, m_intervalValue);
    m_interval->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnInterval(); });
    auto* intervalSpin = new wxSpinButton(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
    // The step arrives with its sign turned: direction 1 reaches OnIntervalSpin as -1.
    bind_spin(intervalSpin, [this](int direction) { OnIntervalSpin(-direction); });
    row->Add(m_interval, 0);
    row->Add(intervalSpin, 0, wxRIGHT, 8);
    row->Add(new wxStaticText(this, wxID_ANY, text("链接")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    m_webPage = new wxTextCtrl(this, wxID_ANY, " ", wxDefaultPosition, wxSize(180, -1));
    m_webPage->SetMaxLength(kObjectLinkPathSize - 1);
    m_webPage->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnWebPage(); });
    row->Add(m_webPage, 1, wxRIGHT, 4);
    m_browse = new wxButton(this, wxID_ANY, text("浏览"));
    m_browse->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBrowse(); });
    row->Add(m_browse, 0);
    Column()->Add(row, 0, wxALL, 6);

    // The second texture layer with its own preview, and the number of objects in the scene.
    auto* layer2 = new wxBoxSizer(wxHORIZONTAL);
    m_texture2 = new wxButton(this, wxID_ANY, text("贴图文件2"));
    m_texture2->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnTexture(2); });
    layer2->Add(m_texture2, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    // The same kind of preview as the shared one, but asking for layer 2.
    m_preview2 = new CTexturePreview(this, wxID_ANY, [this] { return TextureFile(2); });
    layer2->Add(m_preview2, 0, wxRIGHT, 12);
    layer2->Add(new wxStaticText(this, wxID_ANY, text("物体总数目")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    m_objectCount = new wxStaticText(this, wxID_ANY, "0");
    layer2->Add(m_objectCount, 0, wxALIGN_CENTER_VERTICAL);
    Column()->Add(layer2, 0, wxALL, 6);

    auto* flips = new wxBoxSizer(wxHORIZONTAL);
    // Pairs a label with a plain function. The first U and V rows act on the first layer's
    // coordinates and the second pair on the second layer's, although their labels are the same.
    struct Flip {
        const char* label;
        void (*apply)(SceneObject*);
    };
    const Flip rows[] = {{"U反向", flip_uv1_u}, {"V反向", flip_uv1_v}, {"U反向", flip_uv2_u},
                         {"V反向", flip_uv2_v}, {"法矢反向", flip_face_winding}};
    for (const Flip& f : rows) {
        auto* b = new wxButton(this, wxID_ANY, text(f.label));
        // The function pointer is copied because the table ends with the constructor, while the
        // handler stays.
        auto apply = f.apply;
        b->Bind(wxEVT_BUTTON, [this, apply](wxCommandEvent&) {
            // The objects are looked up at the click, so the flip acts on the scope of that
            // moment.
            for (SceneObject* o : EditTargets().objects) apply(o);
            Redraw();
        });
        flips->Add(b, 0, wxRIGHT, 4);
    }
    auto* uv2 = new wxButton(this, kUvEditorSecondButtonId, text("UV图"));
    flips->Add(uv2);
    Column()->Add(flips, 0, wxALL, 6);

    // Two UV editors, each made on first use and kept with the page; the first is aimed at the
    // object in scope, the second shows whatever it holds.
    for (int id : {kUvEditorButtonId, kUvEditorSecondButtonId}) {
        wxWindow* uv = FindWindow(id);
        if (!uv) continue;
        uv->Enable();
        // Each button captures a weak reference of its own, which keeps the two editors apart.
        uv->Bind(wxEVT_BUTTON, [this, id, editor = std::make_shared<wxWeakRef<CObjectUVEditDialog>>()](wxCommandEvent&) {
            // The range is worked out at the click: with all objects in scope and 8 in use it is 1
            // to 8.
            const auto [first, last] = range_of(*this, ItemCount());
            open_object_uv_editor(this, *editor, id == kUvEditorButtonId, first, last);
        });
    }
}

// Numbers up to this count may still be empty slots, so a valid range does not replace a call to
// ItemExists.
int CMaterialObjectPropertyPage::ItemCount() const { return used_objects(); }

int CMaterialObjectPropertyPage::NextExisting(int number, int delta) const {
    return step_to_existing_object(number, delta);
}
bool CMaterialObjectPropertyPage::ItemExists(int number) const { return existing_object(number) != nullptr; }

// Passes the numbers to objects_in_scope, which also takes the view's selection into account.
CMaterialPage::Targets CMaterialObjectPropertyPage::EditTargets() const {
    const auto [first, last] = range_of(*this, ItemCount());
    return Targets{objects_in_scope(first, last), {}};
}

// Pictures go to the objects selected_objects returns; m_first and m_all play no part here.
CMaterialPage::Targets CMaterialObjectPropertyPage::TextureTargets() const { return Targets{selected_objects(), {}}; }

// Shows the selected objects, and falls back to the numbered object, or object 1 with all in
// scope, when there are none.
CMaterialPage::Targets CMaterialObjectPropertyPage::PreviewTargets() const {
    std::vector<SceneObject*> items = selected_objects();
    if (items.empty())
        if (SceneObject* o = existing_object(m_all ? 1 : m_first)) items.push_back(o);
    return Targets{items, {}};
}

// Called by OnNumber for a move by one, before the new number is checked.
void CMaterialObjectPropertyPage::OnNumberStep() {
    // Stepping to another object leaves the view's selection, which would otherwise take the edits.
    if (g_object_selection) clear_object_selection();
}

std::string CMaterialObjectPropertyPage::ItemName() const {
    const SceneObject* o = existing_object(m_first);
    return o ? o->name : "";
}

void CMaterialObjectPropertyPage::SetItemName(const std::string& name) { rename_object(m_first, name); }

// Fills the object controls from the first object in scope. It runs inside the shared Load with
// m_loading set, so the text handlers ignore what is written here.
void CMaterialObjectPropertyPage::ExtraLoad() {
    const std::vector<SceneObject*> items = EditTargets().objects;
    // With nothing in scope the controls keep what they last showed.
    if (items.empty()) return;
    SceneObject& o = *items.front();
    for (const SwitchRow& r : kSwitchRows) m_switches[static_cast<int>(r.which)]->SetValue(object_switch(o, r.which) != 0);
    m_intervalValue = o.frame_interval;
    double shown = 0;
    // Rewrites the field just when its text does not read as the interval, so a typed "0.50" is
    // not replaced by another spelling of the same value.
    if (!m_interval->GetValue().ToCDouble(&shown) || shown != m_intervalValue) show_double_field(m_interval, m_intervalValue);
    m_webPage->ChangeValue(text(o.link_path));
    m_objectCount->SetLabel(wxString::Format("%d", used_objects()));
    m_preview2->Refresh();
}

// Writes the one switch that was clicked; the others keep their values in each object, even where
// the objects differ.
void CMaterialObjectPropertyPage::OnSwitch(ObjectSwitch which) {
    const int on = Switch(which)->GetValue() ? 1 : 0;
    for (SceneObject* o : EditTargets().objects) object_switch(*o, which) = on;
    Redraw();
}

void CMaterialObjectPropertyPage::OnInterval() {
    // A field emptied on the way to a new number is skipped before read_double_field sees it, so
    // clearing it brings no message.
    if (m_loading || m_interval->GetValue().Strip(wxString::both).empty()) return;
    double value = 0;
    const FieldLimits limits{0, 9999};
    if (!read_double_field(m_interval, value, &limits)) return;
    // The value passes through typed_interval, and what comes back, not the raw number, is stored
    // and written to the objects.
    m_intervalValue = typed_interval(value);
    for (SceneObject* o : EditTargets().objects) o->frame_interval = m_intervalValue;
    Redraw();
}

void CMaterialObjectPropertyPage::OnIntervalSpin(int delta) {
    // Steps from the stored value, so text in the field that could not be read does not matter.
    m_intervalValue = step_interval(m_intervalValue, delta);
    // Without the flag, the text event from rewriting the field would come back through
    // OnInterval.
    m_loading = true;
    show_double_field(m_interval, m_intervalValue);
    m_loading = false;
    for (SceneObject* o : EditTargets().objects) o->frame_interval = m_intervalValue;
    Redraw();
}

void CMaterialObjectPropertyPage::OnBrowse() {
    FileChooserRequest request;
    request.filter = "网页文件 (*.htm)|*.htm|网页文件 (*.html)|*.html|所有文件 (*.*)|*.*|";
    // The work folder's page folder, whatever the case of its name on disk.
    const std::string pages = join_path(g_app_path, "HTM");
    // If no folder matches on disk, the request carries the plain joined path.
    request.folder = find_local_path(pages).value_or(pages);
    request.fileName = "*.htm";
    const auto choice = ui_services().chooseFileToOpen(request);
    // A cancelled choice leaves the link and the objects alone.
    if (!choice) return;
    // The full path of the chosen file is the link, as far as the field holds it.
    m_webPage->ChangeValue(text(choice->path));
    // ChangeValue sends no text event, so OnWebPage is not run and the path has to be written
    // here.
    write_web_page(EditTargets().objects, choice->path);
    // Reads the link back, so the field shows what the record could hold.
    Load();
    Redraw();
}

// Stores the link as it is typed. No redraw follows, unlike the other edits on this page.
void CMaterialObjectPropertyPage::OnWebPage() {
    if (m_loading) return;
    write_web_page(EditTargets().objects, utf8(m_webPage->GetValue()));
}

// Shows one object. With an empty scene the number is 1 and the global current object keeps its
// old value.
void CMaterialObjectPropertyPage::SelectObject(int number) {
    m_all = false;
    m_first = m_last = std::clamp(number, 1, std::max(ItemCount(), 1));
    if (SceneObject* o = existing_object(m_first)) g_current_object = o;
    Load();
}

void CMaterialObjectPropertyPage::ScopeToObject() {
    // The name field is left in the state it had, since a single object can still be renamed.
    Lock(true, false);
    m_preview->Empty();
    m_all = false;
    m_last = m_first;
    if (SceneObject* o = existing_object(m_first)) g_current_object = o;
    Load();
}

// Locks the number, the all-objects box and the name. The number and the all-objects flag stay as
// they are; which objects take the edits is up to objects_in_scope.
void CMaterialObjectPropertyPage::ScopeToObjectGroup() {
    Lock(true, true);
    m_preview->Empty();
    Load();
}

// ---- body page --------------------------------------------------------------------------------

namespace {

constexpr int kMaxCharacterNumber = 200;

// Numbers start at 1: number 1 is entry 0 of the table. Null covers a missing table and a number
// outside it.
Character* existing_character(int number) {
    return g_characters && number >= 1 && number <= used_characters() ? &g_characters[number - 1] : nullptr;
}

}  // namespace

// The shared controls stand for a segment of the chosen character here; this constructor adds the
// character number above them and the character's name and switches below.
CMaterialCharacterPropertyPage::CMaterialCharacterPropertyPage(wxWindow* parent)
    : CMaterialPage(parent, "所有枝体", false) {
    // One texture button here too, so removing a picture clears both layers of the segment.
    m_clearBothLayers = true;
    auto* characterRow = new wxBoxSizer(wxHORIZONTAL);
    characterRow->Add(new wxStaticText(this, wxID_ANY, text("角色 编号")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    // The field takes 1..200; the number is then held to the characters there are.
    m_characterNumber =
        new wxSpinCtrl(this, wxID_ANY, "1", wxDefaultPosition, wxSize(130, -1), wxSP_ARROW_KEYS, 1, kMaxCharacterNumber, 1);
    characterRow->Add(m_characterNumber, 0);
    m_characterNumber->Bind(wxEVT_SPINCTRL, [this](wxSpinEvent& e) { OnCharacterNumber(e.GetPosition()); });
    m_characterNumber->Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
        if (!m_loading && m_characterNumber->GetValue() != m_character) OnCharacterNumber(m_characterNumber->GetValue());
    });
    Column()->Insert(0, characterRow, 0, wxLEFT | wxRIGHT | wxTOP, 6);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(this, wxID_ANY, text("角色名称")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    m_characterName = new wxTextCtrl(this, wxID_ANY, "", wxDefaultPosition, wxSize(160, -1));
    row->Add(m_characterName, 0, wxRIGHT, 8);
    m_segmentVisible = new wxCheckBox(this, wxID_ANY, text("肢体可视的"));
    m_characterVisible = new wxCheckBox(this, wxID_ANY, text("角色可视的"));
    m_nameVisible = new wxCheckBox(this, wxID_ANY, text("名字可视的"));
    m_repeat = new wxCheckBox(this, wxID_ANY, text("重复动画"));
    // The four boxes share one handler, which writes all of them together.
    for (wxCheckBox* box : {m_segmentVisible, m_characterVisible, m_nameVisible, m_repeat}) {
        box->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnCharacterSwitches(); });
        row->Add(box, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    }
    m_characterName->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnCharacterName(); });
    Column()->Add(row, 0, wxALL, 6);
}

// The segment comes first through the shared Load, then the character's own name and switches.
void CMaterialCharacterPropertyPage::Load() {
    CMaterialPage::Load();
    // Needed again, as the shared Load ends by clearing it.
    m_loading = true;
    m_characterNumber->SetValue(m_character);
    if (const Character* c = existing_character(m_character)) {
        m_characterName->ChangeValue(text(c->name));
        m_characterVisible->SetValue(c->visible != 0);
        m_nameVisible->SetValue(c->name_visible != 0);
        m_repeat->SetValue(c->cyclic != 0);
    }
    const auto segments = segments_in_scope(m_character, m_first, false);
    // Shows the numbered segment; false leaves the all-segments flag out of the question.
    if (!segments.empty()) m_segmentVisible->SetValue(segments.front()->visible != 0);
    m_loading = false;
}

// A click on any of the four boxes writes them all. Two belong to the character, the segment box
// goes to the segments in scope, and the repeat flag goes to both.
void CMaterialCharacterPropertyPage::OnCharacterSwitches() {
    Character* c = existing_character(m_character);
    if (m_loading || !c) return;
    g_current_character = c;
    c->visible = m_characterVisible->GetValue() ? 1 : 0;
    c->name_visible = m_nameVisible->GetValue() ? 1 : 0;
    c->cyclic = m_repeat->GetValue() ? 1 : 0;
    for (SceneObject* s : EditTargets().objects) {
        s->visible = m_segmentVisible->GetValue() ? 1 : 0;
        // Just the segments in scope take the character's repeat flag.
        s->cyclic = c->cyclic;
    }
    Redraw();
}

// Stores the name cut to its field and passes the stored form to the tree, so the tree never shows
// more than the record holds.
void CMaterialCharacterPropertyPage::OnCharacterName() {
    Character* c = existing_character(m_character);
    if (m_loading || !c) return;
    copy_to_field(c->name, utf8(m_characterName->GetValue()));
    if (g_view_host) g_view_host->RenameSelectedTreeItem(text(c->name));
    Redraw();
}

// Counts the limbs of character m_character, held to 0..kMaxLimbs; a character without a limb
// table counts 0.
int CMaterialCharacterPropertyPage::ItemCount() const {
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

// The name goes to the numbered segment and is not checked against the other names.
void CMaterialCharacterPropertyPage::SetItemName(const std::string& name) {
    for (SceneObject* s : segments_in_scope(m_character, m_first, false)) copy_to_field(s->name, name);
}

// Has to run before SelectSegment, whose clamp uses the limb count of the character set here.
void CMaterialCharacterPropertyPage::SelectCharacter(int character) {
    m_character = std::clamp(character, 1, std::max(used_characters(), 1));
    if (g_characters && m_character <= used_characters()) g_current_character = &g_characters[m_character - 1];
    Load();
}

// Changes the character and keeps the segment number where possible.
void CMaterialCharacterPropertyPage::OnCharacterNumber(int number) {
    if (m_loading || used_characters() < 1) return;
    // With 3 characters a typed 150 becomes 3.
    m_character = std::clamp(number, 1, used_characters());
    g_current_character = &g_characters[m_character - 1];
    // The new character may have fewer limbs: segment 12 becomes 8 if it has 8.
    m_first = std::clamp(m_first, 1, std::max(ItemCount(), 1));
    m_last = m_all ? ItemCount() : m_first;
    m_preview->Empty();
    Load();
}

// Turns the two character fields back on, which ScopeToSelection may have disabled, and leaves the
// rest to the shared version.
void CMaterialCharacterPropertyPage::EnableItemChoice() {
    m_characterNumber->Enable();
    m_characterName->Enable();
    CMaterialPage::EnableItemChoice();
}

// Shows one segment of the current character and makes it the global current object if it exists.
void CMaterialCharacterPropertyPage::SelectSegment(int segment) {
    m_all = false;
    m_first = m_last = std::clamp(segment, 1, std::max(ItemCount(), 1));
    const auto segments = segments_in_scope(m_character, m_first, false);
    if (!segments.empty()) g_current_object = segments.front();
    Load();
}

// Fixes the page on the whole character or on the segment chosen before, and leaves the matching
// name field editable.
void CMaterialCharacterPropertyPage::ScopeToSelection(bool whole) {
    m_all = whole;
    if (whole) m_first = 1;
    // Lock leaves the name field alone here because its state is set below.
    Lock(true, false);
    m_characterNumber->Disable();
    // The whole character: its own name; one segment: the segment's.
    m_characterName->Enable(whole);
    m_name->Enable(!whole);
    m_preview->Empty();
    Load();
}

// ---- frame ------------------------------------------------------------------------------------

CMaterialPropertyFrame::CMaterialPropertyFrame(wxWindow* parent)
    : wxFrame(parent, wxID_ANY, text("材质"), wxDefaultPosition, wxDefaultSize,
              wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU | wxFRAME_TOOL_WINDOW | wxFRAME_FLOAT_ON_PARENT) {
    // The pages are children of the notebook. They must be added in the order of the page
    // constants, which serve as page indices elsewhere.
    m_sheet = new wxNotebook(this, wxID_ANY);
    m_wall = new CMaterialWallPropertyPage(m_sheet);
    m_cloth = new CMaterialClothPropertyPage(m_sheet);
    m_object = new CMaterialObjectPropertyPage(m_sheet);
    m_character = new CMaterialCharacterPropertyPage(m_sheet);
    m_sheet->AddPage(m_wall, text("墙面材质"));
    m_sheet->AddPage(m_cloth, text("面片材质"));
    m_sheet->AddPage(m_object, text("物体材质"));
    m_sheet->AddPage(m_character, text("角色材质"));
    m_sheet->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, [this](wxBookCtrlEvent& e) {
        // A page shows its item afresh: other commands may have changed or deleted it meanwhile.
        if (auto* page = dynamic_cast<CMaterialPage*>(m_sheet->GetPage(static_cast<size_t>(e.GetSelection()))))
            page->Load();
        // Passes the event on, so the notebook's own handling still takes place.
        e.Skip();
    });
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_sheet, 1, wxEXPAND);
    SetSizerAndFit(sizer);
    // The user's close just hides the window, so the pages and their UV editors live on for the
    // next opening. A close that cannot be vetoed goes to the default handler, which destroys the
    // frame.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& e) {
        if (e.CanVeto()) {
            Hide();
            e.Veto();
        } else {
            e.Skip();
        }
    });
    // Coming back to the window reloads the page in front, since the scene may have changed while
    // another window was active.
    Bind(wxEVT_ACTIVATE, [this](wxActivateEvent& e) {
        if (e.GetActive())
            if (auto* page = dynamic_cast<CMaterialPage*>(m_sheet->GetCurrentPage())) page->Load();
        e.Skip();
    });
}

// Returns the sheet held in the caller's pointer, or creates it and stores it there, then puts the
// pages into the free choice state and shows the window.
CMaterialPropertyFrame* open_material_sheet(wxWindow*& frame) {
    // A null pointer and a window of another type both give null, and a new sheet is made.
    auto* sheet = dynamic_cast<CMaterialPropertyFrame*>(frame);
    if (!sheet) {
        sheet = new CMaterialPropertyFrame(g_view_host ? g_view_host->FrameWindow() : nullptr);
        frame = sheet;
    }
    for (size_t i = 0; i < sheet->Sheet()->GetPageCount(); ++i) {
        // ChangeSelection sends no page event, so the reload here comes from EnableItemChoice. The
        // loop ends with the last page in front; callers choose the page they want afterwards.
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

// open_material_for_tree_item tests this first, so a kind added here also needs a case there, or
// it ends up on the wall page.
bool is_material_tree_kind(int kind) {
    switch (kind) {
        case kTreeClothRoot: case kTreePanel: case kTreeObjectsRoot: case kTreeObjectGroup: case kTreeObject:
        case kTreeCharactersRoot: case kTreeCharacter: case kTreeLimb: case kTreeWallsRoot: case kTreeWall:
            return true;
        default:
            return false;
    }
}

// Opens the sheet on the item behind a tree entry. An unsuitable kind returns false before any
// window is created or shown.
bool open_material_for_tree_item(wxWindow*& frame, int kind, const MaterialItemNumbers& n) {
    if (!is_material_tree_kind(kind)) return false;
    CMaterialPropertyFrame* sheet = open_material_sheet(frame);
    wxNotebook* book = sheet->Sheet();
    switch (kind) {
        case kTreeClothRoot:
        case kTreePanel:
            book->ChangeSelection(CMaterialPropertyFrame::kClothPage);
            // Select comes before Scope throughout: the first sets the numbers, the second locks
            // them and reloads.
            sheet->ClothPage()->SelectPanel(n.garment, n.panel);
            if (kind == kTreeClothRoot) sheet->ClothPage()->ScopeToGarment(true);
            else sheet->ClothPage()->ScopeToPanel(false);
            break;
        case kTreeObjectsRoot:
        case kTreeObjectGroup:
        case kTreeObject:
            book->ChangeSelection(CMaterialPropertyFrame::kObjectPage);
            // A group brings no single object number, so SelectObject is left out and the page
            // keeps its number.
            if (kind == kTreeObjectGroup) {
                sheet->ObjectPage()->ScopeToObjectGroup();
            } else {
                // Clears the all-objects flag, so EnableItemChoice below leaves the number field
                // on for the root entry.
                sheet->ObjectPage()->SelectObject(n.object);
                if (kind == kTreeObject) sheet->ObjectPage()->ScopeToObject();
                else sheet->ObjectPage()->EnableItemChoice();
            }
            break;
        case kTreeCharactersRoot:
        case kTreeCharacter:
        case kTreeLimb:
            book->ChangeSelection(CMaterialPropertyFrame::kCharacterPage);
            // Character first, because the segment number is held to this character's limb count.
            sheet->CharacterPage()->SelectCharacter(n.character);
            sheet->CharacterPage()->SelectSegment(n.segment);
            // The root entry leaves the choice free; a character or a limb locks the page to the
            // segment just selected.
            if (kind == kTreeCharactersRoot) sheet->CharacterPage()->EnableItemChoice();
            else sheet->CharacterPage()->ScopeToSelection(false);
            break;
        default:
            book->ChangeSelection(CMaterialPropertyFrame::kWallPage);
            // The two wall kinds arrive here, as other kinds were turned away at the top. The page
            // locks to one wall only if exactly one is selected; with several the choice stays
            // free and the edits go to the picked walls.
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

namespace {

// The material kind and numbers of what the views have selected; false when nothing is.
bool selection_item(int& kind, MaterialItemNumbers& n) {
    // The order sets the priority when several views have a selection: objects, then a character,
    // then cloth, then walls.
    if (g_object_selection && g_object_selection->active && g_object_selection->objects &&
        g_object_selection->object_count > 0) {
        n.object = g_object_selection->objects[0];
        // One object gives an object entry, which locks the page when opened; several give the
        // root kind, with the first object's number.
        kind = g_object_selection->object_count == 1 ? kTreeObject : kTreeObjectsRoot;
    } else if (g_character_selection && g_character_selection->character >= 1) {
        n.character = g_character_selection->character;
        // Without a limb the number is 0 and becomes segment 1, while the kind stays that of the
        // whole character.
        n.segment = std::max(g_character_selection->limb, 1);
        kind = g_character_selection->limb >= 1 ? kTreeLimb : kTreeCharacter;
    } else if (g_cloth_selection && g_cloth_selection->panels && g_cloth_selection->panel_count > 0) {
        // The first selected panel decides; further ones are not looked at here.
        n.garment = g_cloth_selection->panels[0].garment;
        n.panel = g_cloth_selection->panels[0].panel;
        kind = kTreePanel;
    } else if (!g_walls.selectedWalls.empty()) {
        // The list holds places counted from 0 and the page counts from 1, so place 0 is wall 1.
        n.wall = g_walls.selectedWalls.front() + 1;
        n.selectedWalls = static_cast<int>(g_walls.selectedWalls.size());
        kind = kTreeWall;
    } else {
        // kind and n are untouched on this path, so the caller's starting values stay valid.
        return false;
    }
    return true;
}

}  // namespace

// Turns an open sheet to the selected item. Unlike open_material_for_tree_item it calls no Scope
// method, so the locks on the page stay as they were.
void show_material_page_of_selection(CMaterialPropertyFrame& sheet) {
    wxNotebook* book = sheet.Sheet();
    int kind = 0;
    MaterialItemNumbers n;
    if (selection_item(kind, n)) {
        switch (kind) {
            case kTreeObject:
            case kTreeObjectsRoot:
                book->ChangeSelection(CMaterialPropertyFrame::kObjectPage);
                sheet.ObjectPage()->SelectObject(n.object);
                break;
            case kTreeLimb:
            case kTreeCharacter:
                book->ChangeSelection(CMaterialPropertyFrame::kCharacterPage);
                // Character before segment here too, for the same limb count.
                sheet.CharacterPage()->SelectCharacter(n.character);
                sheet.CharacterPage()->SelectSegment(n.segment);
                break;
            case kTreePanel:
                book->ChangeSelection(CMaterialPropertyFrame::kClothPage);
                sheet.ClothPage()->SelectPanel(n.garment, n.panel);
                break;
            // The remaining kind from selection_item is a wall; with several picked, the first
            // one's number is shown.
            default:
                book->ChangeSelection(CMaterialPropertyFrame::kWallPage);
                sheet.WallPage()->SelectWall(n.wall);
                break;
        }
        return;
    }
    // Nothing selected: the first page that has something to edit.
    const std::pair<int, bool> pages[] = {
        {CMaterialPropertyFrame::kWallPage, !g_walls.walls.empty()},
        {CMaterialPropertyFrame::kClothPage, first_set_garments() > 0},
        {CMaterialPropertyFrame::kObjectPage, g_scene_object_count > 0},
        {CMaterialPropertyFrame::kCharacterPage, g_character_count > 0},
    };
    // The first page with items wins, in the order of the table. If the scene has none, the page
    // in front stays.
    for (const auto& [page, hasItems] : pages)
        if (hasItems) {
            book->ChangeSelection(page);
            return;
        }
}

// Does nothing without a view host, which is what opens the sheet.
void open_material_for_selection() {
    if (!g_view_host) return;
    MaterialItemNumbers n;
    // This start value is what remains when nothing is selected, so the sheet then opens on the
    // object page at object 1.
    int kind = kTreeObjectsRoot;
    if (!selection_item(kind, n)) n.object = 1;
    g_view_host->OpenMaterialSheet(kind, n);
}
