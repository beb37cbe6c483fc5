# Writes a C++ source that builds a BMP picture into the program under a name that
# TBitmap::LoadFromFile knows:
#
#     cmake -DPICTURE=<file.bmp> -DNAME=<:/name> -DOUTPUT=<file.cpp> -P EmbedPicture.cmake

file(READ "${PICTURE}" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
# Sixteen bytes to a line keep the source readable. CMake's expressions know no counted
# repetition, so the pattern spells out all sixteen.
string(REPEAT "0x..," 16 line)
string(REGEX REPLACE "(${line})" "\\1\n    " bytes "${bytes}")
get_filename_component(picture_name "${PICTURE}" NAME)

file(WRITE "${OUTPUT}" "\
// Generated from ${picture_name} while the game is built; do not edit.

#include <cstdint>

#include \"platform/Graphics.h\"

namespace {

const std::uint8_t picture[] = {
    ${bytes}
};

struct Registration {
    Registration() { RegisterBuiltInPicture(\"${NAME}\", picture); }
} registration;

}  // namespace
")
