#!/usr/bin/env bash
# Installs the Debian packages the game and its tests need, when any is missing
# (clang and its sanitizer runtimes, libFuzzer among them, for the fuzz targets).
# Does nothing when everything is already present.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config
  libsdl2-dev libsdl2-mixer-dev libsdl2-ttf-dev libsdl2-image-dev
  libbullet-dev librecast-dev nlohmann-json3-dev libglm-dev libfmt-dev
  libgtest-dev libgmock-dev libbenchmark-dev libepoxy-dev libgl-dev
  xvfb xauth libgl1-mesa-dri fonts-dejavu-core
  librsvg2-bin fluidsynth fluid-soundfont-gm sox
  clang libclang-rt-14-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: every package is present"
  exit 0
fi

echo "setup: installing ${#missing[@]} Debian packages: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  SUDO=()
elif command -v sudo >/dev/null 2>&1; then
  SUDO=(sudo)
else
  echo "setup: missing packages (${missing[*]}) and neither root nor sudo is available" >&2
  exit 1
fi
# The package manager is chatty; its output goes to a log that is shown only on failure.
LOG_DIR="${TMPDIR:-/tmp}"
LOG="$(mktemp "$LOG_DIR/tidewatch-setup.XXXXXX.log")"
export DEBIAN_FRONTEND=noninteractive
echo "setup: updating the package lists (log: $LOG)"
if ! "${SUDO[@]}" apt-get update -qq >"$LOG" 2>&1; then
  cat "$LOG" >&2
  echo "setup: apt-get update failed (log: $LOG)" >&2
  exit 1
fi
echo "setup: downloading and installing (this takes a minute)"
if ! "${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >>"$LOG" 2>&1; then
  cat "$LOG" >&2
  echo "setup: installing packages failed (log: $LOG)" >&2
  exit 1
fi
echo "setup: packages installed"
rm -f "$LOG"
