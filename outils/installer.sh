#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks to build, run and test the application:
# Debian packages with apt-get, npm packages from package-lock.json. Idempotent.
set -euo pipefail
cd "$(dirname "$0")/.."

PAQUETS=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev
  libgtk-3-dev libwebkit2gtk-4.1-dev nlohmann-json3-dev libbrotli-dev
  # HKDF, HMAC and ChaCha20-Poly1305 of the phones' protocol.
  libssl-dev
  googletest libgtest-dev libgmock-dev
  librsvg2-bin
  # The Debian package: its dependencies (dpkg-shlibdeps reads the binary with file), and the
  # checks of its desktop entry, AppStream file and layout; a session bus for the one-window test.
  dpkg-dev file desktop-file-utils appstream lintian dbus
  # Layout and static checks of the C++ host (outils/verifier-style.sh); on Debian 12 these
  # unversioned packages bring the version 14 tools under their plain names, run-clang-tidy included.
  clang-format clang-tidy
  # Tests: the real window under Xvfb, WebDriver, pointer and keyboard (xdotool), window pixels
  # (xwd in x11-apps), Chromium, PDF tools (pdftotext, pdfinfo, pdffonts, pdftoppm), and the
  # interface's fonts with their italics (documents carry their own Roboto), and a QR code reader
  # (zbarimg) that decodes the codes the application draws.
  xvfb xauth x11-utils x11-apps xdotool webkit2gtk-driver chromium poppler-utils fonts-dejavu-core fonts-dejavu-extra
  zbar-tools
)

manquants=()
for paquet in "${PAQUETS[@]}"; do
  dpkg-query -W -f='${Status}' "$paquet" 2>/dev/null | grep -q "install ok installed" || manquants+=("$paquet")
done
# Node.js 20.19 or later with npm: the machine's own when present (it may come with its own npm),
# else Debian's.
if ! command -v node > /dev/null || ! command -v npm > /dev/null; then
  manquants+=(nodejs npm)
fi
if ((${#manquants[@]})); then
  echo "Installation des paquets Debian : ${manquants[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${manquants[@]}"
fi

# npm packages: only when the lock file changed since the last install.
if [ ! -f node_modules/.package-lock.json ] || ! cmp -s package-lock.json node_modules/.korvel-lock; then
  npm ci --no-audit --no-fund
  cp package-lock.json node_modules/.korvel-lock
fi
