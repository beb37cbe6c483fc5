#!/bin/sh
# Builds the web floor page into build-web-floor/ beside the game's build, with the link flags
# of web/CMakeLists.txt, so that the two pages differ only in what their programs do; the floor
# waits nowhere, so it has no functions to name to Asyncify.
set -eu
source_dir=$(cd "$(dirname "$0")" && pwd)
out=${1:-"$source_dir/../../build-web-floor"}
mkdir -p "$out"
NODE_PATH=${NODE_PATH:-/usr/share/nodejs} em++ -std=c++20 -O2 -sASYNCIFY -sASYNCIFY_IGNORE_INDIRECT \
    -sENVIRONMENT=web -sFILESYSTEM=0 -sALLOW_MEMORY_GROWTH=1 \
    -sINCOMING_MODULE_JS_API=onAbort,noExitRuntime -sTEXTDECODER=2 -sSUPPORT_ERRNO=0 -sMALLOC=emmalloc "$source_dir/floor.cpp" -o "$out/floor.js"
cp "$source_dir/index.html" "$out/index.html"
echo "$out"
