# Install rules and the Debian package.
#
# The programs go to bin/ and the shipped data to share/quorvane/, where the
# installed programs find it from their own folder (<bin>/../share/quorvane),
# so an install works under any prefix. Run from an install, the program folder
# is the user's $XDG_DATA_HOME/quorvane, filled from share/quorvane on first use.

set(QUORVANE_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)

install(TARGETS quorvane RUNTIME DESTINATION bin)
if(TARGET quorvane-gui)
  install(TARGETS quorvane-gui RUNTIME DESTINATION bin)
endif()

# Exactly the folders and files that the build places beside the programs.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/ DESTINATION share/quorvane)

install(FILES ${QUORVANE_PACKAGING_DIR}/quorvane.desktop DESTINATION share/applications)
install(FILES ${QUORVANE_PACKAGING_DIR}/icons/quorvane.svg
  DESTINATION share/icons/hicolor/scalable/apps)
foreach(size 16 32 48 64 128 256)
  install(FILES ${QUORVANE_PACKAGING_DIR}/icons/${size}x${size}/quorvane.png
    DESTINATION share/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${QUORVANE_PACKAGING_DIR}/quorvane.1 ${QUORVANE_PACKAGING_DIR}/quorvane-gui.1
  DESTINATION share/man/man1)
# bash-completion loads a completion by the command's name, so each program
# has its file.
foreach(program quorvane quorvane-gui)
  install(FILES ${QUORVANE_PACKAGING_DIR}/quorvane.bash-completion
    DESTINATION share/bash-completion/completions RENAME ${program})
endforeach()

# ---------------------------------------------------------------- package
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Quorvane developers <quorvane@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "turns a folder of plain-text articles into a small static web site")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Quorvane fills HTML templates with a folder of plain-text articles: an index
page with a main article and four featured articles, and one interlinked page
per further article. It can rewrite articles with a synonym rule base into
spintax and spin them into readable variants. A Qt 6 desktop program with a
command line front end.")
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The runtime dependencies (Qt 6 Widgets, ICU, the C++ library) are found by
# dpkg-shlibdeps from the programs' linked libraries. The window system plugin
# (qt6-qpa-plugins) is loaded at run time, so shlibdeps cannot see it; it comes
# with libqt6gui6, which recommends it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
include(CPack)

# ---------------------------------------------------------------- install test
# Installs into a scratch prefix, makes the package, and runs the installed
# command as an unprivileged user. Needs both programs, unsanitized.
if(TARGET quorvane-gui AND NOT QUORVANE_SANITIZE AND NOT QUORVANE_FUZZ)
  add_test(NAME install
    COMMAND sh ${CMAKE_SOURCE_DIR}/tests/install_test.sh ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR})
  set_tests_properties(install PROPERTIES TIMEOUT 300)
endif()
