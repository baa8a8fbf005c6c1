#!/usr/bin/env bash
# Takes the README's screenshots under a virtual display: the main window with a small scene drawn
# in the perspective view (docs/screenshot.png) and the sample skirt draped on the sample
# character by the simulation window (docs/draped_garment.png), each made by its window test.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
source tools/build-setup.sh
configure_build
cmake --build "$build" -j "$(nproc)" --target test_app
xvfb-run -a -s "-screen 0 1280x1024x24" "$build/tests/test_app" \
    --gtest_filter='MainFrame.ScreenshotOfADrawnScene:GarmentRoadTest.TheSampleGarmentSceneDrapesOnItsCharacter'
mkdir -p docs
cp "$build/test-output/main_window.png" docs/screenshot.png
cp "$build/test-output/draped_garment.png" docs/draped_garment.png
echo "docs/screenshot.png docs/draped_garment.png"
