// The scene tree, the first tab "场景内容" of the left pane: the scene's elements by category,
// rebuilt from the scene tables whenever they change. It holds no scene data: a selection in the
// tree is applied to the scene by matching labels (and, for object groups and winds, the item's
// number) back to the tables; picks in the 3D views come back as highlighted items; a limb
// segment dropped on another segment or a character becomes its child.
#pragma once

#include "app/tree_control_view.h"
#include "app/tree_item_cursor.h"
#include "widgets/scene_tree_kinds.h"

#include <wx/imaglist.h>

#include <memory>
#include <string>

class wxMenu;

class CVelmorTreeView : public CTreeControlView {
public:
    // Context menu commands.
    enum { ID_TREE_PROPERTY = 32963, ID_TREE_DELETE_ITEM = 32964, ID_TREE_MAKE_COPY = 32965 };

    explicit CVelmorTreeView(wxWindow* parent);
    ~CVelmorTreeView() override;

    // Every item anew from the scene tables, with the control frozen.
    void RebuildTree();
    // Mirrors the object selection of a pick in a 3D view: those objects' items selected and
    // drawn in their own colour.
    void SelectPickedObjects();
    // The caret item becomes the current item and takes the text as its label.
    void RenameSelectedItem(const wxString& text);
    // The first item after the scene root whose label holds the name as a whole word (any
    // letter case): selected, scrolled into view, drawn in white.
    void SelectItemByName(const wxString& name);

    // The scene selection from the selected shown items, in display order, drawing suspended.
    void ApplyTreeSelection();
    // Resolves one item to scene numbers (kept in the members below) and applies them.
    void SelectSceneItem(const wxTreeItemId& item);
    // A drop of `dragged` on `target`: true when a limb segment was re-parented (the scene's
    // links and the tree's branch); otherwise a beep where the drop is refused.
    bool DropItem(const wxTreeItemId& dragged, const wxTreeItemId& target);

    // The context menu's commands on the current item.
    void OnDeleteItem();
    void OnMakeCopy();
    wxMenu* BuildContextMenu() const;
    void SetCurrentItem(const wxTreeItemId& item) { m_currentItem = CTreeItemCursor(this, item); }
    int ItemKind(const wxTreeItemId& item) const { return item.IsOk() ? GetItemImage(item) : -1; }
    bool IsDragging() const { return m_dragging; }

    // Numbers resolved by the last applied selection (1-based, 0 none or whole); the object
    // group's position is 0-based.
    int m_garmentNumber = 0;
    int m_panelNumber = 0;
    int m_objectNumber = 0;
    int m_lightNumber = 0;
    int m_characterNumber = 0;
    int m_segmentNumber = 0;
    int m_windNumber = 0;
    int m_wallNumber = 0;
    int m_groupPosition = 0;

protected:
    void OnTreeClick(const wxPoint& point, bool left) override;
    void OnTreeBeginDrag(const wxTreeItemId& item, bool left, const wxPoint& point) override;
    void OnTreeLButtonUp() override;
    void OnTreeRButtonUp() override;
    void OnTreeMouseMove(const wxPoint& point) override;

private:
    void EndDrag();
    void AddLimbBranch(const CTreeItemCursor& parent, struct Character& character, int limb, int depth);

    bool m_dragging = false;
    CTreeItemCursor m_dragItem;
    CTreeItemCursor m_dropTarget;
    CTreeItemCursor m_currentItem;
    std::unique_ptr<wxImageList> m_images;
};

extern CVelmorTreeView* g_scene_tree_view;

// A 3D view calls this after a pick has changed the selection records.
void notify_scene_selection_changed();
