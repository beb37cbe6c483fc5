# `cpack -G DEB` in a build tree makes quatrolle_<version>_<architecture>.deb from what the
# install rules install. Its library dependencies come from the program itself through
# dpkg-shlibdeps; the platform plugins and the fonts are loaded at run time, so they are
# named here.

set(CPACK_PACKAGE_NAME quatrolle)
set(CPACK_PACKAGE_VENDOR "The Quatrolle developers")
set(CPACK_PACKAGE_CONTACT "${QUATROLLE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "four in a row for two players sharing one mouse")
# CPack puts the summary above this description as the package's synopsis.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Quatrolle is four in a row for two players who share one computer and one
mouse. They take turns: each picks a column in the strip above the board, and
their disc falls to the lowest free cell of that column. The first to line up
four discs of their colour across, down or diagonally wins; a full board is a
draw.")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PROJECT_CONFIG_FILE "${CMAKE_CURRENT_LIST_DIR}/PackageChecks.cmake")
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-wayland, fonts-liberation")
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_GENERATOR DEB)
include(CPack)
