// Command ids of the program's menus and tool bars, and the tables the two menu bars are built
// from. Every window that carries out one of these commands also answers its update-UI event;
// an item that nothing answers is disabled by the main frame.
#pragma once

#include <vector>

class wxMenuBar;

enum CommandId : int {
    kCmdAnimationEdit = 9,
    kCmdTipsOfTheDay = 104,
    kCmdSetInitialShape = 31003,
    kCmdWaistParameters = 32850,
    kCmdDoubleSpeed = 32893,
    kCmdHalfSpeed = 32894,
    kCmdScaleSelected = 32772,
    kCmdRotateSelected = 32773,
    kCmdMoveSelected = 32779,
    kCmdViewRotate = 32781,
    kCmdViewZoom = 32784,
    kCmdViewSlide = 32786,
    kCmdViewMove = 32785,
    kCmdDisplayWireframe = 32795,
    kCmdDeleteSelected = 32832,
    kCmdSaveObjectFile = 32839,
    kCmdFixVertices = 32842,
    kCmdReleaseVertices = 32843,
    kCmdDisplayWaist = 32851,
    kCmdSelectClothVertex = 32854,
    kCmdSelectClothPanel = 32855,
    kCmdSelectGarment = 32856,
    kCmdSelectObjectTriangle = 32858,
    kCmdSelectObject = 32860,
    kCmdSelectObjectVertex = 32861,
    kCmdDeselect = 32867,
    kCmdSeamingInfo = 32868,
    kCmdDisplaySeams = 32869,
    kCmdDisplayAxes = 32870,
    kCmdDisplaySelected = 32871,
    kCmdBackgroundColour = 32872,
    kCmdDeleteAll = 32876,
    kCmdSaveViewAsJpg = 32877,
    kCmdMoveCentre = 32878,
    kCmdActivateSelected = 32881,
    kCmdDeactivateSelected = 32882,
    kCmdInitialPanelShape = 32883,
    kCmdOpenImageFile = 32887,
    kCmdOpenScene = 32897,
    kCmdSaveScene = 32898,
    kCmdSaveImageAs = 32899,
    kCmdDisplayBackFaces = 32900,
    kCmdDisplayAllWhileMoving = 32901,
    kCmdPlayVideo = 32903,
    kCmdCreateVideo = 32904,
    kCmdNewPanel = 32909,
    kCmdNewSeamLines = 32910,
    kCmdCopyPanel = 32913,
    kCmdFlipLeftRight = 32914,
    kCmdFlipUpDown = 32915,
    kCmdGridSize = 32916,
    kCmdSelect2D = 32918,
    kCmdInsertVertex = 32919,
    kCmdNewWaistLine = 32920,
    kCmdSnapToGrid = 32921,
    kCmdSave2DClothFile = 32922,
    kCmdGarmentInfo = 32925,
    kCmdShowVertices2D = 32934,
    kCmdMaterials = 32936,
    kCmdEnvironment = 32937,
    kCmdSnapPhoto = 32940,
    kCmdLookAtSelected = 32942,
    kCmdUserGuide = 32943,
    kCmdDisplayWinds = 32945,
    kCmdDisplayLights = 32946,
    kCmdOpenBodyFile = 32954,
    kCmdSaveBodyFile = 32955,
    kCmdSelectBodySegment = 32956,
    kCmdCreate3DTexts = 32957,
    kCmdUndo2D = 32958,
    kCmdExport3DFile = 32959,
    kCmdProperty = 32963,
    kCmdPlayBack = 32968,
    kCmdSelectCharacterTriangle = 32989,
    kCmdKeyframeAnimation = 32990,
    kCmdScanPhoto = 32991,
    kCmdSelectAllObjects = 32995,
    kCmdNewScene = 32998,
    kCmdSaveSceneAs = 32999,
    kCmdNewWallLine = 33000,
    kCmdResetCentre = 33001,
    kCmdSaveCharacterAnimation = 33002,
    kCmdRestoreInitialShape = 33003,
    kCmdTieSelected = 33004,
    kCmdFreeRoam = 33006,
    kCmdUntieSelected = 33007,
    kCmdRoam = 33008,
    kCmdDisplayTextures = 33009,
    kCmdDeleteRoamingArea = 33013,
    kCmdDeleteJumpArea = 33014,
    kCmdOptions = 33015,
    kCmdDisplayAreas = 33017,
    kCmdOpenLightmapFile = 33018,
    kCmdSaveLightmapFile = 33019,
    kCmdInfoBox = 33020,
    kCmdMoveToOrigin = 33021,
    kCmdSaveSelectedObjects = 33022,
    kCmdSaveSceneDescription = 33023,
    kCmdOpenSceneDescription = 33024,
    kCmdNewRoamingArea = 33025,
    kCmdNewJumpArea = 33027,
    kCmdShowScene2D = 33028,
    kCmdRoamCollision = 33029,
    kCmdSaveSceneToFolder = 33030,
    kCmdReadCentreFile = 33031,
    kCmdSaveCameraFile = 33036,
    kCmdOpenCameraFile = 33037,
    kCmdNormaliseBody = 33038,
    kCmdSaveSelectedPanels = 33040,
    kCmdSaveObjectAnimation = 33043,
    kCmdWallSize = 33044,
    kCmdSpaceBallSelected = 33045,
    kCmdSpaceBallView = 33047,
    kCmdSelectWall = 33049,
    kCmdOpen2DClothFile = 40000,
    kCmdOpenObjectFile = 40001,
    kCmdComputeSimulation = 40006,
    kCmdDisplayFlatShading = 40011,
    kCmdDisplaySmoothShading = 40012,
    kCmdDisplayNormals = 40013,
    kCmdDisplayBoundingBoxes = 40014,
    kCmdDisplayCollisions = 40015,
    kCmdOpenClothFile = 57601,
    kCmdFilePrint = 57607,
    kCmdFilePrintPreview = 57609,
    kCmdEditPaste = 57637,
    kCmdAbout = 57664,
    kCmdExit = 57665,
};

// The window id of a command: wx takes ids below 0x7fff, so the commands from 0x8000 up are
// moved down to 6000 and above, clear of wx's own ids and of every command below 0x7fff.
constexpr int wx_id(int command) { return command < 0x7fff ? command : command - 0x8000 + 6000; }

// One menu item: its command and its path of labels from the menu bar down, separated by '>',
// the last label may carry "\t" and an accelerator. Id 0 is a separator at the end of the path.
struct MenuEntry {
    int id;
    const char* path;
};

// The 3D menu (while a 3D view or the player view has the focus) and the 2D menu (while the 2D
// view has it), item by item in menu order.
const std::vector<MenuEntry>& menu_3d_entries();
const std::vector<MenuEntry>& menu_2d_entries();

// Whether the command's items carry a check mark (modes and switches): they are made checkable.
bool command_is_checkable(int id);

// A menu bar with the entries' menus in order of first appearance.
wxMenuBar* build_menu_bar(const std::vector<MenuEntry>& entries);

// Every command id of both tables and of the tool bars, each once (command numbers, not wx ids).
// Commands without a menu item or button (Double and Half Speed ...) are not among them.
std::vector<int> all_command_ids();

// Tool bar buttons, in order; 0 is a separator.
const std::vector<int>& main_tool_bar_commands();
const std::vector<int>& side_tool_bar_commands();
const std::vector<int>& combo_tool_bar_commands();
// The 2D edit bar's two layouts: docked at the left or right it shows the vertical one, at the
// top or bottom the horizontal one (which also has the seam and waist line buttons).
const std::vector<int>& edit_2d_tool_bar_commands();
const std::vector<int>& edit_2d_tool_bar_horizontal_commands();

// The label of a command for tool tips: the last label of its first menu entry, without the
// accelerator; for commands that only a tool bar shows, the tool bar's own label.
const char* command_label(int id);
