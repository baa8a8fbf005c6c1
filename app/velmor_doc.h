// The one document: the command hub of the editing menus. It holds no scene data (the scene is in
// the engine's globals and the views read and write its files); it carries out the commands on
// the scene as a whole, owns the modeless tool windows it opens, and asks whether to save the
// scene when the program closes. Commands reach it after the active view (see CMainFrame).
#pragma once

#include <wx/event.h>

class wxWindow;
class CVelmor3DView;

class CVelmorDoc : public wxEvtHandler {
public:
    CVelmorDoc();
    ~CVelmorDoc() override;

    // The close question: with objects, cloth sets or characters in the scene, "将关闭程序，
    // 保存现有场景吗 ?"; Yes saves through the perspective view. False when the close must not
    // go on: Cancel, or a save that was cancelled or failed (the scene would be lost).
    bool SaveModified();
    // Destroys the modeless windows in their order and releases what the document holds.
    void OnCloseDocument();

    // Commands (id in the comment).
    void OnDeleteSelected();        // 32832
    void OnDeleteAll();             // 32876
    void OnDeselect();              // 32867
    void OnEditPaste();             // 57637
    void OnResetCentre();           // 33001
    void OnMoveToOrigin();          // 33021
    void OnRestoreInitialShape();   // 33003
    void OnSetInitialShape();       // 31003
    void OnDoubleSpeed();           // 32893
    void OnHalfSpeed();             // 32894
    void OnInfoBox();               // 33020
    void OnRoamCollision();         // 33029
    void OnUpdateRoamCollision(wxUpdateUIEvent& event);
    void OnBackgroundColour();      // 32872
    void OnComputeSimulation();     // 40006
    void OnInitialPanelShape();     // 32883
    void OnPlayBack();              // 32968
    void OnSeamingInfo();           // 32868
    // The seaming information window destroyed (a 3D cloth file is being opened).
    void CloseSeamingInfoWindow();
    // Display > Garment Info of the 2D view: a new seaming information window in place of the
    // old one.
    void OnGarmentInfo();           // 32925
    // Selected > Animation Edit: the keys of the first selected object, else of the first
    // selected wall's mesh, in the animation edit window (made once).
    void OnAnimationEdit();         // 9
    // View and transform modes, carried out by the views; each transform mode also opens its
    // numeric tool window for the active 3D view.
    void OnViewMove();              // 32785
    void OnViewSlide();             // 32786
    void OnViewZoom();              // 32784
    void OnViewRotate();            // 32781
    void OnLookAtSelected();        // 32942
    void OnRotateSelected();        // 32773
    void OnScaleSelected();         // 32772
    void OnMoveSelected();          // 32779
    void OnMoveCentre();            // 32878
    // Opens the keyframe animation window, or shows and raises the one there is.
    void OnKeyframeAnimation();     // 32990
    // Video > 生成视频: a new Create Video window (the previous one destroyed) for the active view.
    void OnCreateVideo();           // 32904
    // Save View, Print, Print Preview and Play Video, carried out by the active 3D view.
    void OnSaveViewAsJpg();         // 32877
    void OnFilePrint();             // 57607
    void OnFilePrintPreview();      // 57609
    void OnPlayVideo();             // 32903
    // Opens the waist ring window of the current character for the active 3D view.
    void OnWaistParameters();       // 32850
    // Makes the environment sheet's frame once, then centres and shows it whenever it is hidden.
    void OnEnvironment();           // 32937
    // Makes the material sheet once, unlocks and loads every page and shows it on the body page.
    void OnMaterials();             // 32936
    // Help > User Guide: the guide page of the work directory in the user guide window.
    void OnUserGuide();             // 32943
    // File > 打开图像文件: a picture chosen from the work folder's 图片 in a new image window.
    void OnOpenImageFile();         // 32887
    // File > 把图像存为新文件: the image window's picture resized and saved under a new name.
    void OnSaveImageAs();           // 32899

    // The modeless windows; each null while its window does not exist. Their classes come with
    // their windows: material frame CMaterialPropertyFrame, environment frame
    // CEnvironmentPropertyFrame, CKeyframeAnimationDialog, CComputeSimulationDialog,
    // CReplaySimulationDialog, CCreateVideoDialog, CWaistParamDialog, CSeamingAttachmentDialog,
    // CScale3DDialog, CMove3DDialog, CRotate3DDialog, the image window CkvImage, CScale2DDialog,
    // CMove2DDialog, CRotate2DDialog, CJumpAreaDialog, CAnimationEditDialog.
    wxWindow* m_materialFrame = nullptr;
    wxWindow* m_environmentFrame = nullptr;
    wxWindow* m_keyframeWindow = nullptr;
    wxWindow* m_simulationWindow = nullptr;
    wxWindow* m_replayWindow = nullptr;
    wxWindow* m_videoWindow = nullptr;
    wxWindow* m_waistWindow = nullptr;
    wxWindow* m_seamingInfoWindow = nullptr;
    wxWindow* m_scale3DWindow = nullptr;
    wxWindow* m_move3DWindow = nullptr;
    wxWindow* m_rotate3DWindow = nullptr;
    wxWindow* m_imageWindow = nullptr;
    wxWindow* m_scale2DWindow = nullptr;
    wxWindow* m_move2DWindow = nullptr;
    wxWindow* m_rotate2DWindow = nullptr;
    wxWindow* m_jumpAreaWindow = nullptr;
    wxWindow* m_animationEditWindow = nullptr;

private:
    void BindCommand(int command, void (CVelmorDoc::*handler)());
    // The six transform tool windows (2D and 3D move, scale, rotate) closed.
    void CloseTransformWindows();
    // The 3D rotation tool window for the active 3D view, shown; nothing without one.
    void OpenRotate3DWindow();
    // While the 2D view is active: the 2D tool window of Rotate, Scale or Move Selected (the
    // command's id), shown.
    void Open2DTransformWindow(int command);
};

// The background colour dialog's colour value of a view colour (component x 255, truncated) and
// back (component / 255).
struct BackgroundRgb {
    unsigned char r, g, b;
};
BackgroundRgb background_to_rgb(const float* rgb);
void rgb_to_background(BackgroundRgb colour, float* rgb);
