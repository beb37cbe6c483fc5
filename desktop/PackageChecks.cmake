# Read by cpack before it makes a package. CPack leaves out the library dependencies of a
# Debian package, with no more than a warning, when it cannot run dpkg-shlibdeps or file; such
# a package installs and then cannot start, so cpack stops instead.
if(CPACK_GENERATOR STREQUAL "DEB")
    foreach(tool_and_package IN ITEMS "dpkg-shlibdeps:dpkg-dev" "file:file")
        string(REPLACE ":" ";" tool_and_package "${tool_and_package}")
        list(GET tool_and_package 0 tool)
        list(GET tool_and_package 1 package)
        find_program(QUATROLLE_FOUND_${tool} ${tool})
        if(NOT QUATROLLE_FOUND_${tool})
            message(FATAL_ERROR "${tool} is missing, so the package's library dependencies "
                "cannot be worked out: install the Debian package ${package} first")
        endif()
    endforeach()
endif()
