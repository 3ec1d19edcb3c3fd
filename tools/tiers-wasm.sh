#!/usr/bin/env bash
# Builds the libraries the WebAssembly engine links (zlib, libxlsxwriter, pugixml)
# from Debian's source packages, with Debian's emscripten, into
# build/tiers-wasm/prefix. Cached: a later build reuses the installed
# libraries. The sources are fetched from the Debian mirror, never committed:
# each .dsc is checked against the digest written below, and each tarball
# against the SHA-256 its .dsc lists.
set -euo pipefail
cd "$(dirname "$0")/.."

TIERS=build/tiers-wasm
PREFIXE=$PWD/$TIERS/prefix
MIROIR=${OVRELIA_MIROIR_DEBIAN:-http://deb.debian.org/debian}
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

# Debian 12 (bookworm) source packages: pool path of the .dsc and its SHA-256.
ZLIB_DSC=z/zlib/zlib_1.2.13.dfsg-1.dsc
ZLIB_SHA=3fa1e6b2fc525062aa88207dda52fed8e045373c809d362fe8a2bfbf7cf515a8
XLSX_DSC=libx/libxlsxwriter/libxlsxwriter_1.1.4-2.dsc
XLSX_SHA=8e53fa5625ec415e16f62411036de83eed6ec93a3499c4e159d5b119dbbc81ba
PUGI_DSC=p/pugixml/pugixml_1.13-0.2.dsc
PUGI_SHA=f0ef481b50b6d01b04269fe109a2cace8d9dad6f6eb089f1c9aac5a0913aa7c2

if [ -f "$PREFIXE/lib/libxlsxwriter.a" ] && [ -f "$PREFIXE/lib/libz.a" ] && [ -f "$PREFIXE/lib/libpugixml.a" ]; then
  exit 0
fi
mkdir -p "$TIERS/sources" "$PREFIXE"

telecharger() { # pool-relative path -> file in $TIERS/sources
  local f=$TIERS/sources/$(basename "$1")
  if [ ! -f "$f" ]; then
    curl -fsSL --retry 3 -o "$f.part" "$MIROIR/pool/main/$1"
    mv "$f.part" "$f"
  fi
  echo "$f"
}

# Fetches a source package, checks it and unpacks it; prints its folder.
paquet_source() {
  local dsc_chemin=$1 dsc_sha=$2
  local dsc
  dsc=$(telecharger "$dsc_chemin")
  echo "$dsc_sha  $dsc" | sha256sum --check --quiet - >&2 || { echo "tiers-wasm: $dsc ne correspond pas" >&2; exit 1; }
  local dossier=$TIERS/sources/$(basename "$dsc" .dsc)
  if [ ! -d "$dossier" ]; then
    local pool
    pool=$(dirname "$dsc_chemin")
    # The Checksums-Sha256 block: " <sha> <size> <file>" lines after its heading.
    awk '/^Checksums-Sha256:/{b=1;next} /^[^ ]/{b=0} b{print $1, $3}' "$dsc" | while read -r sha fichier; do
      telecharger "$pool/$fichier" >/dev/null
      echo "$sha  $TIERS/sources/$fichier" | sha256sum --check --quiet - >&2 ||
        { echo "tiers-wasm: $fichier ne correspond pas à $dsc" >&2; exit 1; }
    done
    mkdir -p "$dossier.tmp"
    tar -xf "$(ls "$TIERS"/sources/"$(basename "$dsc" .dsc | sed 's/_\([^-]*\)-.*/_\1/')".orig.tar.*)" -C "$dossier.tmp" --strip-components=1
    tar -xf "$(ls "$TIERS"/sources/"$(basename "$dsc" .dsc)".debian.tar.*)" -C "$dossier.tmp"
    if [ -f "$dossier.tmp/debian/patches/series" ]; then
      sed 's/#.*//' "$dossier.tmp/debian/patches/series" | while read -r p; do
        [ -n "$p" ] && patch -d "$dossier.tmp" -p1 --quiet <"$dossier.tmp/debian/patches/$p" >&2
      done
    fi
    mv "$dossier.tmp" "$dossier"
  fi
  echo "$dossier"
}

ZLIB=$(paquet_source "$ZLIB_DSC" "$ZLIB_SHA")
XLSX=$(paquet_source "$XLSX_DSC" "$XLSX_SHA")
PUGI=$(paquet_source "$PUGI_DSC" "$PUGI_SHA")

# zlib: its own configure (its CMake file expects files the Debian tarball removed).
if [ ! -f "$PREFIXE/lib/libz.a" ]; then
  (cd "$ZLIB" && CFLAGS="-O2 -flto" emconfigure ./configure --static --prefix="$PREFIXE" >/dev/null &&
    emmake make -j2 libz.a >/dev/null &&
    mkdir -p "$PREFIXE/lib" "$PREFIXE/include" && cp libz.a "$PREFIXE/lib/" && cp zlib.h zconf.h "$PREFIXE/include/")
fi

# libxlsxwriter with its bundled minizip, pointed at that zlib; the standard
# tmpfile(), which lands in the module's in-memory file system.
if [ ! -f "$PREFIXE/lib/libxlsxwriter.a" ]; then
  emcmake cmake -S "$XLSX" -B "$TIERS/xlsxwriter" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$PREFIXE" -DCMAKE_C_FLAGS="-O2 -flto" \
    -DZLIB_ROOT="$PREFIXE" -DZLIB_INCLUDE_DIR="$PREFIXE/include" -DZLIB_LIBRARY="$PREFIXE/lib/libz.a" \
    -DBUILD_TESTS=OFF -DBUILD_EXAMPLES=OFF -DUSE_SYSTEM_MINIZIP=OFF -DUSE_STANDARD_TMPFILE=ON -DUSE_NO_MD5=ON >/dev/null
  cmake --build "$TIERS/xlsxwriter" -j2 >/dev/null
  cmake --install "$TIERS/xlsxwriter" >/dev/null
fi

# pugixml for the XML parts of the client's bills, with the engine's exception
# model; XPath is not used.
if [ ! -f "$PREFIXE/lib/libpugixml.a" ]; then
  emcmake cmake -S "$PUGI" -B "$TIERS/pugixml" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$PREFIXE" -DCMAKE_INSTALL_LIBDIR=lib -DCMAKE_CXX_FLAGS="-O2 -flto -fwasm-exceptions -DPUGIXML_NO_XPATH" \
    -DBUILD_SHARED_LIBS=OFF -DPUGIXML_BUILD_TESTS=OFF >/dev/null
  cmake --build "$TIERS/pugixml" -j2 >/dev/null
  cmake --install "$TIERS/pugixml" >/dev/null
fi
echo "tiers-wasm: zlib, libxlsxwriter et pugixml dans $PREFIXE"
