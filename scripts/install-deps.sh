#!/usr/bin/env bash
# Installs the Debian packages the build needs; only those missing. Safe to run again.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang-format
  clang-14 libclang-rt-14-dev python3
  libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev libfmt-dev libglm-dev libstb-dev fonts-dejavu-core
  libsqlite3-dev libbullet-dev libopenal-dev
  libglfw3-dev libgles-dev libegl-dev libgl1-mesa-dri xvfb xauth
  # The balance run's pictures.
  python3-pil python3-matplotlib
  # Installing and packaging: man pages, the Debian package and its checks.
  help2man dpkg-dev file desktop-file-utils appstream
  # The linters CI runs (make lint).
  clang-tidy-14 flake8
)

# shellcheck source=scripts/apt-missing.sh
. "$(dirname "$0")/apt-missing.sh"
install_missing install-deps "${packages[@]}"
