# What `cmake --install` puts under the prefix, and the Debian package made from it (`cpack -G DEB`,
# `make package`). The programs look for their content in ../share/stickdash beside them.
set(SD_SHARE ${CMAKE_CURRENT_SOURCE_DIR}/apps/desktop/share)
set(SD_APP_ID io.github.stickdash.StickDash)

install(TARGETS stickdash stickdash-sim RUNTIME DESTINATION bin)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/ DESTINATION share/stickdash)
install(FILES ${SD_SHARE}/${SD_APP_ID}.desktop DESTINATION share/applications)
install(FILES ${SD_SHARE}/${SD_APP_ID}.metainfo.xml DESTINATION share/metainfo)

# The icons, drawn at build time (the web build's home-screen figure).
set(SD_ICON_SIZES 48 64 128 256 512)
set(SD_ICONS)
foreach(size IN LISTS SD_ICON_SIZES)
  list(APPEND SD_ICONS ${CMAKE_BINARY_DIR}/icons/${size}x${size}/apps/stickdash.png)
endforeach()
string(REPLACE ";" "," sizes "${SD_ICON_SIZES}")
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_custom_command(OUTPUT ${SD_ICONS}
  COMMAND Python3::Interpreter ${SD_SHARE}/icons.py --out ${CMAKE_BINARY_DIR}/icons --sizes ${sizes}
  DEPENDS ${SD_SHARE}/icons.py ${CMAKE_SOURCE_DIR}/apps/web/page/make_site.py
  COMMENT "Drawing the desktop icons" VERBATIM)

# A man page for each program, from its --help.
find_program(SD_HELP2MAN help2man)
if(NOT SD_HELP2MAN)
  message(FATAL_ERROR "help2man is missing: run scripts/install-deps.sh")
endif()
set(SD_MAN_PAGES)
foreach(program stickdash stickdash-sim)
  if(program STREQUAL "stickdash")
    set(name "a casual 3D racing game: hold to run, lift to stop")
  else()
    set(name "plays Stick Dash headlessly, for tests, balance runs and benchmarks")
  endif()
  set(page ${CMAKE_BINARY_DIR}/man/${program}.6.gz)
  add_custom_command(OUTPUT ${page}
    COMMAND ${CMAKE_COMMAND} -DHELP2MAN=${SD_HELP2MAN} -DPROGRAM=$<TARGET_FILE:${program}> "-DNAME=${name}"
      -DVERSION=${PROJECT_VERSION} -DOUT=${page} -P ${CMAKE_SOURCE_DIR}/cmake/ManPage.cmake
    DEPENDS ${program} ${CMAKE_SOURCE_DIR}/cmake/ManPage.cmake
    COMMENT "Writing the man page of ${program}" VERBATIM)
  list(APPEND SD_MAN_PAGES ${page})
endforeach()
add_custom_target(desktop-share ALL DEPENDS ${SD_ICONS} ${SD_MAN_PAGES})
foreach(size IN LISTS SD_ICON_SIZES)
  install(FILES ${CMAKE_BINARY_DIR}/icons/${size}x${size}/apps/stickdash.png
          DESTINATION share/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${SD_MAN_PAGES} DESTINATION share/man/man6)

# The Debian package: the programs stripped, the libraries they link found by dpkg-shlibdeps; the
# fonts and Mesa's drivers are read at run time, so they are named here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME stickdash)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Stick Dash")
set(CPACK_PACKAGE_CONTACT "Stick Dash developers <stickdash@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "casual 3D racing game: hold to run, lift to stop")
set(CPACK_PACKAGE_DESCRIPTION "Race stick-figure runners over thirty obstacle courses: hold the mouse \
button, the space bar or a finger on the screen to run and let go to stop. Also holds stickdash-sim, \
the game played headlessly for tests and balance runs.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri, libegl-mesa0")
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR}/package)
include(CPack)
