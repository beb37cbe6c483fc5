# The documents a Debian package carries beside the program: the manual page and the
# changelog, compressed as Debian wants them, and the machine-readable copyright file, made
# from the licence at the top of the source tree.

execute_process(COMMAND date -u -R -d "${QUATROLLE_RELEASE_DATE}"
    OUTPUT_VARIABLE QUATROLLE_RELEASE_TIME OUTPUT_STRIP_TRAILING_WHITESPACE
    COMMAND_ERROR_IS_FATAL ANY)

set(man_page_text "${CMAKE_CURRENT_BINARY_DIR}/quatrolle.6")
set(changelog_text "${CMAKE_CURRENT_BINARY_DIR}/changelog")
configure_file(quatrolle.6 "${man_page_text}" @ONLY)
configure_file(changelog.in "${changelog_text}" @ONLY)

# gzip -n leaves out the file's name and time, so the package is the same on every build.
set(QUATROLLE_MAN_PAGE "${man_page_text}.gz")
set(QUATROLLE_CHANGELOG "${changelog_text}.gz")
foreach(text IN ITEMS "${man_page_text}" "${changelog_text}")
    add_custom_command(OUTPUT "${text}.gz"
        COMMAND gzip -9 -n -k -f "${text}"
        DEPENDS "${text}"
        VERBATIM)
endforeach()
set(QUATROLLE_COMPRESSED_DOCUMENTS "${QUATROLLE_MAN_PAGE}" "${QUATROLLE_CHANGELOG}")

# The licence's text goes into the copyright file as its body: every line indented by one
# space, and empty lines written as a lone dot.
file(READ "${PROJECT_SOURCE_DIR}/LICENSE" licence)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" _ "${licence}")
set(copyright_holders "${CMAKE_MATCH_1}")
string(FIND "${licence}" "Permission is hereby granted" body_start)
string(SUBSTRING "${licence}" ${body_start} -1 licence_body)
string(STRIP "${licence_body}" licence_body)
string(REPLACE "\n\n" "\n.\n" licence_body "${licence_body}")
string(REPLACE "\n" "\n " licence_body "${licence_body}")
set(QUATROLLE_COPYRIGHT_FILE "${CMAKE_CURRENT_BINARY_DIR}/copyright")
file(WRITE "${QUATROLLE_COPYRIGHT_FILE}"
    "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
    "Upstream-Name: Quatrolle\n"
    "\n"
    "Files: *\n"
    "Copyright: ${copyright_holders}\n"
    "License: Expat\n"
    " ${licence_body}\n")
