# The site's style sheet and worker as it ships them: without the comments and the indentation
# that their sources keep for their readers, as every byte counts in the page's transfer.
# Scripts lose their lines of // comments, style sheets their /* */ comments; neither has such
# marks anywhere else.
#
#     cmake -DSOURCE=<file> -DOUTPUT=<file> -P Strip.cmake
#
# Versions.cmake includes it for strip_comments alone.

function(strip_comments text out)
    string(REGEX REPLACE "/\\*([^*]|\\*+[^*/])*\\*+/" "" text "${text}")
    string(REGEX REPLACE "(^|\n)[ \t]*//[^\n]*" "" text "${text}")
    string(REGEX REPLACE "\n[ \t]+" "\n" text "${text}")
    string(REGEX REPLACE "\n\n+" "\n" text "${text}")
    string(REGEX REPLACE "^\n" "" text "${text}")
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    file(READ "${SOURCE}" text)
    strip_comments("${text}" text)
    file(WRITE "${OUTPUT}" "${text}")
endif()
