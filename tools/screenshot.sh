#!/usr/bin/env bash
# Takes the README's screenshots under a virtual display: the main window with a small scene drawn
# in the perspective view (docs/screenshot.png) and the sample skirt draped on the sample
# character by the simulation window (docs/draped_garment.png), each made by its window test, and
# the user guide's pictures of the garment road.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
source tools/build-setup.sh
configure_build
cmake --build "$build" -j "$(nproc)" --target test_app
# One process per picture: after a screen grab the virtual display may keep showing it.
for shot in MainFrame.ScreenshotOfADrawnScene GarmentRoadTest.TheSampleGarmentSceneDrapesOnItsCharacter \
            GarmentRoadTest.ASkirtDrawnInThe2DViewHangsOnTheCharactersWaist; do
    xvfb-run -a -s "-screen 0 1280x1024x24" "$build/tests/test_app" --gtest_filter="$shot"
done
mkdir -p docs
cp "$build/test-output/main_window.png" docs/screenshot.png
cp "$build/test-output/draped_garment.png" docs/draped_garment.png
# The user guide's pictures of the garment road (tools/make-user-guide.sh puts them in the page).
for picture in guide_waist_ring guide_pattern; do
    cp "$build/test-output/$picture.png" "tools/user-guide/$picture.png"
done
cp docs/draped_garment.png tools/user-guide/guide_draped_skirt.png
echo "docs/screenshot.png docs/draped_garment.png tools/user-guide/guide_*.png"
