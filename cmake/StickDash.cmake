# The build's parts and the rules between them.
#
# A part is an OBJECT library (so the static registration objects in every unit reach the program)
# named sd_<name>, declared with the parts it uses and the platform libraries it wraps. A platform
# library is linked privately: its headers reach only the part that wraps it, while every program
# that links the part still links the library. Programs name the parts they want and get the
# objects of those parts and of everything they use (object libraries hand their objects only to
# targets that link them directly, so sd_program links the whole closure itself).

# Platform libraries by short name. Only the parts that list one may include its headers. Each is
# found through pkg-config when a part first needs it; a toolchain that brings its own (the web
# build's Bullet, say) sets SD_PLATFORM_<name> to its target before the parts are declared.
# emscripten (its JavaScript bridge and html5 API) exists only in the web build.
set(SD_PLATFORMS bullet sqlite openal gl egl glfw emscripten)
set(SD_PKG_bullet bullet)
set(SD_PKG_sqlite sqlite3)
set(SD_PKG_openal openal)
set(SD_PKG_gl glesv2)
set(SD_PKG_egl egl)
set(SD_PKG_glfw glfw3)

# The header that makes including a platform header a compile error (see sd_no_platform_headers).
set(SD_NO_PLATFORM_HEADERS ${CMAKE_SOURCE_DIR}/cmake/NoPlatformHeaders.h)

foreach(platform IN LISTS SD_PLATFORMS)
  if(NOT SD_PLATFORM_${platform})
    set(SD_PLATFORM_${platform} PkgConfig::sd_${platform})
  endif()
endforeach()

# sd_platform_target(<out-var> <platform>): the library's imported target.
function(sd_platform_target out platform)
  if(NOT platform IN_LIST SD_PLATFORMS)
    message(FATAL_ERROR "unknown platform library '${platform}' (known: ${SD_PLATFORMS})")
  endif()
  set(target ${SD_PLATFORM_${platform}})
  if(NOT TARGET ${target})
    if(NOT target STREQUAL "PkgConfig::sd_${platform}")
      message(FATAL_ERROR "SD_PLATFORM_${platform} names '${target}', which is not a target")
    endif()
    if(NOT SD_PKG_${platform})
      message(FATAL_ERROR "platform library '${platform}' exists only in the web build (cmake/Web.cmake)")
    endif()
    pkg_check_modules(sd_${platform} REQUIRED IMPORTED_TARGET GLOBAL ${SD_PKG_${platform}})
  endif()
  set(${out} ${target} PARENT_SCOPE)
endfunction()

# sd_part(<name> SOURCES <file>... [USES <part>...] [PLATFORM <platform>...] [KIND <kind>] [FOLDER <dir>])
# The low-level declaration behind sd_module, sd_backend and the game's parts.
function(sd_part name)
  cmake_parse_arguments(P "" "KIND;FOLDER" "SOURCES;USES;PLATFORM" ${ARGN})
  set(target sd_${name})
  if(NOT P_SOURCES)
    # An empty folder still makes a part, so a new module can be declared before its first unit.
    set(P_SOURCES ${CMAKE_BINARY_DIR}/empty/${name}.cpp)
    if(NOT EXISTS ${P_SOURCES})
      file(WRITE ${P_SOURCES} "")
    endif()
  endif()
  add_library(${target} OBJECT ${P_SOURCES})
  foreach(use IN LISTS P_USES)
    if(NOT TARGET sd_${use})
      message(FATAL_ERROR "part '${name}' uses '${use}', which is not declared (yet): declare parts in order")
    endif()
    target_link_libraries(${target} PUBLIC sd_${use})
  endforeach()
  foreach(platform IN LISTS P_PLATFORM)
    sd_platform_target(lib ${platform})
    target_link_libraries(${target} PRIVATE ${lib} INTERFACE "$<LINK_ONLY:${lib}>")
  endforeach()
  # What the closure, the include check and the headless rule read.
  set_target_properties(${target} PROPERTIES SD_USES "${P_USES}" SD_PLATFORM "${P_PLATFORM}"
    SD_KIND "${P_KIND}" SD_FOLDER "${P_FOLDER}")
  set_property(GLOBAL APPEND PROPERTY SD_PARTS ${name})
endfunction()

# sd_module(<name> [USES <module>...] [PLATFORM <platform>...])
# An engine module: the units directly in engine/<name>/ (subfolders are its backends).
function(sd_module name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/engine/${name}/*.cpp)
  sd_part(${name} SOURCES ${sources} KIND module FOLDER engine/${name} ${ARGN})
  sd_use_pch(sd_${name} ENGINE)
  set_property(GLOBAL APPEND PROPERTY SD_ENGINE_MODULES ${name})
endfunction()

# sd_backend(<module>_<backend> USES <module>... PLATFORM <platform>... [BUILD web|native])
# The platform side of a module, in engine/<module>/<backend>/: a program links the backend it
# wants (the desktop SQLite store, the browser's local storage, ...); the game never does.
function(sd_backend name)
  string(REGEX MATCH "^([a-z0-9]+)_([a-z0-9_]+)$" ok ${name})
  if(NOT ok)
    message(FATAL_ERROR "backend '${name}' must be named <module>_<backend>")
  endif()
  set(folder engine/${CMAKE_MATCH_1}/${CMAKE_MATCH_2})
  cmake_parse_arguments(B "" "BUILD" "" ${ARGN})
  if(B_BUILD AND NOT B_BUILD MATCHES "^(web|native)$")
    message(FATAL_ERROR "backend '${name}': BUILD is web or native, not '${B_BUILD}'")
  endif()
  if(EMSCRIPTEN)
    set(this_build web)
  else()
    set(this_build native)
  endif()
  if(B_BUILD AND NOT B_BUILD STREQUAL this_build)
    # A backend of the other build: known (its folder is declared and the include check reads
    # its rules) but not compiled, and no program here can link it.
    cmake_parse_arguments(P "" "" "USES;PLATFORM" ${B_UNPARSED_ARGUMENTS})
    add_library(sd_${name} INTERFACE)
    set_target_properties(sd_${name} PROPERTIES SD_USES "${P_USES}" SD_PLATFORM "${P_PLATFORM}"
      SD_KIND backend SD_FOLDER ${folder} SD_OTHER_BUILD ${B_BUILD})
    set_property(GLOBAL APPEND PROPERTY SD_PARTS ${name})
    return()
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  sd_part(${name} SOURCES ${sources} KIND backend FOLDER ${folder} ${B_UNPARSED_ARGUMENTS})
  sd_use_pch(sd_${name} ENGINE)
endfunction()

# The parts `target` needs, each once, in no particular order.
function(sd_closure out)
  set(todo ${ARGN})
  set(seen)
  while(todo)
    list(POP_FRONT todo part)
    if(part IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${part})
    get_target_property(uses sd_${part} SD_USES)
    if(uses)
      list(APPEND todo ${uses})
    endif()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# sd_program(<target> PARTS <part>... [HEADLESS])
# Links the objects of the parts and of all they use. HEADLESS programs (the simulator, the tests)
# must not need a window or GL: the configure step stops when a part they use wraps either.
function(sd_program target)
  cmake_parse_arguments(P "HEADLESS" "" "PARTS" ${ARGN})
  sd_closure(parts ${P_PARTS})
  foreach(part IN LISTS parts)
    get_target_property(other sd_${part} SD_OTHER_BUILD)
    if(other)
      message(FATAL_ERROR "${target} needs part '${part}', which exists only in the ${other} build")
    endif()
    target_link_libraries(${target} PRIVATE sd_${part})
    if(P_HEADLESS)
      get_target_property(platform sd_${part} SD_PLATFORM)
      foreach(p IN ITEMS gl egl glfw)
        if(p IN_LIST platform)
          message(FATAL_ERROR "${target} must build without a window or GL, but part '${part}' links '${p}'")
        endif()
      endforeach()
    endif()
  endforeach()
endfunction()

# The precompiled header: the heavy third-party headers almost every unit includes. Built once for
# the engine (on sd_core) and once for the code that must not see a platform header (on sd_game,
# the same headers plus NoPlatformHeaders.h); every other target reuses one of the two.
set(SD_PCH_HEADERS <nlohmann/json.hpp> <fmt/format.h> <glm/glm.hpp> <glm/gtc/quaternion.hpp>
    <glm/gtx/quaternion.hpp> <functional> <map> <memory> <string> <vector>)

# sd_use_pch(<target> ENGINE|CLEAN)
function(sd_use_pch target flavour)
  if(NOT SD_PCH)
    return()
  endif()
  if(flavour STREQUAL "ENGINE")
    set(owner sd_core)
    set(headers ${SD_PCH_HEADERS})
  else()
    set(owner sd_game)
    set(headers ${SD_PCH_HEADERS} ${SD_NO_PLATFORM_HEADERS})
  endif()
  if(target STREQUAL owner)
    target_precompile_headers(${target} PRIVATE ${headers})
  else()
    target_precompile_headers(${target} REUSE_FROM ${owner})
  endif()
endfunction()

# Game code and the simulator: including a platform header is a compile error. With the
# precompiled header the poison comes with it (it must: nothing may precede a precompiled header);
# without, it is included first by hand.
function(sd_no_platform_headers target)
  if(SD_PCH)
    sd_use_pch(${target} CLEAN)
  else()
    target_compile_options(${target} PRIVATE -include ${SD_NO_PLATFORM_HEADERS})
  endif()
endfunction()

# sd_platform_test(<file under tests/> <platform>...): a backend's test, which may include the
# platform headers of the backend it checks (to damage a store file, say).
function(sd_platform_test file)
  list(JOIN ARGN "," platforms)
  set_property(GLOBAL APPEND PROPERTY SD_PLATFORM_TESTS "tests/${file}=${platforms}")
endfunction()

# Writes what the include check needs to know: every part's folder, kind, platform libraries and
# the parts it may use; the tests allowed platform headers.
function(sd_write_parts file)
  get_property(parts GLOBAL PROPERTY SD_PARTS)
  set(json "{\n  \"parts\": {")
  set(sep "")
  foreach(part IN LISTS parts)
    get_target_property(kind sd_${part} SD_KIND)
    get_target_property(folder sd_${part} SD_FOLDER)
    get_target_property(platform sd_${part} SD_PLATFORM)
    get_target_property(uses sd_${part} SD_USES)
    if(NOT uses)
      set(uses "")
    endif()
    sd_closure(closure ${uses})
    if(NOT platform)
      set(platform "")
    endif()
    list(TRANSFORM closure PREPEND "\"")
    list(TRANSFORM closure APPEND "\"")
    list(JOIN closure ", " closure)
    list(TRANSFORM platform PREPEND "\"")
    list(TRANSFORM platform APPEND "\"")
    list(JOIN platform ", " platform)
    string(APPEND json "${sep}\n    \"${part}\": {\"kind\": \"${kind}\", \"folder\": \"${folder}\", "
      "\"uses\": [${closure}], \"platform\": [${platform}]}")
    set(sep ",")
  endforeach()
  string(APPEND json "\n  },\n  \"platform_tests\": {")
  get_property(tests GLOBAL PROPERTY SD_PLATFORM_TESTS)
  set(sep "")
  foreach(entry IN LISTS tests)
    string(REPLACE "=" ";" entry "${entry}")
    list(POP_FRONT entry path)
    string(REPLACE "," ";" entry "${entry}")
    list(TRANSFORM entry PREPEND "\"")
    list(TRANSFORM entry APPEND "\"")
    list(JOIN entry ", " platforms)
    string(APPEND json "${sep}\n    \"${path}\": [${platforms}]")
    set(sep ",")
  endforeach()
  string(APPEND json "\n  }\n}\n")
  file(WRITE ${file} "${json}")
endfunction()

# Every unit under engine/ must belong to a declared module or backend: one in an undeclared
# folder would not be built, and the programs would fail to link far from the cause.
function(sd_check_engine_folders)
  file(GLOB units CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/engine/*/*.cpp ${CMAKE_SOURCE_DIR}/engine/*/*/*.cpp)
  get_property(parts GLOBAL PROPERTY SD_PARTS)
  set(folders)
  foreach(part IN LISTS parts)
    get_target_property(folder sd_${part} SD_FOLDER)
    list(APPEND folders ${folder})
  endforeach()
  set(missing)
  foreach(unit IN LISTS units)
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${unit})
    get_filename_component(folder ${rel} DIRECTORY)
    if(NOT folder IN_LIST folders AND NOT folder IN_LIST missing)
      list(APPEND missing ${folder})
    endif()
  endforeach()
  if(missing)
    list(JOIN missing ", " missing)
    message(FATAL_ERROR "${missing}: units in no declared engine module or backend; add a line to "
      "engine/CMakeLists.txt (sd_module(<name> USES ...) or sd_backend(<module>_<backend> ...))")
  endif()
endfunction()
