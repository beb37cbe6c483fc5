# Installs the build tree into a fresh prefix, then checks that the program, the desktop
# entry, the metainfo and the icon are there and that they name one another as installed.
# PROGRAM, DESKTOP_FILE, METAINFO_FILE and ICON_FILE are paths relative to PREFIX.

file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)

foreach(file IN ITEMS "${PROGRAM}" "${DESKTOP_FILE}" "${METAINFO_FILE}" "${ICON_FILE}")
    if(NOT EXISTS "${PREFIX}/${file}")
        message(FATAL_ERROR "The install tree lacks ${file}")
    endif()
endforeach()

function(expect what expected found)
    if(NOT found STREQUAL expected)
        message(FATAL_ERROR "The installed ${what} is '${found}' instead of '${expected}'")
    endif()
endfunction()

# Launchers and software centres find the program, the icon and the desktop entry by
# these names only, so a rename on one side alone would break the installed game.
get_filename_component(program_name "${PROGRAM}" NAME)
get_filename_component(icon_name "${ICON_FILE}" NAME_WE)
get_filename_component(desktop_name "${DESKTOP_FILE}" NAME)
file(STRINGS "${PREFIX}/${DESKTOP_FILE}" exec_line REGEX "^Exec=")
file(STRINGS "${PREFIX}/${DESKTOP_FILE}" icon_line REGEX "^Icon=")
file(READ "${PREFIX}/${METAINFO_FILE}" metainfo)
string(REGEX MATCH "<launchable type=\"desktop-id\">([^<]*)</launchable>" _ "${metainfo}")
set(launchable "${CMAKE_MATCH_1}")
expect("desktop entry's Exec line" "Exec=${program_name}" "${exec_line}")
expect("desktop entry's Icon line" "Icon=${icon_name}" "${icon_line}")
expect("metainfo's launchable" "${desktop_name}" "${launchable}")
