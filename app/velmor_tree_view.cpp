/*
 * Shows the scene as a tree of labelled items and carries selections both ways between the tree
 * and the scene's globals. RebuildTree makes the items anew from those globals; most items carry
 * nothing but their label and kind, so SelectSceneItem finds the scene record again by comparing
 * names. Releasing the left button ends a drag, clears the scene's selection, applies the selected
 * items one by one and redraws. In the other direction, notify_scene_selection_changed marks
 * picked objects in the tree without touching the scene's selection. The item cursors hold ids of
 * live items, so they have to be emptied before those items are deleted.
 */
#include "app/velmor_tree_view.h"

#include "dialogs/animation/keyframe_animation_dialog.h"
#include "dialogs/environment_sheet.h"
#include "app/main_frame.h"
#include "dialogs/material_sheet.h"
#include "widgets/menu_commands.h"
#include "app/velmor_doc.h"
#include "scene/cloth_store.h"
#include "platform/ui_services.h"
#include "render/render_globals.h"
#include "scene/character.h"
#include "scene/lights_winds.h"
#include "scene/limbs.h"
#include "scene/object_group.h"
#include "scene/scene_object.h"
#include "scene/selection.h"
#include "scene/selection_transforms.h"
#include "scene/wall.h"
#include "views/velmor_3d_view.h"

#include <wx/dcmemory.h>
#include <wx/menu.h>
#include <wx/utils.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>

// Set by the constructor and emptied by the destructor; null while there is no tree, so it is
// tested before use.
CVelmorTreeView* g_scene_tree_view = nullptr;

void notify_scene_selection_changed() {
    if (g_scene_tree_view) g_scene_tree_view->SelectPickedObjects();
}

namespace {

// The number an item carries: an object group's 0-based position, a wind's 1-based number.
class TreeNumber : public wxTreeItemData {
public:
    explicit TreeNumber(int value) : value(value) {}
    int value;
};

// Gives 0 for an item without a number, but 0 is also the position of the first object group. The
// result therefore means something only for the kinds that RebuildTree numbers.
int item_number(const wxTreeCtrl& tree, const wxTreeItemId& item) {
    auto* data = dynamic_cast<TreeNumber*>(tree.GetItemData(item));
    return data ? data->value : 0;
}

// A fixed text field as a string: up to its first NUL, never past its size.
template <size_t N>
std::string field(const char (&text)[N]) {
    return std::string(text, strnlen(text, N));
}

wxString label_of(const std::string& text) { return wxString::FromUTF8(text.c_str()); }

// One 16-pixel image per item kind: a square in the kind's colour.
std::unique_ptr<wxImageList> make_kind_images() {
    // Images are added in row order, so a row's index is its image's index; moving or inserting a
    // row shifts the images after it.
    static const unsigned char colours[19][3] = {
        {80, 80, 80},   {200, 120, 40}, {230, 170, 90}, {160, 90, 160}, {190, 130, 190}, {60, 140, 160},
        {110, 180, 200}, {40, 110, 200}, {80, 150, 230}, {140, 190, 240}, {190, 60, 60},  {220, 100, 100},
        {240, 160, 160}, {220, 200, 40}, {240, 230, 120}, {60, 170, 90},  {130, 210, 150}, {120, 100, 80},
        {170, 150, 130}};
    auto images = std::make_unique<wxImageList>(16, 16, true, 19);
    for (const auto& c : colours) {
        wxBitmap bitmap(16, 16);
        {
            // The inner block ends the DC's life before the bitmap is added: a bitmap should no
            // longer be selected into a DC when it is used elsewhere.
            wxMemoryDC dc(bitmap);
            dc.SetBackground(*wxWHITE_BRUSH);
            dc.Clear();
            dc.SetPen(*wxBLACK_PEN);
            dc.SetBrush(wxBrush(wxColour(c[0], c[1], c[2])));
            dc.DrawRectangle(2, 2, 12, 12);
        }
        images->Add(bitmap);
    }
    return images;
}

// The wall selection's centre: a running pairwise mean of the selected walls' centres, as picks
// make it.
void update_wall_selection_centre() {
    const auto& selected = g_walls.selectedWalls;
    // An empty selection leaves the old centre standing, so the centre counts only while walls are
    // selected.
    if (selected.empty()) return;
    g_walls.selectionCentre = g_walls.walls[selected[0]].object.centre;
    // Each step halves the distance to the next wall, so the order of selection matters: x centres
    // 0, 4 and 8 give (0 + 4) / 2 = 2, then (2 + 8) / 2 = 5, not the mean 4. Only x, y and z are
    // averaged; the rest of the point stays that of the first wall.
    for (size_t k = 1; k < selected.size(); ++k) {
        const Point5& c = g_walls.walls[selected[k]].object.centre;
        Point5& s = g_walls.selectionCentre;
        s.x = (s.x + c.x) / 2;
        s.y = (s.y + c.y) / 2;
        s.z = (s.z + c.z) / 2;
    }
}

// Garment and panel by label over the current cloth set: a garment name (or the name and
// "面片集") ends the search; panels go on, so the last garment holding the label wins.
void find_garment_and_panel(const std::string& label, int& garment, int& panel) {
    // Numbers are 1-based and 0 means not found. A garment of 0 is a useful answer too:
    // SelectSceneItem takes it as the whole cloth.
    garment = panel = 0;
    if (!g_current_cloth_set || !g_current_cloth_set->garments) return;
    for (int g = 1; g <= g_current_cloth_set->garment_count; ++g) {
        // The search moves the current garment and panel as it goes and leaves them on the last
        // ones visited; the result is in the two numbers, not in these globals.
        g_current_garment = &g_current_cloth_set->garments[g - 1];
        const std::string name = field(g_current_garment->name);
        if (label == name || label == name + "面片集") {
            garment = g;
            // An earlier garment may already have left a panel match here, which a match on a
            // garment's name overrides.
            panel = 0;
            return;
        }
        if (!g_current_garment->panels) continue;
        for (int p = 1; p <= g_current_garment->panel_count; ++p) {
            g_current_panel = &g_current_garment->panels[p - 1];
            if (label == field(g_current_panel->name)) garment = g, panel = p;
        }
    }
}

}  // namespace

// The newest tree becomes the one that picks are reported to. The Property handlers are bound from
// general to special, because wxWidgets asks the handler bound last first: the environment
// sheet's, then the material sheet's, then the default that turns the command off. Changing the
// order of the Bind calls changes which one answers.
CVelmorTreeView::CVelmorTreeView(wxWindow* parent) : CTreeControlView(parent) {
    g_scene_tree_view = this;
    m_images = make_kind_images();
    SetImageList(m_images.get());
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnDeleteItem(); }, ID_TREE_DELETE_ITEM);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnMakeCopy(); }, ID_TREE_MAKE_COPY);
    // Property is off for the kinds no sheet takes (the sheets' handlers below are asked first).
    Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& event) { event.Enable(false); }, wx_id(ID_TREE_PROPERTY));
    // Property on for the kinds a sheet takes; the others go on to the handlers bound before.
    const auto enableProperty = [this](bool (*takes)(int kind)) {
        // The inner lambda copies the function pointer, since it is called long after
        // enableProperty itself has gone. The item's kind is read at each update, so the answer
        // follows m_currentItem.
        Bind(
            wxEVT_UPDATE_UI,
            [this, takes](wxUpdateUIEvent& event) {
                if (takes(ItemKind(m_currentItem.GetItem()))) event.Enable(true);
                else event.Skip();
            },
            wx_id(ID_TREE_PROPERTY));
    };
    // Property on a cloth, object, character or wall item opens the material sheet on it.
    Bind(
        wxEVT_MENU,
        [this](wxCommandEvent& event) {
            CVelmorDoc* doc = g_main_frame ? g_main_frame->GetDocument() : nullptr;
            // Only the kind comes from m_currentItem; the numbers are those SelectSceneItem stored
            // at its last lookups, 1-based with 0 for none.
            MaterialItemNumbers n;
            n.garment = m_garmentNumber, n.panel = m_panelNumber, n.object = m_objectNumber;
            n.character = m_characterNumber, n.segment = m_segmentNumber, n.wall = m_wallNumber;
            n.selectedWalls = static_cast<int>(g_walls.selectedWalls.size());
            if (!doc || !open_material_for_tree_item(doc->m_materialFrame, ItemKind(m_currentItem.GetItem()), n))
                event.Skip();
        },
        wx_id(ID_TREE_PROPERTY));
    enableProperty(is_material_tree_kind);
    // Property on a light or wind item opens the environment sheet on it; other kinds go on to
    // the handlers bound before (handlers bound later are asked first).
    Bind(
        wxEVT_MENU,
        [this](wxCommandEvent& event) {
            // Skip hands the command on to the material sheet's handler, so without it Property
            // would do nothing on the other kinds.
            if (!open_environment_sheet_for_tree_item(ItemKind(m_currentItem.GetItem()), m_lightNumber, m_windNumber))
                event.Skip();
        },
        wx_id(ID_TREE_PROPERTY));
    enableProperty(is_environment_tree_kind);
    RebuildTree();
}

CVelmorTreeView::~CVelmorTreeView() {
    // A tree made later may have taken the global over; its pointer must survive the end of this
    // one.
    if (g_scene_tree_view == this) g_scene_tree_view = nullptr;
    // The image list is a member and is freed before the base class is destroyed, and SetImageList
    // does not hand over ownership, so the control has to let go of it here.
    SetImageList(nullptr);
    g_object_groups.clear();
}

// ---- Rebuild --------------------------------------------------------------------------------

void CVelmorTreeView::AddLimbBranch(const CTreeItemCursor& parent, Character& character, int limb, int depth) {
    // The limb number is 1-based, as are the entries in children.
    SceneObject& record = character.limbs[limb - 1];
    // A limb without vertices is left out together with everything below it. The depth limit ends
    // the recursion should the child links form a ring.
    if (record.vertex_count <= 0 || depth > kMaxLimbs) return;
    const CTreeItemCursor item = parent.AddChild(label_of(field(record.name)), kTreeLimb);
    // Entries outside 1 to limb_count are passed over: with four limbs, children 2, 0 and 5 add
    // only limb 2.
    for (int32_t child : record.children)
        if (child >= 1 && child <= character.limb_count) AddLimbBranch(item, character, child, depth + 1);
}

namespace {

// The open branches as their label paths from the top ("场景/物体类/桌子"), so that a rebuild
// opens them again; a branch that is no more is simply not found.
void collect_expanded(const wxTreeCtrl& tree, const wxTreeItemId& item, const wxString& path,
                      std::set<wxString>& open) {
    // The path is made of labels because item ids do not outlive a rebuild. Siblings with the same
    // label share one path, so if one was open, both open again.
    const wxString here = path + '/' + tree.GetItemText(item);
    if (tree.IsExpanded(item)) open.insert(here);
    wxTreeItemIdValue cookie;
    for (wxTreeItemId c = tree.GetFirstChild(item, cookie); c.IsOk(); c = tree.GetNextChild(item, cookie))
        collect_expanded(tree, c, here, open);
}

void expand_again(wxTreeCtrl& tree, const wxTreeItemId& item, const wxString& path, const std::set<wxString>& open) {
    // Has to build the path exactly as collect_expanded does, or no stored path is found.
    const wxString here = path + '/' + tree.GetItemText(item);
    if (open.count(here) && tree.ItemHasChildren(item)) tree.Expand(item);
    wxTreeItemIdValue cookie;
    for (wxTreeItemId c = tree.GetFirstChild(item, cookie); c.IsOk(); c = tree.GetNextChild(item, cookie))
        expand_again(tree, c, here, open);
}

}  // namespace

// Can be called at any time, also for the first fill. Besides the items it writes to the scene:
// panels get new names, limbs get their parent numbers, and the current garment, panel, character
// and light are left on the last ones visited.
void CVelmorTreeView::RebuildTree() {
    Freeze();
    m_dragging = false;
    // These cursors refer to items that DeleteAllItems is about to remove; a drag in progress is
    // dropped for the same reason.
    m_dragItem = m_dropTarget = m_currentItem = CTreeItemCursor();
    std::set<wxString> open;
    // The open branches must be read before the items go. On the constructor's call there is no
    // root yet and the set stays empty.
    if (GetRootItem().IsOk()) collect_expanded(*this, GetRootItem(), wxString(), open);
    DeleteAllItems();
    const CTreeItemCursor top(this, wxTreeItemId());
    const CTreeItemCursor root = top.AddChild(wxString::FromUTF8("场景"), kTreeScene);

    // Cloth: the panels and line sets of every garment under one parent.
    if (g_current_cloth_set && g_current_cloth_set->garments && g_current_cloth_set->garment_count > 0) {
        const CTreeItemCursor cloth = root.AddChild(wxString::FromUTF8("面片类"), kTreeClothRoot);
        for (int g = 0; g < g_current_cloth_set->garment_count; ++g) {
            g_current_garment = &g_current_cloth_set->garments[g];
            Garment& garment = *g_current_garment;
            const std::string name = field(garment.name);
            for (int p = 1; garment.panels && p <= garment.panel_count; ++p) {
                g_current_panel = &garment.panels[p - 1];
                // This renames the panel in the scene, not just its label: the third panel of a
                // garment becomes "面片-3" whatever it was called. Label and name therefore agree
                // when find_garment_and_panel compares them. The count starts again at 1 in each
                // garment.
                std::snprintf(g_current_panel->name, sizeof g_current_panel->name, "面片-%d", p);
                cloth.AddChild(label_of(g_current_panel->name), kTreePanel);
            }
            if (garment.seam_count > 0) {
                const CTreeItemCursor set = cloth.AddChild(label_of(name + "-缝合线集"), kTreeSeamSet);
                for (int s = 1; s <= garment.seam_count; ++s)
                    set.AddChild(label_of(name + "_缝合线_" + std::to_string(s)), kTreeSeam);
            }
            if (garment.attachment_count > 0) {
                const CTreeItemCursor set = cloth.AddChild(label_of(name + "-腰挂线集"), kTreeWaistSet);
                for (int a = 1; a <= garment.attachment_count; ++a)
                    set.AddChild(label_of(name + "腰挂线_" + std::to_string(a)), kTreeWaistLine);
            }
        }
    }

    if (!g_walls.walls.empty()) {
        const CTreeItemCursor walls = root.AddChild(wxString::FromUTF8("墙面类"), kTreeWallsRoot);
        for (const CWall& wall : g_walls.walls) walls.AddChild(label_of(wall.getName()), kTreeWall);
    }

    // Objects only through their groups.
    if (g_scene_object_count > 0) {
        const CTreeItemCursor objects = root.AddChild(wxString::FromUTF8("物体类"), kTreeObjectsRoot);
        for (size_t g = 0; g < g_object_groups.groups.size(); ++g) {
            const CObjectGroup& group = g_object_groups.groups[g];
            const CTreeItemCursor item = objects.AddChild(label_of(group.getName()), kTreeObjectGroup);
            // The tree owns the TreeNumber and deletes it with the item. The position is good only
            // as long as the group list keeps its order, so a change to the list calls for a
            // rebuild.
            SetItemData(item.GetItem(), new TreeNumber(static_cast<int>(g)));
            for (const std::string& member : group.members) item.AddChild(label_of(member), kTreeObject);
        }
    }

    if (g_characters && g_character_count > 0) {
        check_limb_child_links();
        const CTreeItemCursor characters = root.AddChild(wxString::FromUTF8("角色类"), kTreeCharactersRoot);
        for (int k = 0; k < g_character_count && k < kMaxCharacters; ++k) {
            g_current_character = &g_characters[k];
            Character& character = *g_current_character;
            if (character.limb_count <= 0 || !character.limbs) continue;
            const CTreeItemCursor item = characters.AddChild(label_of(field(character.name)), kTreeCharacter);
            const int count = std::min<int>(character.limb_count, kMaxLimbs);
            // All parents are cleared in a pass of their own. If limb 1 has child 3, the next loop
            // sets limb 3's parent to 1; clearing within that loop would wipe it again on reaching
            // limb 3. Limbs still at 0 afterwards start the branches.
            for (int i = 0; i < count; ++i) character.limbs[i].parent = 0;
            for (int i = 0; i < count; ++i)
                for (int32_t child : character.limbs[i].children)
                    if (child >= 1 && child <= count) character.limbs[child - 1].parent = i + 1;
            for (int i = 0; i < count; ++i)
                if (character.limbs[i].parent == 0) AddLimbBranch(item, character, i + 1, 0);
        }
    }

    if (g_light_count > 0) {
        const CTreeItemCursor lights = root.AddChild(wxString::FromUTF8("光源类"), kTreeLightsRoot);
        for (int l = 0; l < g_light_count && l < kMaxLights; ++l) {
            g_current_light = &g_lights[l];
            lights.AddChild(label_of(field(g_lights[l].name)), kTreeLight);
        }
    }

    if (g_wind_count > 0) {
        const CTreeItemCursor winds = root.AddChild(wxString::FromUTF8("风源类"), kTreeWindsRoot);
        for (int w = 1; w <= g_wind_count && w <= kMaxWinds; ++w) {
            // The label is made from the number, so the item carries the number itself and nothing
            // has to be read back out of the text.
            const CTreeItemCursor item = winds.AddChild(wxString::FromUTF8("风源 " + std::to_string(w)), kTreeWind);
            SetItemData(item.GetItem(), new TreeNumber(w));
        }
    }

    Expand(root.GetItem());
    // Comes after all the branches are filled, because expand_again opens only items that have
    // children.
    expand_again(*this, root.GetItem(), wxString(), open);
    Thaw();
    Update();
}

// ---- Tree selection to the scene ------------------------------------------------------------

void CVelmorTreeView::OnTreeLButtonUp() {
    // The drag ends first, since a drop can move and delete items; the selection is then read from
    // the tree as it stands afterwards.
    wxBusyCursor wait;
    if (m_dragging) EndDrag();
    ApplyTreeSelection();
    redraw_active_view();
}

// The right button also completes a drag, drop included, but leaves the scene's selection alone.
void CVelmorTreeView::OnTreeRButtonUp() {
    if (m_dragging) EndDrag();
}

// Replaces the scene's selection with what is selected in the tree. Drawing is off throughout, so
// no half-made selection is drawn, and it is on again at the end whatever it was before; the
// caller does the redraw.
void CVelmorTreeView::ApplyTreeSelection() {
    g_drawing_enabled = false;
    if (g_main_frame && g_main_frame->GetDocument()) {
        g_main_frame->GetDocument()->OnDeselect();
        // Set a second time so that the loop runs with drawing off whatever OnDeselect leaves in
        // the flag.
        g_drawing_enabled = false;
    }
    for (wxTreeItemId item = GetFirstSelectedItem(); item.IsOk(); item = GetNextSelectedItem(item))
        SelectSceneItem(item);
    g_drawing_enabled = true;
    // The keyframe window marks the keys of what is selected, also when the tree selected it.
    if (CKeyframeAnimationDialog* keyframes = CKeyframeAnimationDialog::Current()) keyframes->RefreshSelectedKeyMarks();
}

// Adds one item to the scene's selection; ApplyTreeSelection calls it for each selected item after
// deselecting. The stored numbers are 1-based, and 0 means that the label matched nothing or that
// the whole class is meant.
void CVelmorTreeView::SelectSceneItem(const wxTreeItemId& item) {
    const std::string label(GetItemText(item).utf8_str());
    switch (ItemKind(item)) {
        case kTreeClothRoot:
        case kTreePanel: {
            find_garment_and_panel(label, m_garmentNumber, m_panelNumber);
            if (m_garmentNumber == 0) {
                // The class item "面片类" normally matches no garment and arrives here. It selects
                // the whole cloth only if no cloth selection exists yet, so garments or panels
                // chosen earlier in the same pass stay as they are.
                if (!g_cloth_selection && ensure_cloth_selection()) update_cloth_selection_centre();
            } else if (m_panelNumber == 0) {
                if (append_selected_garment({1, m_garmentNumber})) update_cloth_selection_centre();
                g_current_garment_number = m_garmentNumber;
            } else {
                if (append_selected_panel({1, m_garmentNumber, m_panelNumber})) update_cloth_selection_centre();
                g_current_garment_number = m_garmentNumber;
            }
            break;
        }
        case kTreeObjectsRoot: {
            m_objectNumber = 0;
            auto* view = g_main_frame ? dynamic_cast<CVelmor3DView*>(g_main_frame->GetLayoutWindow(kLayoutPerspectiveView))
                                      : nullptr;
            if (view) view->OnSelectAllObjects();
            break;
        }
        case kTreeObjectGroup: {
            m_groupPosition = item_number(*this, item);
            // A group replaces the objects selected so far, while a single object is added to
            // them. A position out of range or an empty group thus leaves no object selected.
            clear_object_selection();
            if (m_groupPosition < 0 || m_groupPosition >= static_cast<int>(g_object_groups.groups.size())) break;
            const CObjectGroup& group = g_object_groups.groups[m_groupPosition];
            if (group.members.empty()) break;
            bool ok = ensure_object_selection() != nullptr;
            for (const std::string& member : group.members) {
                if (!ok) break;
                // The last object of that name; 1 when none has it.
                int number = 1;
                for (int32_t n = 1; g_scene_objects && n <= g_scene_object_count; ++n)
                    if (member == field(g_scene_objects[n - 1].name)) number = n;
                ok = append_selected_object(number);
            }
            // A failure part of the way through drops the members already added, so a group is
            // never left half selected.
            if (!ok) {
                clear_object_selection();
                ui_services().messageBox("内存不够!", MessageButtons::Ok, "");
                break;
            }
            update_object_selection_centre();
            break;
        }
        case kTreeObject: {
            m_objectNumber = 0;
            // The first object with the label is taken here, whereas a group's members above take
            // the last one of their name.
            for (int32_t n = 1; g_scene_objects && n <= g_scene_object_count; ++n)
                if (label == field(g_scene_objects[n - 1].name)) {
                    m_objectNumber = n;
                    break;
                }
            if (m_objectNumber && append_selected_object(m_objectNumber)) update_object_selection_centre();
            break;
        }
        case kTreeCharactersRoot: {
            m_characterNumber = m_segmentNumber = 0;
            // An existing character selection is kept. The test of the count also guards the
            // divisions below.
            if (g_character_selection || !g_characters || g_character_count <= 0) break;
            Point5 mean{};
            for (int k = 0; k < g_character_count; ++k) {
                mean.x += g_characters[k].centre.x;
                mean.y += g_characters[k].centre.y;
                mean.z += g_characters[k].centre.z;
            }
            mean.x /= g_character_count;
            mean.y /= g_character_count;
            mean.z /= g_character_count;
            // Character 0 with segment 0 stands for all characters. The pivot is the true mean of
            // their centres: x values 0, 4 and 8 give 4, unlike the walls' running mean.
            set_character_selection(0, 0, mean);
            break;
        }
        case kTreeCharacter: {
            m_characterNumber = m_segmentNumber = 0;
            for (int k = 1; g_characters && k <= g_character_count; ++k)
                if (label == field(g_characters[k - 1].name)) {
                    m_characterNumber = k;
                    break;
                }
            // Only one character or segment can be selected: the first item applied wins and later
            // ones change nothing but the stored numbers.
            if (m_characterNumber && !g_character_selection)
                set_character_selection(m_characterNumber, 0, g_characters[m_characterNumber - 1].centre);
            break;
        }
        case kTreeLimb: {
            m_characterNumber = m_segmentNumber = 0;
            // A character's own name ends the search; a segment match does not, so a later
            // character of that name or a later segment with the label replaces it.
            for (int k = 1; g_characters && k <= g_character_count; ++k) {
                const Character& character = g_characters[k - 1];
                if (label == field(character.name)) {
                    m_characterNumber = k, m_segmentNumber = 0;
                    break;
                }
                for (int s = 1; character.limbs && s <= character.limb_count; ++s)
                    if (label == field(character.limbs[s - 1].name)) m_characterNumber = k, m_segmentNumber = s;
            }
            if (!m_characterNumber || g_character_selection) break;
            // A segment labelled like its character stands for the whole character.
            const Character& character = g_characters[m_characterNumber - 1];
            const Point5 pivot = m_segmentNumber ? character.limbs[m_segmentNumber - 1].centre : character.centre;
            set_character_selection(m_characterNumber, m_segmentNumber, pivot);
            break;
        }
        case kTreeLightsRoot:
            g_all_lights_selected = 1;
            g_show_lights = 1;
            break;
        case kTreeLight:
            m_lightNumber = 0;
            for (int l = 1; l <= g_light_count && l <= kMaxLights; ++l)
                if (label == field(g_lights[l - 1].name)) {
                    m_lightNumber = l;
                    break;
                }
            // Choosing one light cancels the choice of all. Only one number is kept, so with
            // several light items selected the last one applied remains.
            g_all_lights_selected = 0;
            g_selected_light = m_lightNumber;
            g_show_lights = 1;
            break;
        case kTreeWindsRoot:
            g_all_winds_selected = 1;
            g_show_winds = 1;
            break;
        case kTreeWind:
            m_windNumber = item_number(*this, item);
            g_selected_wind = m_windNumber;
            g_show_winds = 1;
            break;
        case kTreeWallsRoot: {
            auto& selected = g_walls.selectedWalls;
            selected.clear();
            // The selection holds 0-based places in g_walls.walls, while m_wallNumber is 1-based:
            // wall number 3 is place 2.
            for (size_t w = 0; w < g_walls.walls.size(); ++w) selected.push_back(static_cast<int>(w));
            update_wall_selection_centre();
            break;
        }
        case kTreeWall: {
            m_wallNumber = 0;
            for (size_t w = 0; w < g_walls.walls.size(); ++w)
                if (label == g_walls.walls[w].getName()) {
                    m_wallNumber = static_cast<int>(w) + 1;
                    break;
                }
            if (!m_wallNumber) break;
            auto& selected = g_walls.selectedWalls;
            const int place = m_wallNumber - 1;
            auto found = std::find(selected.begin(), selected.end(), place);
            // A wall already in the selection is taken out instead of being added twice, so the
            // item works as a switch; m_wallNumber stays on it either way.
            if (found != selected.end()) selected.erase(found);
            else selected.push_back(place);
            update_wall_selection_centre();
            break;
        }
        // The scene item, the seam and waist line items and their sets select nothing, so a click
        // on one of them leaves just the effect of the deselect.
        default:
            break;
    }
}

// ---- Picks to the tree ----------------------------------------------------------------------

void CVelmorTreeView::SelectPickedObjects() {
    // The tree's old selection goes first, so the marks show the picked objects and nothing else.
    // Other kinds of scene selection are not marked here.
    SelectAll(false);
    if (g_object_selection && g_object_selection->active == 1 && g_object_selection->object_count > 0 &&
        g_object_selection->objects) {
        for (int32_t i = 0; i < g_object_selection->object_count; ++i) {
            const int32_t n = g_object_selection->objects[i];
            // Object numbers are 1-based; one that no longer fits the scene's list is passed over.
            if (!g_scene_objects || n < 1 || n > g_scene_object_count) continue;
            g_current_object = &g_scene_objects[n - 1];
            SelectItemByName(label_of(field(g_current_object->name)));
        }
    }
    Refresh();
    Update();
}

void CVelmorTreeView::SelectItemByName(const wxString& name) {
    const wxTreeItemId item = FindItem(name, false, true, true, GetRootItem());
    // An object that belongs to no group has no item, so not finding the name is an ordinary case.
    if (!item.IsOk()) return;
    SelectTreeItem(item, true);
    EnsureVisible(item);
    SetItemColor(item, *wxWHITE);
}

// Changes the label only. Since SelectSceneItem looks records up by label, the scene's record must
// get the same name, or the item no longer finds it.
void CVelmorTreeView::RenameSelectedItem(const wxString& text) {
    const wxTreeItemId caret = GetCaretItem();
    m_currentItem = CTreeItemCursor(this, caret);
    if (caret.IsOk()) SetItemText(caret, text);
}

// ---- Context menu ---------------------------------------------------------------------------

wxMenu* CVelmorTreeView::BuildContextMenu() const {
    // The caller owns the menu.
    auto* menu = new wxMenu;
    // This entry sends kCmdDeleteSelected, not ID_TREE_DELETE_ITEM, so it does not go through
    // OnDeleteItem.
    menu->Append(wx_id(kCmdDeleteSelected), wxString::FromUTF8("删除"));
    menu->Append(wx_id(ID_TREE_PROPERTY), wxString::FromUTF8("属性"));
    return menu;
}

void CVelmorTreeView::OnTreeClick(const wxPoint& point, bool left) {
    if (left) return;
    int flags = 0;
    m_currentItem = CTreeItemCursor(this, HitTest(point, flags));
    // Empty space and the top item get no menu. m_currentItem has already changed by then, and the
    // Property handlers read it from there.
    if (!m_currentItem || !m_currentItem.GetParent()) return;
    std::unique_ptr<wxMenu> menu(BuildContextMenu());
    // PopupMenu returns only once the menu is closed, so the menu can be freed at the end of this
    // method.
    PopupMenu(menu.get(), point);
}

// Removes the item from the tree only; the scene keeps its record. The id is copied and the cursor
// emptied first, so that m_currentItem never refers to a deleted item.
void CVelmorTreeView::OnDeleteItem() {
    if (!m_currentItem) return;
    const wxTreeItemId item = m_currentItem.GetItem();
    m_currentItem = CTreeItemCursor();
    Delete(item);
}

// The copy goes under the item's own parent and becomes its sibling, which is why the top item
// cannot be copied. The counter starts afresh for each copy.
void CVelmorTreeView::OnMakeCopy() {
    if (!m_currentItem || !m_currentItem.GetParent()) return;
    m_copyCounter = 0;
    CopyBranch(m_currentItem.GetItem(), m_currentItem.GetParent().GetItem());
}

// ---- Dragging a segment ---------------------------------------------------------------------

void CVelmorTreeView::OnTreeBeginDrag(const wxTreeItemId& item, bool, const wxPoint&) {
    // Both cursors are set even when the drag is then refused; m_dragging alone decides whether
    // moves and releases count as a drag.
    m_currentItem = CTreeItemCursor(this, item);
    m_dragItem = m_currentItem;
    const int kind = ItemKind(item);
    if (!item.IsOk() || !GetItemParent(item).IsOk() || (kind != kTreeObject && kind != kTreeLimb)) return;
    m_dragging = true;
    m_dropTarget = CTreeItemCursor();
    SetCursor(wxCursor(wxCURSOR_HAND));
    // With the mouse captured, the release arrives even outside the window, so EndDrag gets its
    // turn. The capture is taken only if not already held, and EndDrag gives it back.
    if (!HasCapture()) CaptureMouse();
}

void CVelmorTreeView::OnTreeMouseMove(const wxPoint& point) {
    if (!m_dragging) return;
    int flags = 0;
    const wxTreeItemId target = HitTest(point, flags);
    if (m_dropTarget && m_dropTarget.GetItem() != target) SetItemDropHighlight(m_dropTarget.GetItem(), false);
    if (target.IsOk()) SetItemDropHighlight(target, true);
    // Over empty space the target becomes empty, so a release there drops nothing.
    m_dropTarget = CTreeItemCursor(this, target);
}

void CVelmorTreeView::EndDrag() {
    SetCursor(wxNullCursor);
    const CTreeItemCursor dragged = m_dragItem;
    const CTreeItemCursor target = m_dropTarget;
    // The highlight comes off before the drop, while the target is sure to exist, as DropItem may
    // delete items.
    if (target) SetItemDropHighlight(target.GetItem(), false);
    if (dragged && target) DropItem(dragged.GetItem(), target.GetItem());
    if (HasCapture()) ReleaseMouse();
    m_dragging = false;
    m_dragItem = m_dropTarget = CTreeItemCursor();
}

// True only if the branch was moved. Characters and limbs are the only targets that take a drop;
// on other kinds nothing changes.
bool CVelmorTreeView::DropItem(const wxTreeItemId& dragged, const wxTreeItemId& target) {
    if (!dragged.IsOk() || !target.IsOk()) return false;
    const int kind = ItemKind(target);
    // Refuses the item itself, anything inside its own branch, which would close the links into a
    // ring, and the parent it already has.
    const bool allowed = target != dragged && !IsInBranch(target, dragged) && GetItemParent(dragged) != target;
    if (kind == kTreeCharacter || kind == kTreeLimb) {
        if (!allowed) {
            wxBell();
            return false;
        }
        const std::string draggedLabel(GetItemText(dragged).utf8_str());
        const std::string targetLabel(GetItemText(target).utf8_str());
        // The scene is linked first and the tree follows only on success, so a refused link leaves
        // both as they were.
        if (!link_limb_as_child(draggedLabel.c_str(), targetLabel.c_str())) {
            wxBell();
            return false;
        }
        MoveBranch(dragged, target);
        // OnTreeBeginDrag made the dragged item the current one, so the cursor usually refers to
        // the item deleted next and has to be emptied before.
        if (m_currentItem.GetItem() == dragged) m_currentItem = CTreeItemCursor();
        Delete(dragged);
        return true;
    }
    if (kind == kTreeObject && !allowed) wxBell();
    return false;
}
