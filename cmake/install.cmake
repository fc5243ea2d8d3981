# Install rules and the Debian package (cpack -G DEB from a Release build).
include(GNUInstallDirs)

if(TARGET rlx)
  install(TARGETS rlx RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
# The model readers' module, private to rlx, which looks for it in ../lib/rlx/models beside its
# binary (a folder below /usr/lib/rlx, so the package runs no ldconfig for it).
if(TARGET rlx_models)
  install(TARGETS rlx_models LIBRARY DESTINATION lib/rlx/models)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/doc/rlx.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples
        PATTERN ".*" EXCLUDE PATTERN "*.RLX" EXCLUDE PATTERN "*.rlx" EXCLUDE)

set(RLX_PACKAGE_MAINTAINER "Netherloom Software <rlx@netherloom.org>"
    CACHE STRING "Maintainer named in the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME rlx)
set(CPACK_PACKAGE_VENDOR "Netherloom Software")
set(CPACK_PACKAGE_CONTACT "${RLX_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "relevance of each input of a trained neural network")
set(CPACK_PACKAGE_DESCRIPTION
    "rlx reads the weight-matrix file that the NETHERLOOM simulator writes for a\n"
    "network with one hidden layer, and the network definition file beside it,\n"
    "and reports for every input and output the relevance: the sum over the\n"
    "hidden units of the weight magnitudes linking the input to the output.\n"
    "The report goes to the screen, to the printer or into a report file.\n"
    "It is a keyboard-driven program for an 80x25 text screen, run in any\n"
    "terminal.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${RLX_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Debian's layout for what cmake --install leaves plain: the manual page and the changelog
# compressed without a time stamp, and the copyright file beside the other documents.
set(CPACK_RLX_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/debian_layout.cmake)
include(CPack)
