/*
 * Turns a command id into a 24 pixel icon, choosing between the desktop's artwork and SVG drawings
 * kept here as text. command_icon() looks in its cache, asks standard_art() for an art id, tries
 * the art provider with it and falls back on own_command_icon(). That function looks the id up in
 * pictograms(), wraps the drawing with svg() and has wxWidgets parse it; calling it directly
 * bypasses the desktop. The state kept between calls is two function-local statics, the table of
 * drawings and the cache of finished bundles, and nothing here empties either of them.
 */
#include "app/command_icons.h"

#include "widgets/menu_commands.h"

#include <wx/artprov.h>

#include <map>
#include <string>

namespace {

// Every pictogram is drawn on a 24 x 24 grid; the bundle renders it at the size asked for.
std::string svg(const std::string& body) {
    // The body is pasted in as it is, so it must already be well-formed SVG elements. Attributes
    // use single quotes here and in the bodies, which lets them sit in C++ string literals without
    // backslashes. Because the viewBox is 0 0 24 24, coordinates are grid units and not pixels: a
    // line from 3 to 21 spans 18 of the 24 units and covers 36 pixels when the bundle is rendered
    // at 48 x 48.
    return "<svg xmlns='http://www.w3.org/2000/svg' width='24' height='24' viewBox='0 0 24 24'>" + body + "</svg>";
}

// Parts several pictograms share.
// A small mouse pointer at the lower right: "select this kind of thing".
const std::string kPointer =
    "<path d='M12 10 L12 22 L15 19.2 L17.2 23.4 L19.4 22.4 L17.2 18.2 L21 18 Z' fill='#ffffff' "
    "stroke='#111111' stroke-width='1.2' stroke-linejoin='round'/>";
// A green plus badge at the lower right: "draw a new one".
const std::string kPlus =
    "<circle cx='18' cy='18' r='5.2' fill='#2e9e3e' stroke='#ffffff' stroke-width='1'/>"
    "<path d='M18 15 V21 M15 18 H21' stroke='#ffffff' stroke-width='2' stroke-linecap='round'/>";
// A hanging piece of cloth with its particle grid.
const std::string kCloth =
    "<path d='M2 4 Q5.5 2 9 4 T16 4 V13 Q12.5 15 9 13 T2 13 Z' fill='#b98ad8' stroke='#5b2c7a' stroke-width='1'/>"
    "<path d='M5.5 3.6 V13.4 M12.5 3.6 V13.4 M2 8.5 H16' stroke='#ecdcf5' stroke-width='0.8'/>";
// A garment panel as the 2D view draws it.
const std::string kPanel =
    "<polygon points='3,5 7,3 11,5 13,13 9,15 3,14' fill='#b98ad8' stroke='#5b2c7a' stroke-width='1.1' "
    "stroke-linejoin='round'/>";

// Holds the inner part of each drawing; own_command_icon() adds the enclosing svg element at
// lookup. SVG paints in document order, so later shapes cover earlier ones, and kPointer and kPlus
// are appended last to stay on top. In the kCmdNewPanel entry the nearest panel corner, 13,13,
// lies about 7.1 units from the badge's centre at 18,18, outside its radius of 5.2, so both stay
// readable. In kCmdNewWallLine the wall's thick stroke ends at 14,14 and runs under the badge,
// which hides its end.
const std::map<int, std::string>& pictograms() {
    // A local static is built on the first call and shared by later ones. The entries use
    // kPointer, kPlus, kCloth and kPanel, std::string objects whose constructors run at start-up,
    // so the delay means they exist by the time the running program asks for an icon. Adjacent
    // literals fuse before + applies, so each + needs a std::string on one side. Keys must differ:
    // of two equal ids in the list the map keeps the first and drops the second without a word.
    static const std::map<int, std::string> icons = {
        // Standard actions: used when the desktop has no icon of its own for them.
        {kCmdNewScene,
         "<path d='M5 2.5 H14 L19 7.5 V21.5 H5 Z' fill='#ffffff' stroke='#333333' stroke-width='1.2' stroke-linejoin='round'/>"
         "<path d='M14 2.5 V7.5 H19' fill='#dddddd' stroke='#333333' stroke-width='1.2' stroke-linejoin='round'/>"
         "<polygon points='12,10 13.06,12.54 15.8,12.76 13.71,14.56 14.35,17.24 12,15.8 9.65,17.24 10.29,14.56 "
         "8.2,12.76 10.94,12.54' fill='#f2b705'/>"},
        {kCmdOpenScene,
         "<path d='M2.5 6 H9 L11 8 H20.5 V19.5 H2.5 Z' fill='#e8b84a' stroke='#8a6414' stroke-width='1.2' stroke-linejoin='round'/>"
         "<path d='M2.5 19.5 L5.5 11 H22.5 L19.5 19.5 Z' fill='#f6d27a' stroke='#8a6414' stroke-width='1.2' stroke-linejoin='round'/>"},
        {kCmdSaveScene,
         "<rect x='3' y='3' width='18' height='18' rx='1.5' fill='#3b6fc4' stroke='#1d3f7a' stroke-width='1.2'/>"
         "<rect x='7' y='3.6' width='10' height='6' fill='#e8eef8'/><rect x='13.5' y='4.6' width='2' height='4' fill='#1d3f7a'/>"
         "<rect x='6' y='13' width='12' height='7.4' fill='#ffffff'/>"
         "<path d='M8 15.5 H16 M8 18 H16' stroke='#9999aa' stroke-width='1'/>"},
        {kCmdFilePrint,
         "<rect x='7' y='3' width='10' height='6' fill='#ffffff' stroke='#333333' stroke-width='1.2'/>"
         "<rect x='2.5' y='9' width='19' height='8.5' rx='1.5' fill='#7a7f88' stroke='#333333' stroke-width='1.2'/>"
         "<rect x='6.5' y='14' width='11' height='7' fill='#ffffff' stroke='#333333' stroke-width='1.2'/>"
         "<path d='M8.5 16.5 H15.5 M8.5 18.8 H13.5' stroke='#888888' stroke-width='1'/>"
         "<circle cx='18.5' cy='11.5' r='1' fill='#66ff66'/>"},
        {kCmdDeleteSelected,
         "<path d='M4 6 H20' stroke='#333333' stroke-width='1.6' stroke-linecap='round'/>"
         "<path d='M9.5 6 V4 H14.5 V6' fill='none' stroke='#333333' stroke-width='1.4'/>"
         "<path d='M6 7 L7.2 21 H16.8 L18 7 Z' fill='#d9412b' stroke='#7a1d10' stroke-width='1.2' stroke-linejoin='round'/>"
         "<path d='M10 9.5 V18.5 M14 9.5 V18.5' stroke='#ffffff' stroke-width='1.3' stroke-linecap='round'/>"},
        {kCmdUserGuide,
         "<path d='M4 4 H17 A2 2 0 0 1 19 6 V21 H6 A2 2 0 0 1 4 19 Z' fill='#2a6fdb' stroke='#163e80' stroke-width='1.2'/>"
         "<path d='M6 17.5 H19 V21 H6 A1.75 1.75 0 0 1 6 17.5 Z' fill='#ffffff' stroke='#163e80' stroke-width='1'/>"
         "<path d='M8 8 H15 M8 11 H15 M8 14 H12' stroke='#ffffff' stroke-width='1.4' stroke-linecap='round'/>"},
        {kCmdUndo2D,
         "<path d='M9 5 L3.5 10 L9 15' fill='none' stroke='#2a6fdb' stroke-width='2.4' stroke-linecap='round' stroke-linejoin='round'/>"
         "<path d='M4 10 H14 A6 6 0 0 1 14 22 H10' fill='none' stroke='#2a6fdb' stroke-width='2.4' stroke-linecap='round'/>"},
        {kCmdEditPaste,
         "<rect x='4' y='4' width='16' height='18' rx='1.5' fill='#c58b3c' stroke='#6b4716' stroke-width='1.2'/>"
         "<rect x='7' y='8' width='10' height='11' fill='#ffffff'/>"
         "<rect x='8' y='2.5' width='8' height='4' rx='1' fill='#cccccc' stroke='#555555' stroke-width='1'/>"},
        {kCmdExit,
         "<rect x='4' y='3' width='10' height='18' fill='#b07a45' stroke='#5a3a1a' stroke-width='1.2'/>"
         "<circle cx='11.5' cy='12' r='1' fill='#f2d27a'/>"
         "<path d='M13 12 H21 M18 9 L21 12 L18 15' fill='none' stroke='#d9412b' stroke-width='2' stroke-linecap='round' stroke-linejoin='round'/>"},

        // Main bar.
        {kCmdOpenImageFile,
         "<rect x='2.5' y='4.5' width='19' height='15' rx='1' fill='#eaf4ff' stroke='#333333' stroke-width='1.2'/>"
         "<circle cx='8' cy='9' r='2' fill='#f2b705'/>"
         "<polygon points='3.5,18.5 9.5,11.5 13,15.5 15.5,13 20.5,18.5' fill='#3a9b3a'/>"},
        {kCmdFilePrintPreview,
         "<path d='M4 2.5 H13 L17 6.5 V21.5 H4 Z' fill='#ffffff' stroke='#333333' stroke-width='1.2' stroke-linejoin='round'/>"
         "<path d='M6.5 8 H12 M6.5 10.5 H14 M6.5 13 H10' stroke='#999999' stroke-width='1'/>"
         "<circle cx='14' cy='14.5' r='4' fill='#cfe6ff' fill-opacity='0.8' stroke='#2a6fdb' stroke-width='2'/>"
         "<path d='M17 17.5 L21.5 22' stroke='#333333' stroke-width='2.6' stroke-linecap='round'/>"},
        {kCmdSelectWall,
         "<rect x='2' y='3' width='15' height='10' fill='#c8744a' stroke='#6b3418' stroke-width='1'/>"
         "<path d='M2 6.3 H17 M2 9.7 H17 M7 3 V6.3 M12 3 V6.3 M4.5 6.3 V9.7 M9.5 6.3 V9.7 M14.5 6.3 V9.7 "
         "M7 9.7 V13 M12 9.7 V13' stroke='#f1d6c4' stroke-width='0.9'/>" + kPointer},
        {kCmdSelectClothVertex,
         kCloth + "<circle cx='9' cy='8.5' r='2.2' fill='#ffe14d' stroke='#a15c00' stroke-width='1'/>" + kPointer},
        {kCmdSelectClothPanel,
         "<path d='M2 4 Q5.5 2 9 4 T16 4 V13 Q12.5 15 9 13 T2 13 Z' fill='#b98ad8' stroke='#ffc400' stroke-width='2'/>"
         "<path d='M5.5 3.6 V13.4 M12.5 3.6 V13.4 M2 8.5 H16' stroke='#ecdcf5' stroke-width='0.8'/>" + kPointer},
        {kCmdSelectObjectVertex,
         "<path d='M2 6 H11 V15 H2 Z M2 6 L6 2 H15 L11 6 M15 2 V11 L11 15' fill='none' stroke='#2d4f80' "
         "stroke-width='1.2' stroke-linejoin='round'/>"
         "<circle cx='11' cy='6' r='2.3' fill='#d9412b' stroke='#ffffff' stroke-width='0.8'/>" + kPointer},
        {kCmdSelectObject,
         "<polygon points='2,6 11,6 11,15 2,15' fill='#5b8fd6'/><polygon points='2,6 6,2 15,2 11,6' fill='#9cc0ee'/>"
         "<polygon points='11,6 15,2 15,11 11,15' fill='#3a6aad'/>"
         "<path d='M2 6 H11 V15 H2 Z M2 6 L6 2 H15 L11 6 M15 2 V11 L11 15' fill='none' stroke='#1d3f7a' "
         "stroke-width='1' stroke-linejoin='round'/>" + kPointer},
        {kCmdSelectBodySegment,
         "<circle cx='8' cy='3.5' r='2' fill='#e0b48c' stroke='#6b4716' stroke-width='0.8'/>"
         "<path d='M8 5.5 V11 M8 11 L5 16 M8 11 L10.5 16 M8 7 L4.5 9.5' stroke='#555555' stroke-width='1.8' stroke-linecap='round'/>"
         "<path d='M8 7 L12 9.5' stroke='#d9412b' stroke-width='2.6' stroke-linecap='round'/>" + kPointer},
        {kCmdDeselect,
         "<rect x='3' y='3' width='18' height='18' fill='none' stroke='#2a6fdb' stroke-width='1.6' stroke-dasharray='3,2'/>"
         "<path d='M8 8 L16 16 M16 8 L8 16' stroke='#d9412b' stroke-width='2.6' stroke-linecap='round'/>"},
        {kCmdDeleteAll,
         "<rect x='3' y='12' width='8' height='8' fill='#7aa7e0' stroke='#2d4f80' stroke-width='1'/>"
         "<rect x='13' y='12' width='8' height='8' fill='#7aa7e0' stroke='#2d4f80' stroke-width='1'/>"
         "<rect x='8' y='3.5' width='8' height='8' fill='#7aa7e0' stroke='#2d4f80' stroke-width='1'/>"
         "<path d='M4 4 L20 20 M20 4 L4 20' stroke='#d9412b' stroke-width='3' stroke-linecap='round'/>"},
        {kCmdSnapPhoto,
         "<rect x='2' y='7' width='20' height='13' rx='2' fill='#4a4f57' stroke='#222222' stroke-width='1'/>"
         "<path d='M8 7 L9.5 4.5 H14.5 L16 7 Z' fill='#4a4f57' stroke='#222222' stroke-width='1'/>"
         "<circle cx='12' cy='13.5' r='4.3' fill='#9cd0ff' stroke='#ffffff' stroke-width='1.4'/>"
         "<circle cx='10.8' cy='12.3' r='1.2' fill='#ffffff'/><rect x='17.5' y='8.5' width='2.5' height='1.6' fill='#f2b705'/>"},

        // Side bar: what the views show.
        {kCmdBackgroundColour,
         "<defs><linearGradient id='sky' gradientUnits='userSpaceOnUse' x1='0' y1='3.5' x2='0' y2='20.5'><stop offset='0' stop-color='#1e4f9c'/>"
         "<stop offset='1' stop-color='#a8d4ff'/></linearGradient></defs>"
         "<rect x='2.5' y='3.5' width='19' height='17' rx='1.5' fill='url(#sky)' stroke='#333333' stroke-width='1.2'/>"
         "<rect x='5' y='15' width='3.5' height='3.5' fill='#d9412b' stroke='#ffffff' stroke-width='0.8'/>"
         "<rect x='10.25' y='15' width='3.5' height='3.5' fill='#3a9b3a' stroke='#ffffff' stroke-width='0.8'/>"
         "<rect x='15.5' y='15' width='3.5' height='3.5' fill='#f2b705' stroke='#ffffff' stroke-width='0.8'/>"},
        {kCmdDisplaySelected,
         "<rect x='2.5' y='4.5' width='19' height='15' fill='none' stroke='#2a6fdb' stroke-width='1.3' stroke-dasharray='2.5,1.8'/>"
         "<path d='M5 12 Q12 5 19 12 Q12 19 5 12 Z' fill='#ffffff' stroke='#333333' stroke-width='1.2'/>"
         "<circle cx='12' cy='12' r='2.6' fill='#3a6aad'/><circle cx='12' cy='12' r='1.1' fill='#111111'/>"},
        {kCmdDisplayAxes,
         "<path d='M8 15 H19.5' stroke='#d9412b' stroke-width='1.8'/><polygon points='22,15 18.5,13 18.5,17' fill='#d9412b'/>"
         "<path d='M8 15 V5.5' stroke='#3a9b3a' stroke-width='1.8'/><polygon points='8,2.5 6,6 10,6' fill='#3a9b3a'/>"
         "<path d='M8 15 L4.2 18.8' stroke='#2a6fdb' stroke-width='1.8'/><polygon points='2.3,20.7 3.2,17.2 5.8,19.8' fill='#2a6fdb'/>"
         "<circle cx='8' cy='15' r='1.3' fill='#333333'/>"},
        {kCmdDisplayWireframe,
         "<path d='M9 3 V15 H21 M9 15 L3 20' fill='none' stroke='#999999' stroke-width='1' stroke-dasharray='1.5,1.5'/>"
         "<path d='M3 8 H15 V20 H3 Z M9 3 H21 V15 M3 8 L9 3 M15 8 L21 3 M15 20 L21 15 M3 20 L15 8' fill='none' "
         "stroke='#333333' stroke-width='1.3' stroke-linejoin='round'/>"},
        {kCmdDisplaySmoothShading,
         "<defs><radialGradient id='ball' gradientUnits='userSpaceOnUse' cx='8.5' cy='8' r='15'><stop offset='0' stop-color='#ffffff'/>"
         "<stop offset='0.35' stop-color='#8fb8f0'/><stop offset='1' stop-color='#1d3f7a'/></radialGradient></defs>"
         "<circle cx='12' cy='12' r='9.5' fill='url(#ball)'/>"},
        {kCmdDisplayLights,
         "<path d='M12 2.5 A6.5 6.5 0 0 1 16 14 V16.5 H8 V14 A6.5 6.5 0 0 1 12 2.5 Z' fill='#ffe14d' stroke='#a17a00' stroke-width='1.1'/>"
         "<rect x='8.5' y='17' width='7' height='2' fill='#888888'/><rect x='9.5' y='19.5' width='5' height='2' rx='0.8' fill='#666666'/>"
         "<path d='M2.5 9 H4.5 M19.5 9 H21.5 M4.6 3 L6 4.4 M19.4 3 L18 4.4' stroke='#f2b705' stroke-width='1.4' stroke-linecap='round'/>"},

        // Combo bar: view tools in blue, transforms of the selection in orange, cloth in violet.
        {kCmdViewMove,
         "<path d='M12 5 V19 M5 12 H19' stroke='#2a6fdb' stroke-width='2.2'/>"
         "<polygon points='12,1.5 8.5,5.5 15.5,5.5' fill='#2a6fdb'/><polygon points='12,22.5 8.5,18.5 15.5,18.5' fill='#2a6fdb'/>"
         "<polygon points='1.5,12 5.5,8.5 5.5,15.5' fill='#2a6fdb'/><polygon points='22.5,12 18.5,8.5 18.5,15.5' fill='#2a6fdb'/>"},
        {kCmdViewZoom,
         "<polygon points='2,21 22,21 16.5,9 7.5,9' fill='#dbe8f8' stroke='#2a6fdb' stroke-width='1.1' stroke-linejoin='round'/>"
         "<path d='M9.5 15 H14.5' stroke='#9bb8e0' stroke-width='1'/>"
         "<path d='M12 6 V18' stroke='#1d3f7a' stroke-width='2'/>"
         "<polygon points='12,2 9,6.5 15,6.5' fill='#1d3f7a'/><polygon points='12,22 9,17.5 15,17.5' fill='#1d3f7a'/>"},
        {kCmdViewRotate,
         "<ellipse cx='12' cy='12' rx='9.5' ry='4.5' fill='none' stroke='#2a6fdb' stroke-width='1.8'/>"
         "<polygon points='21.5,14.5 18.5,10.2 23.6,10.2' fill='#2a6fdb'/>"
         "<circle cx='12' cy='12' r='3.5' fill='#8fb8f0' stroke='#1d3f7a' stroke-width='1'/>"},
        {kCmdMoveCentre,
         "<rect x='4' y='4' width='16' height='16' fill='#f4e2c8' stroke='#a05a10' stroke-width='1.2'/>"
         "<circle cx='12' cy='12' r='4' fill='none' stroke='#d9412b' stroke-width='1.6'/>"
         "<path d='M12 6 V18 M6 12 H18' stroke='#d9412b' stroke-width='1.4'/>"},
        {kCmdMoveSelected,
         "<rect x='8.5' y='8.5' width='7' height='7' fill='#e07b1f' stroke='#7a3f05' stroke-width='1'/>"
         "<path d='M12 4 V8 M12 16 V20 M4 12 H8 M16 12 H20' stroke='#333333' stroke-width='1.6'/>"
         "<polygon points='12,1 9.5,4.5 14.5,4.5' fill='#333333'/><polygon points='12,23 9.5,19.5 14.5,19.5' fill='#333333'/>"
         "<polygon points='1,12 4.5,9.5 4.5,14.5' fill='#333333'/><polygon points='23,12 19.5,9.5 19.5,14.5' fill='#333333'/>"},
        {kCmdScaleSelected,
         "<rect x='3' y='3' width='18' height='18' fill='none' stroke='#7a3f05' stroke-width='1.2' stroke-dasharray='2.5,1.5'/>"
         "<rect x='3' y='13' width='8' height='8' fill='#e07b1f' stroke='#7a3f05' stroke-width='1'/>"
         "<path d='M11 13 L17 7' stroke='#333333' stroke-width='1.8'/><polygon points='20,4 14.5,5.5 18.5,9.5' fill='#333333'/>"},
        {kCmdRotateSelected,
         "<rect x='8' y='8' width='8' height='8' fill='#e07b1f' stroke='#7a3f05' stroke-width='1' transform='rotate(20 12 12)'/>"
         "<path d='M12 3 A9 9 0 1 1 3 12' fill='none' stroke='#333333' stroke-width='1.8'/>"
         "<polygon points='3,8.5 0.5,13 5.5,13' fill='#333333'/>"},
        {kCmdComputeSimulation,
         "<path d='M3 3.5 H21' stroke='#555555' stroke-width='2' stroke-linecap='round'/>"
         "<path d='M6 4 H18 Q19.5 10 17 14 Q19 18 16.5 21 Q12 19 9 21.5 Q6.5 17 7.5 13 Q5 9 6 4 Z' fill='#b98ad8' "
         "stroke='#5b2c7a' stroke-width='1'/>"
         "<path d='M1 10 H4.5 M1.5 15 H5.5' stroke='#2a6fdb' stroke-width='1.2' stroke-linecap='round'/>"
         "<path d='M12 8 V15' stroke='#ffffff' stroke-width='1.3'/><polygon points='12,17.5 10,14.5 14,14.5' fill='#ffffff'/>"},
        {kCmdPlayBack,
         "<path d='M3 3.5 H14' stroke='#555555' stroke-width='1.8' stroke-linecap='round'/>"
         "<path d='M4.5 4 H12.5 Q13.5 9 12 12 Q13 15.5 11 18 Q8 16.5 6 18.5 Q4.5 15 5 12 Q3.5 8.5 4.5 4 Z' fill='#b98ad8' "
         "stroke='#5b2c7a' stroke-width='1'/>"
         "<circle cx='17' cy='16' r='6' fill='#2e9e3e'/><polygon points='15,12.8 15,19.2 20.3,16' fill='#ffffff'/>"},

        // 2D edit bar.
        {kCmdSelect2D,
         "<path d='M6 2.5 V20 L10.3 15.9 L13.4 22.3 L16.4 20.9 L13.3 14.6 L19 14.3 Z' fill='#ffffff' stroke='#111111' "
         "stroke-width='1.4' stroke-linejoin='round'/>"},
        {kCmdNewWallLine,
         "<path d='M3 4 V14 H14' fill='none' stroke='#8a5a3a' stroke-width='3.5'/>"
         "<circle cx='3' cy='4' r='1.5' fill='#ffffff' stroke='#333333' stroke-width='0.8'/>" + kPlus},
        {kCmdNewPanel, kPanel + kPlus},
        {kCmdNewRoamingArea,
         "<polygon points='2.5,6 9,2.5 15.5,5 14,13 6,14.5' fill='#bfe6bf' stroke='#2e7d32' stroke-width='1.3' "
         "stroke-dasharray='2.2,1.4' stroke-linejoin='round'/>"
         "<ellipse cx='7.5' cy='9.5' rx='1.2' ry='2' fill='#2e7d32'/><ellipse cx='10.5' cy='7.5' rx='1.2' ry='2' fill='#2e7d32'/>" + kPlus},
        {kCmdNewSeamLines,
         "<polygon points='2,3 8,3 9,15 2,15' fill='#b98ad8' stroke='#5b2c7a' stroke-width='1'/>"
         "<polygon points='12,3 18,3 18,11 11.5,15' fill='#d9c2ea' stroke='#5b2c7a' stroke-width='1'/>"
         "<path d='M8.2 5 L12.2 5 M8.4 8 L12 8 M8.6 11 L11.8 11 M8.8 14 L11.6 14' stroke='#d9412b' stroke-width='1.3'/>" + kPlus},
        {kCmdNewWaistLine,
         "<ellipse cx='9' cy='5' rx='7' ry='2.5' fill='none' stroke='#5b2c7a' stroke-width='1.6'/>"
         "<path d='M2.5 6 L2 15 M6 7.3 L5.5 16 M12 7.3 L12.5 16 M15.5 6 L16 13' stroke='#d9412b' stroke-width='1.1' "
         "stroke-dasharray='1.6,1.2'/>" + kPlus},
        {kCmdCopyPanel,
         "<polygon points='2,6 6,3 10,5 11.5,13 8,15 2,14' fill='#e3d3ef' stroke='#5b2c7a' stroke-width='1' stroke-dasharray='1.6,1'/>"
         "<polygon points='10,10 14,7 18,9 19.5,17 16,19 10,18' fill='#b98ad8' stroke='#5b2c7a' stroke-width='1.1'/>"
         "<path d='M7 17 Q7.5 20.5 10 20.5' fill='none' stroke='#2a6fdb' stroke-width='1.3'/>"},
        {kCmdFlipLeftRight,
         "<path d='M12 6 V22' stroke='#555555' stroke-width='1' stroke-dasharray='2,1.5'/>"
         "<polygon points='10,7 10,21 3,18' fill='#b98ad8' stroke='#5b2c7a' stroke-width='1'/>"
         "<polygon points='14,7 14,21 21,18' fill='none' stroke='#5b2c7a' stroke-width='1' stroke-dasharray='1.5,1'/>"
         "<path d='M5.5 3 H18.5' stroke='#2a6fdb' stroke-width='1.4'/>"
         "<polygon points='3,3 6,1.3 6,4.7' fill='#2a6fdb'/><polygon points='21,3 18,1.3 18,4.7' fill='#2a6fdb'/>"},
        {kCmdFlipUpDown,
         "<path d='M6 12 H22' stroke='#555555' stroke-width='1' stroke-dasharray='2,1.5'/>"
         "<polygon points='7,10 21,10 18,3' fill='#b98ad8' stroke='#5b2c7a' stroke-width='1'/>"
         "<polygon points='7,14 21,14 18,21' fill='none' stroke='#5b2c7a' stroke-width='1' stroke-dasharray='1.5,1'/>"
         "<path d='M3 5.5 V18.5' stroke='#2a6fdb' stroke-width='1.4'/>"
         "<polygon points='3,3 1.3,6 4.7,6' fill='#2a6fdb'/><polygon points='3,21 1.3,18 4.7,18' fill='#2a6fdb'/>"},
        {kCmdGridSize,
         "<path d='M3 8 H21 M3 14 H21 M3 20 H21 M3 8 V20 M9 8 V20 M15 8 V20 M21 8 V20' stroke='#777777' stroke-width='1'/>"
         "<rect x='3.5' y='8.5' width='5' height='5' fill='#cfe6ff'/>"
         "<path d='M4.8 4 H7.2 M3 2 V6 M9 2 V6' stroke='#d9412b' stroke-width='1.2'/>"
         "<polygon points='3.2,4 5.4,2.6 5.4,5.4' fill='#d9412b'/><polygon points='8.8,4 6.6,2.6 6.6,5.4' fill='#d9412b'/>"},
        {kCmdInsertVertex,
         "<path d='M2.5 18 L8 6 L16 16 L21.5 6' fill='none' stroke='#333333' stroke-width='1.4'/>"
         "<rect x='1' y='16.5' width='3' height='3' fill='#ffffff' stroke='#333333' stroke-width='1'/>"
         "<rect x='6.5' y='4.5' width='3' height='3' fill='#ffffff' stroke='#333333' stroke-width='1'/>"
         "<rect x='14.5' y='14.5' width='3' height='3' fill='#ffffff' stroke='#333333' stroke-width='1'/>"
         "<rect x='20' y='4.5' width='3' height='3' fill='#ffffff' stroke='#333333' stroke-width='1'/>"
         "<circle cx='12' cy='11' r='3.4' fill='#2e9e3e'/>"
         "<path d='M12 9 V13 M10 11 H14' stroke='#ffffff' stroke-width='1.5' stroke-linecap='round'/>"},
        {kCmdSnapToGrid,
         "<circle cx='4' cy='4' r='1.2' fill='#555555'/><circle cx='10' cy='4' r='1.2' fill='#555555'/>"
         "<circle cx='16' cy='4' r='1.2' fill='#555555'/><circle cx='4' cy='10' r='1.2' fill='#555555'/>"
         "<circle cx='4' cy='16' r='1.2' fill='#555555'/><circle cx='10' cy='16' r='1.2' fill='#555555'/>"
         "<circle cx='16' cy='10' r='1.2' fill='#555555'/><circle cx='4' cy='22' r='1.2' fill='#555555'/>"
         "<circle cx='10' cy='10' r='2.2' fill='#2a6fdb'/>"
         "<path d='M13.5 11 V17 A4 4 0 0 0 21.5 17 V11' fill='none' stroke='#d9412b' stroke-width='3'/>"
         "<path d='M13.5 11 V13 M21.5 11 V13' stroke='#bbbbbb' stroke-width='3'/>"},
    };
    // The map is static and const, so this reference, and iterators taken from it, stay valid
    // while the program runs. One new entry is enough to give a command a drawing. Gradient names
    // such as 'sky' and 'ball' need to be unique only inside their own entry, because each body
    // becomes an SVG document of its own. Their coordinates are in grid units too: 'sky' runs from
    // y 3.5 to 20.5, the exact height of the rectangle it fills.
    return icons;
}

// The desktop's icons for the standard actions.
wxArtID standard_art(int commandId) {
    // A case here does not replace a pictogram. command_icon() still turns to our own drawing when
    // the provider yields nothing, so each command below also has an entry in pictograms(). Adding
    // a case without such an entry would leave its button without a picture on a desktop that
    // lacks the icon.
    switch (commandId) {
        case kCmdNewScene: return wxART_NEW;
        case kCmdOpenScene: return wxART_FILE_OPEN;
        case kCmdSaveScene: return wxART_FILE_SAVE;
        // kCmdFilePrintPreview has no case, so the preview button shows our page with a magnifier
        // even where the printer icon comes from the desktop.
        case kCmdFilePrint: return wxART_PRINT;
        // This covers deleting the selection. kCmdDeleteAll is left out on purpose of the lookup:
        // it gets the empty id below and keeps its crossed-out boxes, so the two buttons do not
        // end up with the same desktop icon.
        case kCmdDeleteSelected: return wxART_DELETE;
        case kCmdUserGuide: return wxART_HELP_BOOK;
        case kCmdUndo2D: return wxART_UNDO;
        case kCmdEditPaste: return wxART_PASTE;
        case kCmdExit: return wxART_QUIT;
        // The empty id means "no desktop icon for this one"; command_icon() tests it with empty()
        // and then skips the art provider. Ids that no table knows end here as well, so callers
        // need no range check first.
        default: return wxArtID();
    }
}

}  // namespace

// Neither reads nor fills the cache in command_icon(): each call for a known id wraps and parses
// the SVG text again. Code that asks repeatedly for the same picture does less work by going
// through command_icon(), unless it must have our drawing and not the desktop's.
wxBitmapBundle own_command_icon(int commandId) {
    const auto& icons = pictograms();
    // A lookup with find() suits a const map, which has no operator[], and treats a missing id as
    // an ordinary answer and not as an error.
    auto found = icons.find(commandId);
    // A default-constructed bundle reports IsOk() as false. command_icon() hands this result on
    // unchanged, so a command with neither a desktop icon nor a drawing reaches the caller as an
    // invalid bundle, which must be tested before it is used as a picture.
    if (found == icons.end()) return wxBitmapBundle();
    // svg() returns a temporary string that lives until the end of this statement. That is long
    // enough, because FromSVG given a const char* works on its own copy of the text. The size
    // passed is the default one: the bundle keeps the shapes and renders them anew for other
    // scales, so at 200% the button gets a 48 x 48 bitmap drawn from the outlines and not enlarged
    // pixels.
    return wxBitmapBundle::FromSVG(svg(found->second).c_str(), wxSize(kCommandIconSize, kCommandIconSize));
}

// Sources are tried in a fixed order: cache, desktop, own drawing. For kCmdFilePrint a first call
// misses the cache, gets wxART_PRINT and keeps the provider's picture, or our printer drawing if
// the provider has none. For kCmdSelectWall the art id is empty, so the provider is not asked and
// the brick wall drawing is parsed. A second call for either returns from the cache straight away.
// The cache has no lock, so calls belong on the GUI thread.
wxBitmapBundle command_icon(int commandId) {
    // Kept once made: a bar docked upright lays its buttons out again, and a picture drawn from
    // its source costs more than the button.
    static std::map<int, wxBitmapBundle> made;
    // Finding an entry is enough, whether or not its bundle is valid: the answer "this command has
    // no icon" is remembered too and is not worked out again. The returned copy is cheap because
    // wxBitmapBundle shares its data between copies. A change of desktop theme while the program
    // runs does not reach icons already kept here.
    if (auto found = made.find(commandId); found != made.end()) return found->second;
    // Starts out invalid and stays so until one source succeeds. The test further down relies on
    // this to know whether our own drawing is still needed.
    wxBitmapBundle icon;
    const wxArtID art = standard_art(commandId);
    // Asking the provider is worthwhile only with an art id; for the other commands the whole
    // block is passed over and the icon is still invalid afterwards.
    if (!art.empty()) {
        // The same edge length is used for the request and for the trial bitmap below, and
        // own_command_icon() uses it as its default size, so desktop icons and our drawings line
        // up in one bar.
        const wxSize size(kCommandIconSize, kCommandIconSize);
        // wxART_TOOLBAR tells the provider where the picture will be used, which lets a theme
        // choose its tool bar variant of the icon.
        wxBitmapBundle bundle = wxArtProvider::GetBitmapBundle(art, wxART_TOOLBAR, size);
        // A bundle can claim to be valid and still fail to produce pixels, so the second test
        // really fetches a 24 x 24 bitmap. Without it such a bundle would be kept, the fallback
        // below would be skipped and the button would stay blank. The order matters: the bitmap is
        // requested only from a bundle that has passed the first test.
        if (bundle.IsOk() && bundle.GetBitmap(size).IsOk()) icon = bundle;
    }
    // Reached with an invalid icon in three cases: the command has no art id, the provider
    // returned nothing, or its bundle gave no bitmap. All of them get the same treatment, and the
    // result may still be invalid when the table has no entry.
    if (!icon.IsOk()) icon = own_command_icon(commandId);
    // The id is known to be absent, since the lookup at the top failed and nothing in between adds
    // to the map, so emplace inserts here. It returns an iterator and a flag; first->second is the
    // bundle now stored, and the caller receives a copy of it.
    return made.emplace(commandId, icon).first->second;
}
