#!/usr/bin/env bash
# Installs the Debian packages that building and testing need (run as root).
set -euo pipefail

packages=(
  cmake ninja-build g++ gcc make
  libgtest-dev libgmock-dev libbenchmark-dev
  zlib1g-dev libzstd-dev libfdt-dev device-tree-compiler
  libgmp-dev libmpfr-dev libssl-dev
  binutils-riscv64-unknown-elf gcc-riscv64-unknown-elf
  clang-19 lld-19 llvm-19 libclang-rt-19-dev
  valgrind python3
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
