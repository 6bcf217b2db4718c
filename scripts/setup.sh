#!/usr/bin/env bash
# Installs what building, running and testing Vellarion needs on Debian 12.
# Idempotent: packages already present are skipped, npm ci runs only when the
# lockfile changed since the last install.
set -euo pipefail
cd "$(dirname "$0")/.."

# GStreamer plays the web view's video and audio: base, good, bad and libav
# decode H.264/AAC in MP4, WebM, MP3, WAV and Ogg, gl is the web view's
# video path. gst-launch-1.0 (tools) and x264enc (ugly) make the media that
# the end-to-end tests play; secret-tool (libsecret-tools) reads the keyring back,
# and gcr's prompter shows the keyring's unlock prompt that xdotool answers.
PACKAGES=(
  build-essential cmake pkg-config ninja-build
  libwebkit2gtk-4.1-dev libgtk-3-dev libegl-dev libcurl4-openssl-dev nlohmann-json3-dev
  libsqlite3-dev libsecret-1-dev libsodium-dev libbrotli-dev zlib1g-dev
  libgdk-pixbuf-2.0-dev webp-pixbuf-loader libcpp-httplib-dev
  libgtest-dev libgmock-dev
  clang libclang-rt-14-dev
  xvfb xauth webkit2gtk-driver xclip xdotool dbus dbus-x11 gnome-keyring gcr libsecret-tools
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad
  gstreamer1.0-libav gstreamer1.0-gl
  gstreamer1.0-tools gstreamer1.0-plugins-ugly
  fonts-inter ca-certificates curl python3
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  missing+=(nodejs npm)
fi
if ((${#missing[@]})); then
  SUDO=""
  [[ $(id -u) -ne 0 ]] && SUDO=sudo
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The npm packages of the interface and of the end-to-end suite, from their
# committed lockfiles.
for dir in interface tests/e2e; do
  stamp=$dir/node_modules/.lock-stamp
  if [[ ! -f $stamp ]] || ! cmp -s "$dir/package-lock.json" "$stamp"; then
    (cd "$dir" && npm ci --no-audit --no-fund)
    cp "$dir/package-lock.json" "$stamp"
  fi
done
