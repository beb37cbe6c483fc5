# Writes the numbers that cross between WebBackend.js and WebBackend.cpp, from the table
# $Boundary in WebBackend.js, as a header of constants of the same names for the C++.
#
#     cmake -DLIBRARY=<WebBackend.js> -DHEADER=<WebBoundary.h> -P Boundary.cmake

file(READ "${LIBRARY}" library)
string(REGEX REPLACE "//[^\n]*" "" library "${library}")
if(NOT library MATCHES "\\$Boundary: {([^}]*)}")
    message(FATAL_ERROR "${LIBRARY} has no table $Boundary")
endif()
string(REGEX MATCHALL "[A-Za-z]+: *-?[0-9]+" entries "${CMAKE_MATCH_1}")
set(constants "")
foreach(entry IN LISTS entries)
    string(REGEX MATCH "([A-Za-z]+): *(-?[0-9]+)" entry "${entry}")
    string(APPEND constants "inline constexpr int ${CMAKE_MATCH_1} = ${CMAKE_MATCH_2};\n")
endforeach()
file(CONFIGURE OUTPUT "${HEADER}" CONTENT "#pragma once

// Written by the build from the table $Boundary in platform/web/WebBackend.js.

namespace web_boundary {

${constants}
}  // namespace web_boundary
" @ONLY)
