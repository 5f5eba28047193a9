# Helpers shared by every folder: one static library per folder, deliverables
# as plug-in modules named <Module>.so, GoogleTest executables run by CTest.

set(SUITE_SCRIPTS_DIR ${CMAKE_CURRENT_LIST_DIR}/../scripts)
set(SUITE_TEST_SUPPORT_DIR ${CMAKE_CURRENT_LIST_DIR}/../platform/win/tests/support)

# suite_standard_headers(<target>)
# The standard headers nearly every unit includes are a fifth of a batch's
# compile time: they are precompiled once and shared by every library.
function(suite_standard_headers target)
  set(pch suite_std_pch_build)
  if(NOT TARGET ${pch})
    file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/${pch}/empty.cpp CONTENT "")
    add_library(${pch} OBJECT ${CMAKE_BINARY_DIR}/${pch}/empty.cpp)
    target_precompile_headers(${pch} PRIVATE
      <algorithm> <cmath> <cstddef> <cstdint> <cstdio> <cstdlib> <cstring> <functional> <map> <memory>
      <string> <utility> <vector>)
  endif()
  target_precompile_headers(${target} REUSE_FROM ${pch})
endfunction()

# suite_library(<name> SOURCES ... [PUBLIC_DEPS ...] [PRIVATE_DEPS ...] [INCLUDE_DIR dir])
function(suite_library name)
  cmake_parse_arguments(A "" "INCLUDE_DIR" "SOURCES;PUBLIC_DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  if(A_INCLUDE_DIR)
    target_include_directories(${name} PUBLIC ${A_INCLUDE_DIR})
  else()
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  target_link_libraries(${name} PUBLIC ${A_PUBLIC_DEPS} PRIVATE ${A_PRIVATE_DEPS})
  suite_standard_headers(${name})
  # A folder's files share most of their headers: compiled in batches, each
  # batch parses them once. Each file's own helpers carry names of their own
  # so that batch neighbours do not clash; a file that cannot share a batch
  # says so with SKIP_UNITY_BUILD_INCLUSION in its folder.
  if(SUITE_UNITY_LIBRARIES)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${SUITE_UNITY_LIBRARY_BATCH})
    # Included into a batch, a file's anonymous-namespace types look to the
    # compiler like a header's.
    target_compile_options(${name} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endif()
endfunction()

# suite_program_folder_search(<target>)
# What sits in the program folder finds its libraries in its own folder and
# nowhere else: the run path is exactly "$ORIGIN", in the build tree too, so a
# copied folder runs its own copies and no relative path (the working folder)
# is searched. CMake escapes the "$" for the generator; a raw -Wl,-rpath
# would lose it to Ninja.
function(suite_program_folder_search target)
  set_target_properties(${target} PROPERTIES BUILD_WITH_INSTALL_RPATH ON INSTALL_RPATH "$ORIGIN")
endfunction()

# suite_batch_order(<target> <name>)
# The functions a batch run executes, listed in cmake/batch-order/<name>.txt
# (scripts/batch_order.py writes the lists), are placed together at the
# front of the module's code: the run then faults in and keeps resident a
# few pages of code instead of most of the module, its calls spread over all
# of it. A name that no longer exists places nothing; a function the list
# misses stays where it was. The GNU linker's own script for the kind of
# output, with the list put first into its .text (one .text, as debuggers and
# valgrind expect); the sanitizer tree, linked by LLVM's linker, keeps its
# order.
function(suite_batch_order target name)
  set(list ${CMAKE_SOURCE_DIR}/cmake/batch-order/${name}.txt)
  if(NOT EXISTS ${list} OR (SUITE_LINKER_LLD AND SUITE_SANITIZE) OR NOT SUITE_LINKER_PACKS_RELOCATIONS)
    return()
  endif()
  # The script is asked for as the module itself is linked: a program in the
  # compiler's own kind (position-independent or not), with the configured
  # linker flags, which may choose another of the linker's scripts.
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    set(kind "")
    separate_arguments(flags UNIX_COMMAND "${CMAKE_EXE_LINKER_FLAGS}")
  else()
    set(kind -shared)
    separate_arguments(flags UNIX_COMMAND "${CMAKE_SHARED_LINKER_FLAGS}")
  endif()
  set(dir ${CMAKE_BINARY_DIR}/batch-order)
  file(MAKE_DIRECTORY ${dir})
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} ${kind} ${flags} -nostdlib -Wl,--verbose -Wl,-z,pack-relative-relocs
                          -o ${dir}/empty-${name} -x c /dev/null
                  OUTPUT_VARIABLE verbose ERROR_QUIET RESULT_VARIABLE failed)
  string(FIND "${verbose}" "==================================================" first)
  string(FIND "${verbose}" "==================================================" last REVERSE)
  set(anchor "  .text           :\n  {\n")
  string(FIND "${verbose}" "${anchor}" at)
  if(failed OR first LESS 0 OR last LESS_EQUAL first OR at LESS 0)
    message(WARNING "No default linker script to order ${target}'s code in: left unordered")
    return()
  endif()
  math(EXPR from "${first} + 51")
  math(EXPR length "${last} - ${from}")
  string(SUBSTRING "${verbose}" ${from} ${length} script)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${list})
  file(STRINGS ${list} functions)
  set(placed "${anchor}    /* The functions a batch run executes (${list}). */\n")
  foreach(f IN LISTS functions)
    string(APPEND placed "    *(.text.${f} .text.startup.${f} .text.hot.${f})\n")
  endforeach()
  string(REPLACE "${anchor}" "${placed}" script "${script}")
  set(out ${dir}/${name}.ld)
  # Written only when it changes, so that a new configure relinks nothing.
  file(CONFIGURE OUTPUT ${out} CONTENT "${script}" @ONLY)
  target_link_options(${target} PRIVATE -Wl,-T,${out})
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${out})
endfunction()

# suite_deliverable(<Module> SOURCES ... LIBS ...)
# A plug-in module: file <Module>.so with the same SONAME, so that a lookup by
# module name finds it. Static libraries linked in stay private to it.
function(suite_deliverable module)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${module} SHARED ${A_SOURCES})
  set_target_properties(${module} PROPERTIES
    PREFIX "" SUFFIX ".so" OUTPUT_NAME ${module}
    NO_SONAME OFF
    LIBRARY_OUTPUT_DIRECTORY ${SUITE_BIN_DIR})
  target_link_options(${module} PRIVATE
    -Wl,-soname,${module}.so -Wl,--exclude-libs,ALL ${SUITE_NO_UNDEFINED})
  target_link_libraries(${module} PRIVATE ${A_LIBS})
  suite_program_folder_search(${module})
  suite_batch_order(${module} ${module})
  set_property(GLOBAL APPEND PROPERTY SUITE_DELIVERABLES ${module})
endfunction()

# What every test program may include: SuiteTestEnvironment.h reads the
# folders that the tests' ENVIRONMENT below hands them; XTestClient.h is the
# display tests' second client of the X server.
if(NOT TARGET suite_test_support)
  add_library(suite_test_support INTERFACE)
  target_include_directories(suite_test_support INTERFACE ${SUITE_TEST_SUPPORT_DIR})
endif()

# suite_test(<name> [SEPARATE] [ISOLATED] [TIMEOUT <seconds>] SOURCES ... LIBS ...)
# SEPARATE: the program's files are compiled one by one (their file-local
# names clash). ISOLATED: each test needs a process of its own (it binds
# process-wide state once), also where SUITE_TEST_SHARDS shares processes.
# TIMEOUT: ctest ends a test (or a shard) that runs longer, for programs whose
# faults are runs that never end.
function(suite_test name)
  if(NOT SUITE_TESTS)
    return()
  endif()
  cmake_parse_arguments(A "SEPARATE;ISOLATED" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  set(timeout)
  if(A_TIMEOUT)
    set(timeout TIMEOUT ${A_TIMEOUT})
  endif()
  add_executable(${name} ${A_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gtest_main suite_test_support)
  target_link_options(${name} PRIVATE -Wl,-rpath,${SUITE_BIN_DIR})
  if(SUITE_LINKER_LLD AND NOT SUITE_SANITIZE)
    set_target_properties(${name} PROPERTIES SUITE_LLD ON)
    target_link_options(${name} PRIVATE -fuse-ld=lld)
  endif()
  # The test programs' own code at its own level (SUITE_TEST_COMPILE_OPTIONS).
  target_compile_options(${name} PRIVATE ${SUITE_TEST_COMPILE_OPTIONS})
  # A test program's files share most of their headers: compiled in batches,
  # each batch parses them once.
  if(SUITE_UNITY_TESTS AND NOT A_SEPARATE)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${SUITE_UNITY_TEST_BATCH})
    # Included into a batch, a file's fixtures in the anonymous namespace look
    # to the compiler like a header's.
    target_compile_options(${name} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endif()
  # GoogleTest's headers are a quarter of a test file's compile time: they are
  # precompiled once and shared by every test program.
  if(NOT TARGET suite_test_pch)
    file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/suite_test_pch/main.cpp CONTENT "int main() { return 0; }\n")
    add_executable(suite_test_pch ${CMAKE_BINARY_DIR}/suite_test_pch/main.cpp)
    set_target_properties(suite_test_pch PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/suite_test_pch)
    target_link_libraries(suite_test_pch PRIVATE GTest::gtest)
    target_compile_options(suite_test_pch PRIVATE ${SUITE_TEST_COMPILE_OPTIONS})
    target_precompile_headers(suite_test_pch PRIVATE <gtest/gtest.h>)
  endif()
  target_precompile_headers(${name} REUSE_FROM suite_test_pch)
  if(SUITE_TEST_SHARDS GREATER 0 AND NOT A_ISOLATED)
    math(EXPR last "${SUITE_TEST_SHARDS} - 1")
    foreach(shard RANGE ${last})
      add_test(NAME ${name}.shard${shard} COMMAND ${name} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
      set_tests_properties(${name}.shard${shard} PROPERTIES ENVIRONMENT
        "SUITE_BIN_DIR=${SUITE_BIN_DIR};GTEST_TOTAL_SHARDS=${SUITE_TEST_SHARDS};GTEST_SHARD_INDEX=${shard}" ${timeout})
    endforeach()
    return()
  endif()
  include(GoogleTest)
  # One variable only: the discovery splits a list of them into separate
  # properties. The source tree is found from the program folder.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "SUITE_BIN_DIR=${SUITE_BIN_DIR}" ${timeout})
endfunction()

# suite_test_without_environment(<target> <gtest filter>)
# The program run by hand, as a person would, without the folders ctest hands
# it: it must fail naming the variable, not crash on a null.
function(suite_test_without_environment target filter)
  if(NOT TARGET ${target})
    return()
  endif()
  add_test(NAME ${target}.WithoutSuiteEnvironment
    COMMAND env -u SUITE_BIN_DIR -u SUITE_SOURCE_DIR $<TARGET_FILE:${target}> --gtest_filter=${filter})
  set_tests_properties(${target}.WithoutSuiteEnvironment PROPERTIES
    PASS_REGULAR_EXPRESSION "SUITE_BIN_DIR is not set" FAIL_REGULAR_EXPRESSION "construction from null")
endfunction()

# suite_display_test(<name> SOURCES ... LIBS ...)
# A test program on a private X server (scripts/xvfb_test.sh starts it; exit
# 77 skips where Xvfb is missing), with the X client of the tests' support.
# Not discovered: listing needs the server.
function(suite_display_test name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  find_package(X11 QUIET)
  if(NOT SUITE_TESTS OR NOT TARGET platform_winx11 OR NOT X11_XTest_FOUND)
    return()
  endif()
  add_executable(${name} ${A_SOURCES} ${SUITE_TEST_SUPPORT_DIR}/XTestClient.cpp)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${A_LIBS} X11::X11 X11::Xtst GTest::gtest GTest::gtest_main suite_test_support)
  target_link_options(${name} PRIVATE -Wl,-rpath,${SUITE_BIN_DIR})
  target_compile_options(${name} PRIVATE ${SUITE_TEST_COMPILE_OPTIONS})
  add_dependencies(${name} platform_winx11)
  add_test(NAME ${name} COMMAND bash ${SUITE_SCRIPTS_DIR}/xvfb_test.sh $<TARGET_FILE:${name}>)
  set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77
    ENVIRONMENT "SUITE_BIN_DIR=${SUITE_BIN_DIR};SUITE_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()

# suite_embed_resources(<target> (BITMAP|ALPHA|ICON|RCDATA|FORM|VCLFORM <name> <file>)...)
# Embeds files of the repository as the target's named resources, found through
# its module handle (FindResourceA, LoadBitmapA, LoadImageA, TResourceStream). PNG
# artwork becomes a bitmap resource's DIB (BITMAP), the zlib-packed 32-bit alpha
# image (ALPHA, type RCDATA) or an icon (ICON); RCDATA files are kept as they are; a FORM is a
# text form definition, converted by suite_formtext to the binary stream and
# embedded as RCDATA (a fault in it fails the build naming its line); a
# VCLFORM names the class library's classes only, and is converted by a tool
# that links none of the libraries, so the libraries suite_formtext links
# can hold forms of their own. The
# target is a module (a deliverable, an executable or a test library), whose
# table registers itself when the module loads, or a static library: then
# every module that links it, directly or through other libraries, carries
# the table as its own and finds the resources through its own handle.
function(suite_embed_resources target)
  set(items ${ARGN})
  list(LENGTH items count)
  math(EXPR rest "${count} % 3")
  if(count EQUAL 0 OR NOT rest EQUAL 0)
    message(FATAL_ERROR "suite_embed_resources(${target}): give KIND NAME FILE triples")
  endif()
  set(arguments)
  set(inputs)
  math(EXPR last "${count} - 1")
  foreach(i RANGE 0 ${last} 3)
    math(EXPR at_name "${i} + 1")
    math(EXPR at_file "${i} + 2")
    list(GET items ${i} kind)
    list(GET items ${at_name} name)
    list(GET items ${at_file} file)
    get_filename_component(file ${file} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    if(kind STREQUAL "FORM" OR kind STREQUAL "VCLFORM")
      set(tool suite_formtext)
      if(kind STREQUAL "VCLFORM")
        set(tool suite_formtext_vcl)
      endif()
      set(binary ${CMAKE_CURRENT_BINARY_DIR}/${target}_${name}.form.bin)
      add_custom_command(OUTPUT ${binary} COMMAND ${tool} ${file} ${binary}
        DEPENDS ${tool} ${file} COMMENT "Converting the form ${name} of ${target}" VERBATIM)
      set(kind RCDATA)
      set(file ${binary})
    endif()
    list(APPEND arguments ${kind} ${name} ${file})
    list(APPEND inputs ${file})
  endforeach()
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.cpp)
  add_custom_command(OUTPUT ${out} COMMAND suite_rescomp ${out} ${arguments}
    DEPENDS suite_rescomp ${inputs} COMMENT "Embedding the resources of ${target}" VERBATIM)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "STATIC_LIBRARY")
    # An archive member that no code references is never linked: the table
    # goes in as an object file on each module's own link line instead, so
    # its registration runs in every deliverable that links the library.
    add_library(${target}_resources OBJECT ${out})
    target_link_libraries(${target}_resources PRIVATE platform_win)
    target_link_libraries(${target} INTERFACE $<TARGET_OBJECTS:${target}_resources>)
    add_dependencies(${target} ${target}_resources)
  else()
    target_sources(${target} PRIVATE ${out})
    target_link_libraries(${target} PRIVATE platform_win)
  endif()
endfunction()

# suite_form_classes(<library> <function>)
# Lets form definitions name the classes a library registers: the converter
# links the library and calls its registration function, a global
# `void <function>()` that calls RegisterComponentClass and
# RegisterPropertyTable (the library's modules call it too, before their
# forms are read). Call it after the library is defined.
function(suite_form_classes library function)
  target_link_libraries(suite_formtext PRIVATE ${library})
  set_property(TARGET suite_formtext APPEND PROPERTY SUITE_FORM_REGISTRARS ${function})
endfunction()
