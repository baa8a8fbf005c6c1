// The kinds of the scene tree's items, shared by the tree and the sheets it opens.
#pragma once

// Item kinds, which are also the items' image indexes.
enum SceneTreeKind : int {
    kTreeScene = 0,
    kTreeClothRoot = 1,
    kTreePanel = 2,
    kTreeSeamSet = 3,
    kTreeSeam = 4,
    kTreeWaistSet = 5,
    kTreeWaistLine = 6,
    kTreeObjectsRoot = 7,
    kTreeObjectGroup = 8,
    kTreeObject = 9,
    kTreeCharactersRoot = 10,
    kTreeCharacter = 11,
    kTreeLimb = 12,
    kTreeLightsRoot = 13,
    kTreeLight = 14,
    kTreeWindsRoot = 15,
    kTreeWind = 16,
    kTreeWallsRoot = 17,
    kTreeWall = 18,
};
