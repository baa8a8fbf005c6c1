/*
 * Keeps the menus and tool bars as constant tables and derives from them the menu bars, the list
 * of command ids and the tool tip labels. The order of a menu table is the order on screen: a menu
 * appears where its path is first mentioned, and an entry with id 0 puts a separator at the point
 * reached so far. The tables hold command numbers; build_menu_bar turns them into window ids with
 * wx_id as it appends an item. A command's label comes from its menu path unless kToolBarLabels
 * replaces it.
 */
#include "widgets/menu_commands.h"

#include <wx/menu.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

namespace {

// Labels the program's menus give in Chinese are used as they are; a few items whose menus are
// known only in English carry a Chinese label of our own in the same style.
const std::vector<MenuEntry> kMenu3D = {
    {kCmdNewScene, "文件>创建新场景"},
    {kCmdOpenScene, "文件>打开场景文件\tCtrl+O"},
    {kCmdSaveScene, "文件>保存场景文件\tCtrl+S"},
    {kCmdSaveSceneAs, "文件>场景另存为..."},
    {0, "文件"},
    {kCmdOpenSceneDescription, "文件>打开场景描述文件"},
    {kCmdSaveSceneDescription, "文件>保存场景描述文件"},
    {kCmdSaveSceneToFolder, "文件>保存场景到目录"},
    {0, "文件"},
    {kCmdOpenObjectFile, "文件>打开物体文件"},
    {kCmdSaveObjectFile, "文件>保存物体文件"},
    {kCmdSaveSelectedObjects, "文件>保存被选物体"},
    {kCmdOpenBodyFile, "文件>打开角色文件"},
    {kCmdSaveBodyFile, "文件>保存角色文件"},
    {kCmdReadCentreFile, "文件>读入角色中心文件"},
    {kCmdOpenClothFile, "文件>打开三维布料文件..."},
    {kCmdSaveSelectedPanels, "文件>保存被选面片"},
    {0, "文件"},
    {kCmdOpenCameraFile, "文件>打开摄像机动画文件"},
    {kCmdSaveCameraFile, "文件>保存摄像机动画文件"},
    {kCmdSaveCharacterAnimation, "文件>保存被选角色动画文件"},
    {kCmdSaveObjectAnimation, "文件>保存被选物体动画文件"},
    {0, "文件"},
    {kCmdCreate3DTexts, "文件>生成三维英文字体"},
    {kCmdExport3DFile, "文件>输出场景到其它格式文件"},
    {0, "文件"},
    {kCmdOpenImageFile, "文件>打开图像文件"},
    {kCmdSaveImageAs, "文件>把图像存为新文件"},
    {kCmdSaveViewAsJpg, "文件>把视景存为JPG文件"},
    {kCmdScanPhoto, "文件>扫描照片"},
    {0, "文件"},
    {kCmdFilePrintPreview, "文件>打印预览"},
    {kCmdFilePrint, "文件>打印\tCtrl+P"},
    {0, "文件"},
    {kCmdExit, "文件>退出"},

    {kCmdEditPaste, "编辑>粘贴"},
    {kCmdDeleteSelected, "编辑>删除被选"},
    {kCmdDeleteAll, "编辑>删除全部"},
    {kCmdDeleteRoamingArea, "编辑>删除漫游区域"},
    {kCmdDeleteJumpArea, "编辑>删除跳转区域"},
    {0, "编辑"},
    {kCmdResetCentre, "编辑>重置被选物中心"},
    {kCmdMoveToOrigin, "编辑>移动被选对象到坐标原点"},
    {kCmdRestoreInitialShape, "编辑>把被选物初始形状设置为现状"},
    {kCmdSetInitialShape, "编辑>把被选物现状设置为初始形状"},
    {kCmdInitialPanelShape, "编辑>编辑被选面片初始形状"},
    {0, "编辑"},
    {kCmdAnimationEdit, "编辑>动画编辑"},

    {kCmdSelectWall, "选择>墙体"},
    {kCmdSelectClothVertex, "选择>面片顶点"},
    {kCmdSelectClothPanel, "选择>面片"},
    {kCmdSelectGarment, "选择>布料"},
    {kCmdSelectObjectVertex, "选择>物体顶点"},
    {kCmdSelectObjectTriangle, "选择>物体三角片"},
    {kCmdSelectObject, "选择>物体"},
    {kCmdSelectAllObjects, "选择>所有物体"},
    {kCmdSelectBodySegment, "选择>角色枝节"},
    {kCmdSelectCharacterTriangle, "选择>角色三角片"},
    {0, "选择"},
    {kCmdDeselect, "选择>取消选择"},

    {kCmdProperty, "被选对象>属性"},

    {kCmdViewMove, "视景>平面移动"},
    {kCmdViewZoom, "视景>纵向移动"},
    {kCmdViewRotate, "视景>自由旋转"},
    {kCmdLookAtSelected, "视景>移动视点到所选物中心"},
    {0, "视景"},
    {kCmdRoam, "视景>漫游"},
    {kCmdFreeRoam, "视景>平视自由漫游"},
    {0, "视景"},
    {kCmdSnapPhoto, "视景>高级渲染"},

    {kCmdDisplayWireframe, "显示>线架"},
    {kCmdDisplayFlatShading, "显示>平面光影"},
    {kCmdDisplaySmoothShading, "显示>光滑光影"},
    {kCmdDisplayTextures, "显示>贴图"},
    {0, "显示"},
    {kCmdDisplaySelected, "显示>被选"},
    {kCmdDisplayAxes, "显示>坐标系"},
    {kCmdDisplaySeams, "显示>缝合线和附加线"},
    {kCmdDisplayCollisions, "显示>碰撞部分"},
    {kCmdDisplayWaist, "显示>腰部"},
    {kCmdDisplayBackFaces, "显示>背面"},
    {kCmdDisplayAllWhileMoving, "显示>视角移动时全部显示"},
    {kCmdDisplayLights, "显示>光源"},
    {kCmdDisplayWinds, "显示>风源"},
    {kCmdDisplayAreas, "显示>漫游和跳转区"},
    {kCmdDisplayNormals, "显示>法矢"},
    {kCmdDisplayBoundingBoxes, "显示>边界盒"},
    {0, "显示"},
    {kCmdInfoBox, "显示>信息框"},

    {kCmdMoveSelected, "几何变换>移动"},
    {kCmdScaleSelected, "几何变换>缩放"},
    {kCmdRotateSelected, "几何变换>旋转"},
    {kCmdMoveCentre, "几何变换>移动被选物中心"},

    {kCmdFixVertices, "约束>固定被选布料顶点"},
    {kCmdReleaseVertices, "约束>释放被选顶点"},
    {kCmdActivateSelected, "约束>激活被选"},
    {kCmdDeactivateSelected, "约束>冻结被选"},
    {kCmdTieSelected, "约束>系缚所选物"},
    {kCmdUntieSelected, "约束>消除所选物系缚"},
    {kCmdSeamingInfo, "约束>缝合线和附加线信息"},
    {0, "约束"},
    {kCmdRoamCollision, "约束>漫游碰撞检测"},

    {kCmdNormaliseBody, "角色>规范化被选人体"},
    {kCmdWaistParameters, "角色>腰部参数"},

    {kCmdKeyframeAnimation, "动画模拟>关键帧动画"},
    {kCmdComputeSimulation, "动画模拟>动力学仿真"},
    {kCmdPlayBack, "动画模拟>重放布料运动仿真"},

    {kCmdCreateVideo, "视频>生成视频"},
    {kCmdPlayVideo, "视频>播放视频"},

    {kCmdSpaceBallSelected, "空间球>操作被选"},
    {kCmdSpaceBallView, "空间球>操作视景"},

    {kCmdMaterials, "设置>材质"},
    {kCmdEnvironment, "设置>环境"},
    {kCmdOptions, "设置>选项"},

    {kCmdUserGuide, "帮助>用户指南"},
    {kCmdTipsOfTheDay, "帮助>每日小提示"},
    {0, "帮助"},
    {kCmdAbout, "帮助>关于此产品"},
};

// The 2D menu holds only what its Chinese version has.
const std::vector<MenuEntry> kMenu2D = {
    {kCmdOpen2DClothFile, "文件>打开二维布料文件"},
    {kCmdSave2DClothFile, "文件>保存二维布料文件"},
    {kCmdSaveViewAsJpg, "文件>把视景存为JPG文件"},
    {kCmdFilePrint, "文件>打印\tCtrl+P"},
    {kCmdFilePrintPreview, "文件>打印预览"},
    {0, "文件"},
    {kCmdExit, "文件>退出"},

    {kCmdUndo2D, "编辑>取消上一步\tCtrl+Z"},
    {kCmdSelect2D, "编辑>选择"},
    {kCmdCopyPanel, "编辑>编辑所选面片>拷贝面片"},
    {kCmdFlipLeftRight, "编辑>编辑所选面片>左右翻面片"},
    {kCmdFlipUpDown, "编辑>编辑所选面片>上下翻面片"},
    {kCmdInsertVertex, "编辑>插入新顶点"},
    {kCmdGridSize, "编辑>网格尺寸"},
    {kCmdWallSize, "编辑>墙尺寸"},
    {0, "编辑"},
    {kCmdDeleteSelected, "编辑>删除被选"},
    {kCmdDeleteAll, "编辑>删除全部"},

    {kCmdNewPanel, "生成>新面片"},
    {kCmdNewSeamLines, "生成>新缝合线"},
    {kCmdNewWaistLine, "生成>新腰挂线"},
    {kCmdNewWallLine, "生成>新墙线"},
    {kCmdNewRoamingArea, "生成>新漫游区域"},
    {kCmdNewJumpArea, "生成>新跳转区域"},

    {kCmdViewMove, "视景>移动"},
    {kCmdViewZoom, "视景>缩放"},

    {kCmdShowVertices2D, "显示>顶点"},
    {kCmdSnapToGrid, "显示>格点抓靠"},
    {kCmdShowScene2D, "显示>场景"},
    {kCmdGarmentInfo, "显示>布料信息"},

    {kCmdMoveSelected, "变换>移动"},
    {kCmdScaleSelected, "变换>缩放"},
    {kCmdRotateSelected, "变换>转动"},
};

// The zeros split the buttons into three groups. all_command_ids drops them, so a separator does
// not turn up as a command.
const std::vector<int> kMainToolBar = {
    kCmdNewScene, kCmdOpenScene, kCmdSaveScene, kCmdOpenImageFile, kCmdFilePrintPreview, kCmdFilePrint, 0,
    kCmdSelectWall, kCmdSelectClothVertex, kCmdSelectClothPanel, kCmdSelectObjectVertex, kCmdSelectObject,
    kCmdSelectBodySegment, kCmdDeselect, 0,
    kCmdDeleteSelected, kCmdDeleteAll, kCmdSnapPhoto, kCmdUserGuide,
};
// kCmdBackgroundColour is in neither menu table. It reaches all_command_ids through this list
// alone and gets its label from kToolBarLabels; another button without a menu item needs an entry
// there too, or command_label returns an empty string for it.
const std::vector<int> kSideToolBar = {
    kCmdBackgroundColour, kCmdDisplaySelected, kCmdDisplayAxes, kCmdDisplayWireframe,
    kCmdDisplaySmoothShading, kCmdDisplayLights,
};
// These commands are all in the 3D menu, and some are in the 2D menu under other words.
// command_label prefers the 3D wording, so kCmdRotateSelected is "旋转" and not "转动".
const std::vector<int> kComboToolBar = {
    kCmdViewMove, kCmdViewZoom, kCmdViewRotate, kCmdMoveCentre, kCmdMoveSelected, kCmdScaleSelected,
    kCmdRotateSelected, kCmdComputeSimulation, kCmdPlayBack,
};
// The same ten commands stand in the same order in the horizontal layout below. Neither list is
// derived from the other, so a button meant for both must be added twice.
const std::vector<int> kEdit2DToolBar = {
    kCmdSelect2D, kCmdNewWallLine, kCmdNewPanel, kCmdNewRoamingArea, kCmdCopyPanel, kCmdFlipLeftRight,
    kCmdFlipUpDown, kCmdGridSize, kCmdInsertVertex, kCmdSnapToGrid,
};
const std::vector<int> kEdit2DToolBarHorizontal = {
    kCmdSelect2D, kCmdNewWallLine, kCmdNewPanel, kCmdNewRoamingArea, kCmdNewSeamLines, kCmdNewWaistLine,
    kCmdCopyPanel, kCmdFlipLeftRight, kCmdFlipUpDown, kCmdGridSize, kCmdInsertVertex, kCmdSnapToGrid,
};

// Tool bar labels of commands that have no menu item, or whose button says more than the item.
const std::map<int, const char*> kToolBarLabels = {
    {kCmdBackgroundColour, "背景颜色"},
    {kCmdSnapPhoto, "光线跟踪高级渲染"},
    {kCmdNewSeamLines, "新缝合线"},
    {kCmdNewWaistLine, "新腰挂线"},
    {kCmdPlayBack, "重放布料运动仿真"},
};

// Modes and switches: the items whose update-UI handlers set a check mark.
const std::set<int> kCheckable = {
    kCmdViewMove, kCmdViewZoom, kCmdViewRotate, kCmdViewSlide, kCmdLookAtSelected, kCmdMoveSelected,
    kCmdScaleSelected, kCmdRotateSelected, kCmdMoveCentre, kCmdRoamCollision, kCmdRoam, kCmdFreeRoam,
    kCmdSelectWall, kCmdSelectClothVertex, kCmdSelectClothPanel, kCmdSelectGarment, kCmdSelectObjectVertex,
    kCmdSelectObjectTriangle, kCmdSelectObject, kCmdSelectBodySegment, kCmdSelectCharacterTriangle,
    kCmdDisplayWireframe, kCmdDisplayFlatShading, kCmdDisplaySmoothShading, kCmdDisplayTextures,
    kCmdDisplaySelected, kCmdDisplayAxes, kCmdDisplaySeams, kCmdDisplayCollisions, kCmdDisplayWaist,
    kCmdDisplayBackFaces, kCmdDisplayAllWhileMoving, kCmdDisplayLights, kCmdDisplayWinds, kCmdDisplayAreas,
    kCmdDisplayNormals, kCmdDisplayBoundingBoxes, kCmdSpaceBallSelected, kCmdSpaceBallView, kCmdSelect2D,
    kCmdNewPanel, kCmdNewSeamLines, kCmdNewWaistLine, kCmdNewWallLine, kCmdNewRoamingArea, kCmdNewJumpArea,
    kCmdInsertVertex, kCmdShowVertices2D, kCmdSnapToGrid, kCmdShowScene2D,
};

// Cuts a menu path down to the item's own words: "文件>打开场景文件\tCtrl+O" gives "打开场景文件". Searching
// bytes is enough, because in UTF-8 '>' and the tab never occur inside a longer character. A path
// without '>' is taken whole.
std::string last_label(const char* path) {
    std::string p = path;
    size_t gt = p.rfind('>');
    std::string label = gt == std::string::npos ? p : p.substr(gt + 1);
    size_t tab = label.find('\t');
    return tab == std::string::npos ? label : label.substr(0, tab);
}

}  // namespace

// These accessors return references to the tables themselves, which live as long as the program.
// The tables are built during static initialisation, so another source file's static initialiser
// must not rely on them.
const std::vector<MenuEntry>& menu_3d_entries() { return kMenu3D; }
const std::vector<MenuEntry>& menu_2d_entries() { return kMenu2D; }
const std::vector<int>& main_tool_bar_commands() { return kMainToolBar; }
const std::vector<int>& side_tool_bar_commands() { return kSideToolBar; }
const std::vector<int>& combo_tool_bar_commands() { return kComboToolBar; }
const std::vector<int>& edit_2d_tool_bar_commands() { return kEdit2DToolBar; }
const std::vector<int>& edit_2d_tool_bar_horizontal_commands() { return kEdit2DToolBarHorizontal; }

// Makes one pass over the entries, creating menus on demand. The bar owns the menus appended to it
// and they own their submenus, so the returned bar is the one object the caller has to hand on or
// delete.
wxMenuBar* build_menu_bar(const std::vector<MenuEntry>& entries) {
    auto* bar = new wxMenuBar;
    // Menus by their label path ("编辑", "编辑>编辑所选面片"), so submenus are made once.
    std::map<std::string, wxMenu*> menus;
    // Finds the menu for a path, or creates it and attaches it to its parent straight away. That
    // is why the first mention of a path fixes its position. A nested path whose parent has not
    // been made yet makes menus.at throw.
    auto menu_for = [&](const std::string& path) {
        auto found = menus.find(path);
        if (found != menus.end()) return found->second;
        auto* menu = new wxMenu;
        menus[path] = menu;
        size_t gt = path.rfind('>');
        if (gt == std::string::npos) {
            bar->Append(menu, wxString::FromUTF8(path));
        } else {
            // Callers make the levels of a path top first, so the parent exists.
            menus.at(path.substr(0, gt))->AppendSubMenu(menu, wxString::FromUTF8(path.substr(gt + 1)));
        }
        return menu;
    };
    for (const MenuEntry& e : entries) {
        std::string path = e.path;
        // A separator's path names the menu itself, with no item label to cut off, so it is
        // handled before the split below. The levels above it are not created here: a separator in
        // a submenu has to come after an entry that made the parent.
        if (e.id == 0) {
            menu_for(path)->AppendSeparator();
            continue;
        }
        // "编辑>编辑所选面片>拷贝面片" splits into the menu path "编辑>编辑所选面片" and the item "拷贝面片". The loop
        // then makes "编辑", and menu_for adds the submenu to it before the item is appended. The
        // next entry with the same menu path finds both in the map.
        size_t gt = path.rfind('>');
        std::string menuPath = path.substr(0, gt);
        // Make every level of the path, top first.
        for (size_t pos = menuPath.find('>'); pos != std::string::npos; pos = menuPath.find('>', pos + 1))
            menu_for(menuPath.substr(0, pos));
        // Event handlers must use the converted id as well: kCmdScaleSelected, 32772, becomes
        // 32772 - 32768 + 6000 = 6004. The tab and shortcut stay in the label because wxMenu reads
        // the accelerator from there. The kind is fixed here, and wx allows a check mark only on
        // an item made checkable.
        menu_for(menuPath)->Append(wx_id(e.id), wxString::FromUTF8(path.substr(gt + 1)), wxEmptyString,
                                   command_is_checkable(e.id) ? wxITEM_CHECK : wxITEM_NORMAL);
    }
    return bar;
}

// An id not in the set, 0 included, gives a plain item. A new mode or switch has to be added to
// kCheckable before its update handler can check it.
bool command_is_checkable(int id) { return kCheckable.count(id) > 0; }

// The ids come in order of first appearance: the 3D menu, then what the 2D menu adds, then what
// the tool bars add. kCmdExit is in both menus and is listed once, at its 3D place. The linear
// search keeps this order, which a sorted set would lose.
std::vector<int> all_command_ids() {
    std::vector<int> ids;
    auto add = [&](int id) {
        if (id != 0 && std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    };
    for (const auto& e : kMenu3D) add(e.id);
    for (const auto& e : kMenu2D) add(e.id);
    for (const auto* bar : {&kMainToolBar, &kSideToolBar, &kComboToolBar, &kEdit2DToolBar, &kEdit2DToolBarHorizontal})
        for (int id : *bar) add(id);
    return ids;
}

// The map is filled on the first call and not changed afterwards, so the returned pointer stays
// valid and the caller must not free it.
const char* command_label(int id) {
    static std::map<int, std::string> labels;
    // The order of the three loops sets the priority, since a later assignment replaces an earlier
    // one. kCmdSnapPhoto first gets "高级渲染" from the 3D menu and ends as "光线跟踪高级渲染" from the tool
    // bar labels. Separators are left out, or id 0 would get a menu's name as its label.
    if (labels.empty()) {
        for (const auto& e : kMenu2D)
            if (e.id) labels[e.id] = last_label(e.path);
        for (const auto& e : kMenu3D)  // the 3D menu's labels win where both have the item
            if (e.id) labels[e.id] = last_label(e.path);
        for (const auto& [cmd, label] : kToolBarLabels) labels[cmd] = label;
    }
    auto found = labels.find(id);
    // An unknown id gives an empty string, not null, so the result can be used as text without a
    // check.
    return found == labels.end() ? "" : found->second.c_str();
}
