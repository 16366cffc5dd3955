# The browser build (emscripten). The native build finds its third-party and platform libraries
# with find_package and pkg-config; here the same targets are made from what emscripten brings
# (GLFW, WebGL 2, OpenAL, the html5 API), Debian's header-only libraries, and Bullet compiled from
# Debian's source package. The platform targets go in SD_PLATFORM_<name> (cmake/StickDash.cmake).
#
# Configure with `emcmake cmake -DSD_TESTS=OFF -DSD_BENCH=OFF ...` (the Makefile's `make web`).

if(EMSCRIPTEN_VERSION VERSION_LESS 3.1)
  message(FATAL_ERROR "the web build needs emscripten 3.1 or newer (found ${EMSCRIPTEN_VERSION})")
endif()

# Debian's header-only libraries (nlohmann-json, {fmt}, GLM): searched after emscripten's own
# system headers, which a plain -I/usr/include would shadow.
set(SD_DEBIAN_INCLUDE /usr/include CACHE PATH "Where Debian's header-only libraries are")
add_compile_options("SHELL:-idirafter ${SD_DEBIAN_INCLUDE}")
foreach(header nlohmann/json.hpp fmt/format.h glm/glm.hpp)
  if(NOT EXISTS ${SD_DEBIAN_INCLUDE}/${header})
    message(FATAL_ERROR "${SD_DEBIAN_INCLUDE}/${header} is missing: run scripts/install-deps.sh")
  endif()
endforeach()

# A phone downloads and compiles every byte of the game before its first frame: the code is
# optimised for size, with inlining left on (emscripten's size setting turns it off, which makes
# frames much slower and leaves the scene builder's coroutines wanting tail calls that browsers do
# not all have).
set(CMAKE_C_FLAGS_RELEASE "-Os -finline-functions -DNDEBUG")
set(CMAKE_CXX_FLAGS_RELEASE "-Os -finline-functions -DNDEBUG")

# The game's scene loading reports malformed files through exceptions; emscripten's default
# build would abort on the first one.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
# libc++ 13 has coroutines only as <experimental/coroutine>, which clang 14 marks deprecated.
add_compile_options(-Wno-deprecated-experimental-coroutine)

add_library(sd_web_json INTERFACE)
add_library(nlohmann_json::nlohmann_json ALIAS sd_web_json)
add_library(sd_web_fmt INTERFACE)
target_compile_definitions(sd_web_fmt INTERFACE FMT_HEADER_ONLY=1)
add_library(fmt::fmt ALIAS sd_web_fmt)
# No threads in the browser build: the pages are served without the cross-origin isolation
# that shared memory needs.
add_library(sd_web_threads INTERFACE)
add_library(Threads::Threads ALIAS sd_web_threads)

# Bullet from Debian's source package: fetched into the cache and checked by the script, then
# compiled here. The units are the ones Bullet's own single-file builds list.
set(SD_BULLET_SOURCE "" CACHE PATH "Debian's unpacked Bullet source (empty: fetch it)")
if(NOT SD_BULLET_SOURCE OR NOT EXISTS ${SD_BULLET_SOURCE}/src/btBulletDynamicsCommon.h)
  execute_process(COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/fetch-bullet-source.sh
    OUTPUT_VARIABLE fetched OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0 OR NOT EXISTS ${fetched}/src/btBulletDynamicsCommon.h)
    message(FATAL_ERROR "could not fetch Bullet's source package (scripts/fetch-bullet-source.sh)")
  endif()
  set(SD_BULLET_SOURCE ${fetched} CACHE PATH "Debian's unpacked Bullet source (empty: fetch it)" FORCE)
endif()
set(bullet_units)
foreach(all btLinearMathAll btBulletCollisionAll btBulletDynamicsAll)
  file(STRINGS ${SD_BULLET_SOURCE}/src/${all}.cpp lines REGEX "^#include \"")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" unit "${line}")
    list(APPEND bullet_units ${SD_BULLET_SOURCE}/src/${unit})
  endforeach()
endforeach()
add_library(sd_bullet STATIC ${bullet_units})
target_include_directories(sd_bullet SYSTEM PUBLIC ${SD_BULLET_SOURCE}/src)
target_compile_options(sd_bullet PRIVATE -w)
set(SD_PLATFORM_bullet sd_bullet)

# The stb libraries from Debian's headers: Debian's libstb.so holds the implementations natively,
# here they are compiled once into a library of their own.
if(NOT EXISTS ${SD_DEBIAN_INCLUDE}/stb/stb_truetype.h)
  message(FATAL_ERROR "${SD_DEBIAN_INCLUDE}/stb/stb_truetype.h is missing: run scripts/install-deps.sh")
endif()
add_library(sd_web_stb STATIC ${CMAKE_CURRENT_LIST_DIR}/web/stb.c)
target_include_directories(sd_web_stb SYSTEM PUBLIC ${SD_DEBIAN_INCLUDE}/stb)
target_compile_options(sd_web_stb PRIVATE -w)
set(SD_STB_TARGET sd_web_stb)

# Emscripten's own libraries, chosen at link time.
add_library(sd_web_openal INTERFACE)
target_link_options(sd_web_openal INTERFACE -lopenal)
set(SD_PLATFORM_openal sd_web_openal)
add_library(sd_web_gles INTERFACE)
target_link_options(sd_web_gles INTERFACE -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2)
set(SD_PLATFORM_gl sd_web_gles)
add_library(sd_web_glfw INTERFACE)
target_link_options(sd_web_glfw INTERFACE -sUSE_GLFW=3)
set(SD_PLATFORM_glfw sd_web_glfw)
# The JavaScript bridge and the html5 API (local storage, touch, vibration): always linked.
add_library(sd_web_emscripten INTERFACE)
set(SD_PLATFORM_emscripten sd_web_emscripten)
