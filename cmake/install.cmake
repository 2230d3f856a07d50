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

# The manual page and the changelog compressed as Debian ships them (gzip -9n:
# no name, no time, so the same text gives the same bytes); the window
# program's page and bash completion are links to the command's.
find_program(GZIP gzip REQUIRED)
file(STRINGS ${QUORVANE_PACKAGING_DIR}/changelog changelog_top LIMIT_COUNT 1)
if(NOT changelog_top MATCHES "^quorvane \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog starts with '${changelog_top}', "
    "not an entry for version ${PROJECT_VERSION}")
endif()
set(packaging_out ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${packaging_out})
foreach(compressed quorvane.1 changelog)
  add_custom_command(OUTPUT ${packaging_out}/${compressed}.gz
    COMMAND ${GZIP} -9nc ${QUORVANE_PACKAGING_DIR}/${compressed} > ${packaging_out}/${compressed}.gz
    DEPENDS ${QUORVANE_PACKAGING_DIR}/${compressed}
    COMMENT "Compressing packaging/${compressed}")
endforeach()
add_custom_target(quorvane_packaging ALL
  DEPENDS ${packaging_out}/quorvane.1.gz ${packaging_out}/changelog.gz)
file(CREATE_LINK quorvane.1.gz ${packaging_out}/quorvane-gui.1.gz SYMBOLIC)
file(CREATE_LINK quorvane ${packaging_out}/quorvane-gui SYMBOLIC)

install(FILES ${packaging_out}/quorvane.1.gz ${packaging_out}/quorvane-gui.1.gz
  DESTINATION share/man/man1)
install(FILES ${QUORVANE_PACKAGING_DIR}/quorvane.bash-completion
  DESTINATION share/bash-completion/completions RENAME quorvane)
install(FILES ${packaging_out}/quorvane-gui DESTINATION share/bash-completion/completions)
install(FILES ${QUORVANE_PACKAGING_DIR}/copyright ${packaging_out}/changelog.gz
  DESTINATION share/doc/quorvane)
install(FILES ${QUORVANE_PACKAGING_DIR}/quorvane.lintian-overrides
  DESTINATION share/lintian/overrides RENAME quorvane)

# A stripped program keeps the compiler's .comment and .note sections, which
# Debian's packages leave out.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(program quorvane quorvane-gui)
      set(file \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/\${program}\")
      if(EXISTS \"\${file}\")
        execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
          --remove-section=.note \"\${file}\" RESULT_VARIABLE failed)
        if(failed)
          message(FATAL_ERROR \"objcopy failed on \${file}\")
        endif()
      endif()
    endforeach()
  endif()")

# ---------------------------------------------------------------- package
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Quorvane developers <packages@quorvane.org>")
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
  # The package passes lintian without an error.
  add_test(NAME lintian COMMAND sh ${CMAKE_SOURCE_DIR}/tests/lintian_test.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(lintian PROPERTIES TIMEOUT 600)
endif()
