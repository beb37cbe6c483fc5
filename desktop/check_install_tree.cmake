# Installs the build tree into a fresh prefix, then checks that the program, the desktop
# entry, the metainfo, the manual page, the copyright file and the icon at every size are
# there, that each icon picture is as large as its folder says, and that the files name one
# another as installed.
# PROGRAM, DESKTOP_FILE, METAINFO_FILE, MAN_PAGE, COPYRIGHT_FILE and ICON_THEME_DIR are paths
# relative to PREFIX; ICON_SIZES lists the sizes in pixels.

file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)

set(icon_name quatrolle)
set(icon_pictures "")
foreach(size IN LISTS ICON_SIZES)
    list(APPEND icon_pictures "${ICON_THEME_DIR}/${size}x${size}/apps/${icon_name}.png")
endforeach()
set(icon_drawing "${ICON_THEME_DIR}/scalable/apps/${icon_name}.svg")

foreach(file IN ITEMS "${PROGRAM}" "${DESKTOP_FILE}" "${METAINFO_FILE}" "${MAN_PAGE}"
        "${COPYRIGHT_FILE}" ${icon_pictures} "${icon_drawing}")
    if(NOT EXISTS "${PREFIX}/${file}")
        message(FATAL_ERROR "The install tree lacks ${file}")
    endif()
endforeach()

function(expect what expected found)
    if(NOT found STREQUAL expected)
        message(FATAL_ERROR "The installed ${what} is '${found}' instead of '${expected}'")
    endif()
endfunction()

# Icon themes choose a picture by its folder, so a picture of another size there would be
# scaled by every desktop that shows it. A PNG gives its width and height as the first
# two 4-byte numbers of its header chunk, from byte 16 on.
foreach(size IN LISTS ICON_SIZES)
    set(picture "${ICON_THEME_DIR}/${size}x${size}/apps/${icon_name}.png")
    file(READ "${PREFIX}/${picture}" signature LIMIT 8 HEX)
    expect("${picture}'s signature" "89504e470d0a1a0a" "${signature}")
    file(READ "${PREFIX}/${picture}" width LIMIT 4 OFFSET 16 HEX)
    file(READ "${PREFIX}/${picture}" height LIMIT 4 OFFSET 20 HEX)
    math(EXPR width "0x${width}")
    math(EXPR height "0x${height}")
    expect("${picture}'s size" "${size}x${size}" "${width}x${height}")
endforeach()

# Launchers and software centres find the program, the icon and the desktop entry by
# these names only, so a rename on one side alone would break the installed game.
get_filename_component(program_name "${PROGRAM}" NAME)
get_filename_component(desktop_name "${DESKTOP_FILE}" NAME)
file(STRINGS "${PREFIX}/${DESKTOP_FILE}" exec_line REGEX "^Exec=")
file(STRINGS "${PREFIX}/${DESKTOP_FILE}" icon_line REGEX "^Icon=")
file(READ "${PREFIX}/${METAINFO_FILE}" metainfo)
string(REGEX MATCH "<launchable type=\"desktop-id\">([^<]*)</launchable>" _ "${metainfo}")
set(launchable "${CMAKE_MATCH_1}")
string(REGEX MATCH "<icon type=\"stock\">([^<]*)</icon>" _ "${metainfo}")
set(metainfo_icon "${CMAKE_MATCH_1}")
expect("desktop entry's Exec line" "Exec=${program_name}" "${exec_line}")
expect("desktop entry's Icon line" "Icon=${icon_name}" "${icon_line}")
expect("metainfo's launchable" "${desktop_name}" "${launchable}")
expect("metainfo's icon" "${icon_name}" "${metainfo_icon}")
