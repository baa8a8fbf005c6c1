#!/usr/bin/env bash
# Installs the Debian packages the project needs, only those that are missing.
# This is the one list of packages: add new dependencies here.
set -euo pipefail

PACKAGES=(
  # build tools
  build-essential cmake ninja-build pkg-config
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # fuzzing (clang with libFuzzer and the sanitizer runtimes)
  clang libclang-rt-14-dev
  # OpenGL: Mesa, GLU and the off-screen OSMesa used by tests and thumbnails
  libgl-dev libglu1-mesa-dev libosmesa6-dev
  # user interface and a display for GUI tests
  libwxgtk3.2-dev xvfb xauth xdotool
  # the toolkit's own Chinese texts (stock buttons, standard dialogs)
  wx3.2-i18n
  # text: iconv comes with libc; fonts for the Chinese interface and GL text
  libfreetype-dev libfontconfig-dev fonts-wqy-zenhei
  # the outline font the 3D font's glyph file is made from (tools/make-glyph-font.sh), and the
  # Latin faces the GL text matches
  fonts-dejavu-core
  # pictures: JPEG, PNG/GIF/TGA decoding, GIF writing, inflating what a cut PNG holds
  libjpeg62-turbo-dev libstb-dev libgif-dev zlib1g-dev
  # sound and speech
  libsdl2-dev libsdl2-mixer-dev libsndfile1-dev libmpg123-dev libespeak-ng-dev
  # ray casting inside the photo tracer (raytracer/)
  libembree-dev
  # the cloth benchmark's comparison
  libbullet-dev
  # outside readers of the files we export (tests), and the import benchmark's comparison
  assimp-utils povray view3dscene libassimp-dev
  # the video window (wxMediaCtrl over GStreamer: AVI demuxing, MS Video 1 decoding), and ffmpeg to
  # read the written videos back (tests) and as the AVI benchmark's comparison
  libwxgtk-media3.2-dev gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-libav gstreamer1.0-x
  ffmpeg
  # the user guide and the objects' web pages (wxWebView over WebKitGTK)
  libwxgtk-webview3.2-dev
  # scanning through SANE, its "test" backend and scanimage for the tests; the 3D mouse through libspnav
  libsane-dev sane-utils libspnav-dev
  # the resource browser's file-kind pictures and the program's icon from their SVG sources
  # (tools/make-icons.sh; ImageMagick reads SVG through rsvg-convert)
  imagemagick librsvg2-bin
  # the check of the installed desktop entry (desktop-file-validate); a session bus of the file
  # tree test's own, where it stands in for the desktop's file manager (GIO's headers come with
  # libglib2.0-dev, which the toolkit's headers pull in)
  desktop-file-utils dbus-daemon libglib2.0-dev
  # the player's menu and button pictures (tools/make-player-data.py)
  python3
  # the desktop's opener of the files the player's LOCAL links name
  xdg-utils
  # a second locale, with a comma for its decimal mark, for the tests of locale-free numbers
  locales
)

# The locale those tests switch to, generated when it is not there yet.
SECOND_LOCALE=de_DE.UTF-8

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
    missing+=("$p")
  fi
done

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi

# locale -a spells the name in lower case without the dash ("de_DE.utf8").
wanted=$(echo "$SECOND_LOCALE" | sed 's/UTF-8$/utf8/')
if ! locale -a 2>/dev/null | grep -qx "$wanted"; then
  echo "Generating the locale $SECOND_LOCALE"
  $SUDO sed -i "s/^# *\($SECOND_LOCALE UTF-8\)/\1/" /etc/locale.gen
  grep -q "^$SECOND_LOCALE UTF-8" /etc/locale.gen || echo "$SECOND_LOCALE UTF-8" | $SUDO tee -a /etc/locale.gen >/dev/null
  $SUDO locale-gen
fi
