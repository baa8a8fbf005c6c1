// The material sheet: a small modeless frame holding four pages (walls, garment panels, scene
// objects, body segments) that write every change at once into the scene records and redraw the
// active view. No OK or Cancel; closing only hides the frame, so the pages keep their values.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <wx/frame.h>
#include <wx/panel.h>

#include "scene/material_edits.h"

class wxButton;
class wxCheckBox;
class wxNotebook;
class wxRadioBox;
class wxSlider;
class wxSpinCtrl;
class wxSpinButton;
class CTexturePreview;
class wxStaticText;
class wxTextCtrl;
struct ClothPanel;
struct SceneObject;

// The colour dialog the pages open: the start colour in, the chosen one out (nullopt on Cancel).
// Tests put a scripted chooser here; the program's is wxColourDialog.
using MaterialColourChooser = std::function<std::optional<ColourBytes>(wxWindow* parent, ColourBytes start)>;
MaterialColourChooser& material_colour_chooser();

// What the four pages share: the item number with its spin, the all-items switch, Active, the
// name, the counts, the two colour buttons, the four material sliders and the texture.
class CMaterialPage : public wxPanel {
public:
    // Records an edit reaches, looked up again from the page's numbers before every write.
    struct Targets {
        std::vector<SceneObject*> objects;
        std::vector<ClothPanel*> panels;
    };

    CMaterialPage(wxWindow* parent, const char* allLabel, bool wrapNumbers);

    // Enables the number, name and all-items controls again and loads the page.
    virtual void EnableItemChoice();
    // Reloads the controls from the current item.
    virtual void Load();

    int m_first = 1;
    int m_last = 1;
    bool m_all = false;

    // Controls reached by the tests and the openers.
    wxSpinCtrl* Number() const { return m_number; }
    wxCheckBox* AllItems() const { return m_allBox; }
    wxCheckBox* Active() const { return m_active; }
    wxTextCtrl* NameEdit() const { return m_name; }
    wxButton* DiffuseButton() const { return m_diffuse; }
    wxButton* AmbientButton() const { return m_ambient; }
    wxSlider* Slider(int k) const { return m_sliders[k]; }
    wxStaticText* VertexCount() const { return m_vertices; }
    wxStaticText* TriangleCount() const { return m_triangles; }
    wxButton* TextureButton() const { return m_texture; }
    // The painted preview of texture layer 1 (2 on the object page only; null elsewhere).
    virtual CTexturePreview* Preview(int layer = 1) const { return layer == 1 ? m_preview : nullptr; }

    void OnDiffuse();
    void OnAmbient();
    void OnSliders();
    virtual void OnActive();
    void OnNumber(int number);
    virtual void OnAllItems();
    void OnName();
    // The texture dialog for layer 1 or 2 and its application to the page's texture scope.
    void OnTexture(int layer = 1);

protected:
    // Items 1..ItemCount() are numbered; an item that does not exist reports it.
    virtual int ItemCount() const = 0;
    virtual bool ItemExists(int number) const = 0;
    // The next item that exists from `number` stepping by -delta; 0 when none.
    virtual int NextExisting(int number, int delta) const { (void)delta; return ItemExists(number) ? number : 0; }
    virtual Targets EditTargets() const = 0;
    // Records of the texture button: the object page narrows them to an active selection.
    virtual Targets TextureTargets() const { return EditTargets(); }
    // Records the colours and sliders reach: the cloth page adds the replay frames' panels.
    virtual Targets MaterialTargets() const { return EditTargets(); }
    // The item whose texture the preview shows and the texture dialog starts from.
    virtual Targets PreviewTargets() const { return TextureTargets(); }
    // The texture file of that item on `layer`, "" when it has no texture there.
    std::string TextureFile(int layer) const;
    // A step of the number spin (not a typed number) is about to change the item.
    virtual void OnNumberStep() {}
    virtual std::string ItemName() const = 0;
    virtual void SetItemName(const std::string& name) = 0;
    virtual void ExtraLoad() {}
    void Lock(bool locked, bool nameToo);
    void Redraw();
    wxSizer* Column() const { return m_column; }

    wxSpinCtrl* m_number = nullptr;
    wxCheckBox* m_allBox = nullptr;
    wxCheckBox* m_active = nullptr;
    wxTextCtrl* m_name = nullptr;
    wxStaticText* m_vertices = nullptr;
    wxStaticText* m_triangles = nullptr;
    wxButton* m_diffuse = nullptr;
    wxButton* m_ambient = nullptr;
    wxButton* m_texture = nullptr;
    wxStaticText* m_textureName = nullptr;
    wxSlider* m_sliders[4] = {};
    wxSizer* m_column = nullptr;
    CTexturePreview* m_preview = nullptr;
    // No texture chosen: the wall and body pages clear both layers, the others the edited one.
    bool m_clearBothLayers = false;
    bool m_loading = false;

private:
    void Colour(bool diffuse);
};

class CMaterialWallPropertyPage : public CMaterialPage {
public:
    explicit CMaterialWallPropertyPage(wxWindow* parent);
    void SelectWall(int number);
    void ScopeToWall();
    void Load() override;
    wxTextCtrl* HeightEdit() const { return m_height; }
    wxTextCtrl* ThicknessEdit() const { return m_thickness; }
    // The mesh switches: visible, name visible, back faces visible.
    wxCheckBox* Switch(ObjectSwitch which) const;
    wxStaticText* WallCount() const { return m_wallCount; }
    // A typed height (or thickness): selected walls are marked for a rebuild, the others rebuilt.
    void OnSizeTyped(bool height);
    // A spin step of -delta (at least 1), every wall in scope rebuilt at once.
    void OnSizeSpin(bool height, int delta);
    void OnSwitch(ObjectSwitch which);
    void OnActive() override;
    void OnAllItems() override;

protected:
    int ItemCount() const override;
    bool ItemExists(int number) const override;
    Targets EditTargets() const override;
    Targets TextureTargets() const override;
    std::string ItemName() const override;
    void SetItemName(const std::string& name) override;

private:
    wxTextCtrl* m_height = nullptr;
    wxTextCtrl* m_thickness = nullptr;
    wxCheckBox* m_visible = nullptr;
    wxCheckBox* m_nameVisible = nullptr;
    wxCheckBox* m_backFaces = nullptr;
    wxStaticText* m_wallCount = nullptr;
    float m_heightValue = 220.0f;
    float m_thicknessValue = 20.0f;
};

class CMaterialClothPropertyPage : public CMaterialPage {
public:
    explicit CMaterialClothPropertyPage(wxWindow* parent);
    void SelectPanel(int garment, int panel);
    void ScopeToGarment(bool locked);
    void ScopeToPanel(bool locked);
    void Load() override;
    void EnableItemChoice() override;
    wxRadioBox* Fabric() const { return m_fabric; }
    wxSpinCtrl* GarmentNumber() const { return m_garmentNumber; }
    wxTextCtrl* GarmentName() const { return m_garmentName; }
    wxCheckBox* AllPanels() const { return m_allPanelsBox; }
    void OnFabric();
    void OnGarmentNumber(int number);
    void OnGarmentName();
    void OnAllPanels();
    void OnAllItems() override;
    // Active also stills the panels: velocities and every force of their particles become 0.
    void OnActive() override;
    int m_garment = 1;
    bool m_allPanels = false;

private:
    void LockChoice(bool garmentLocked, bool panelLocked, bool boxesLocked);
    wxRadioBox* m_fabric = nullptr;
    wxSpinCtrl* m_garmentNumber = nullptr;
    wxTextCtrl* m_garmentName = nullptr;
    wxCheckBox* m_allPanelsBox = nullptr;

protected:
    int ItemCount() const override;
    bool ItemExists(int number) const override;
    Targets EditTargets() const override;
    Targets MaterialTargets() const override;
    std::string ItemName() const override;
    void SetItemName(const std::string& name) override;
};

class CMaterialObjectPropertyPage : public CMaterialPage {
public:
    explicit CMaterialObjectPropertyPage(wxWindow* parent);
    void SelectObject(int number);
    void ScopeToObject();
    void ScopeToObjectGroup();
    wxCheckBox* Switch(ObjectSwitch which) const { return m_switches[static_cast<int>(which)]; }
    void OnSwitch(ObjectSwitch which);
    CTexturePreview* Preview(int layer = 1) const override { return layer == 2 ? m_preview2 : m_preview; }
    wxButton* Texture2Button() const { return m_texture2; }
    wxTextCtrl* IntervalEdit() const { return m_interval; }
    wxTextCtrl* WebPageEdit() const { return m_webPage; }
    wxButton* BrowseButton() const { return m_browse; }
    wxStaticText* ObjectCount() const { return m_objectCount; }
    void OnInterval();
    // The interval spin: 0.01 a step, never below 0.01.
    void OnIntervalSpin(int delta);
    void OnWebPage();
    // A web page file chosen in the file dialog becomes the objects' link.
    void OnBrowse();

protected:
    int ItemCount() const override;
    bool ItemExists(int number) const override;
    Targets EditTargets() const override;
    int NextExisting(int number, int delta) const override;
    Targets TextureTargets() const override;
    std::string ItemName() const override;
    void SetItemName(const std::string& name) override;
    Targets PreviewTargets() const override;
    void ExtraLoad() override;
    void OnNumberStep() override;

private:
    wxCheckBox* m_switches[8] = {};
    wxTextCtrl* m_interval = nullptr;
    double m_intervalValue = 0.04;
    wxTextCtrl* m_webPage = nullptr;
    wxButton* m_browse = nullptr;
    wxButton* m_texture2 = nullptr;
    CTexturePreview* m_preview2 = nullptr;
    wxStaticText* m_objectCount = nullptr;
};

class CMaterialCharacterPropertyPage : public CMaterialPage {
public:
    explicit CMaterialCharacterPropertyPage(wxWindow* parent);
    void SelectCharacter(int character);
    void SelectSegment(int segment);
    void ScopeToSelection(bool locked);
    void Load() override;
    // The character's own switches and name, and the segments' visible switch.
    wxCheckBox* SegmentVisible() const { return m_segmentVisible; }
    wxCheckBox* CharacterVisible() const { return m_characterVisible; }
    wxCheckBox* CharacterNameVisible() const { return m_nameVisible; }
    wxCheckBox* RepeatAnimation() const { return m_repeat; }
    wxTextCtrl* CharacterName() const { return m_characterName; }
    wxSpinCtrl* CharacterNumber() const { return m_characterNumber; }
    void EnableItemChoice() override;
    // A typed or stepped character number, held to the characters there are.
    void OnCharacterNumber(int number);
    int m_character = 1;

private:
    void OnCharacterSwitches();
    void OnCharacterName();
    wxSpinCtrl* m_characterNumber = nullptr;
    wxCheckBox* m_segmentVisible = nullptr;
    wxCheckBox* m_characterVisible = nullptr;
    wxCheckBox* m_nameVisible = nullptr;
    wxCheckBox* m_repeat = nullptr;
    wxTextCtrl* m_characterName = nullptr;

protected:
    int ItemCount() const override;
    bool ItemExists(int number) const override;
    Targets EditTargets() const override;
    std::string ItemName() const override;
    void SetItemName(const std::string& name) override;
};

class CMaterialPropertyFrame : public wxFrame {
public:
    enum Page { kWallPage = 0, kClothPage = 1, kObjectPage = 2, kCharacterPage = 3 };
    explicit CMaterialPropertyFrame(wxWindow* parent);

    wxNotebook* Sheet() const { return m_sheet; }
    CMaterialWallPropertyPage* WallPage() const { return m_wall; }
    CMaterialClothPropertyPage* ClothPage() const { return m_cloth; }
    CMaterialObjectPropertyPage* ObjectPage() const { return m_object; }
    CMaterialCharacterPropertyPage* CharacterPage() const { return m_character; }

private:
    wxNotebook* m_sheet = nullptr;
    CMaterialWallPropertyPage* m_wall = nullptr;
    CMaterialClothPropertyPage* m_cloth = nullptr;
    CMaterialObjectPropertyPage* m_object = nullptr;
    CMaterialCharacterPropertyPage* m_character = nullptr;
};

// The frame made once in `frame` (the document's member), every page unlocked and loaded, the
// body page active, the frame shown.
CMaterialPropertyFrame* open_material_sheet(wxWindow*& frame);
// The Materials command's page: that of the first selected item, showing it (unlocked), else the
// first page that has items; the body page when the scene has none.
void show_material_page_of_selection(CMaterialPropertyFrame& sheet);

// The scene tree's Property command for an item of `kind` (the tree's item kinds) with the
// numbers the tree resolved; false for kinds the material sheet does not edit.
struct MaterialItemNumbers {
    int garment = 0, panel = 0, object = 0, character = 0, segment = 0, wall = 0;
    int selectedWalls = 0;
};
bool is_material_tree_kind(int kind);
bool open_material_for_tree_item(wxWindow*& frame, int kind, const MaterialItemNumbers& numbers);
// The 3D view's Property command: the document's sheet on the page of what is selected (object,
// limb, panel, wall).
void open_material_for_selection();
