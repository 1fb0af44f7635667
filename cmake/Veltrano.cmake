# Shared build rules: warnings, build cost, libraries and tests.
include(GoogleTest)

set(VELTRANO_WARNINGS -Wall -Wextra -Wpedantic -Wno-unused-parameter -Wno-missing-field-initializers)

# What a build costs. One precompiled header, shared by the test programs
# (veltrano_tests, below); libraries have none (one per target was a 160 MB
# file written again for every library and test program). The compiler
# cache (scripts/build keeps it in the user's cache folder) serves a second
# build.
# Debug information at level 1 (functions and lines, enough for a backtrace)
# instead of full: full doubles the objects and makes every link slow;
# configure with -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g" to get it back.
# lld links the large test programs in a fraction of ld's time.
add_compile_options($<$<CONFIG:RelWithDebInfo>:-g1>)
find_program(VELTRANO_LLD ld.lld)
if(VELTRANO_LLD)
  add_link_options(-fuse-ld=lld)
endif()
# VELTRANO_ASSERTS=ON keeps assertions (assert, Q_ASSERT) in the optimised
# build: the configuration scripts/test uses with VELTRANO_ASSERTS=1, so the
# cheap invariants of the mapper and the object framework are checked while
# the suite runs.
option(VELTRANO_ASSERTS "Keep assertions in optimised builds" OFF)
if(VELTRANO_ASSERTS)
  foreach(config RELEASE RELWITHDEBINFO MINSIZEREL)
    string(REPLACE "-DNDEBUG" "" CMAKE_CXX_FLAGS_${config} "${CMAKE_CXX_FLAGS_${config}}")
    string(REPLACE "-DNDEBUG" "" CMAKE_C_FLAGS_${config} "${CMAKE_C_FLAGS_${config}}")
  endforeach()
  add_compile_definitions(QT_FORCE_ASSERTS)
endif()
# Test programs' own code is compiled without optimisation: what they test is
# in the libraries, built as shipped; optimising the test cases only doubled
# their compile time.
set(VELTRANO_TEST_OPTIMISATION -O0)

# veltrano_library(<name> SOURCES ... [DEPS ...] [SHARED])
function(veltrano_library name)
  cmake_parse_arguments(A "SHARED" "" "SOURCES;DEPS" ${ARGN})
  if(A_SHARED)
    add_library(${name} SHARED ${A_SOURCES})
  else()
    add_library(${name} STATIC ${A_SOURCES})
  endif()
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
  target_compile_options(${name} PRIVATE ${VELTRANO_WARNINGS})
  target_link_libraries(${name} PUBLIC ${A_DEPS})
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
endfunction()

# veltrano_paths(<target> [INTERFACE] <NAME> <path> [<NAME> <path> ...])
# Files and folders a target's code names at build time (a program a test
# starts, a data file). Each NAME is a macro for a constant text; the paths
# themselves are compiled in one generated file of the target. Written on the
# compile lines instead, the clone's absolute folders would keep the compiler
# cache from serving any other clone. Each macro names its text by its
# own symbol (one declaration per name: a block-scope declaration names the
# entity of the enclosing namespace), whatever namespace it is used in.
function(veltrano_paths target)
  set(args ${ARGN})
  set(scope PRIVATE)
  list(GET args 0 first)
  if(first STREQUAL "INTERFACE")
    set(scope INTERFACE)
    list(REMOVE_AT args 0)
  endif()
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_paths)
  set(header "#pragma once\n")
  set(source "")
  while(args)
    list(POP_FRONT args name path)
    set(symbol veltrano_path_${target}_${name})
    # A raw literal: quotes and backslashes in a folder's name, also in what
    # a generator expression gives at generation, are taken as they are.
    if(path MATCHES "\\)veltrano_path\"")
      message(FATAL_ERROR "veltrano_paths: ${name} cannot be written as a C++ text: ${path}")
    endif()
    string(APPEND header "#define ${name} ([]() -> const char* { extern const char ${symbol}[] __asm__(\"${symbol}\"); return ${symbol}; }())\n")
    string(APPEND source "extern const char ${symbol}[] = R\"veltrano_path(${path})veltrano_path\";\n")
  endwhile()
  file(GENERATE OUTPUT ${dir}/Paths.h CONTENT "${header}")
  file(GENERATE OUTPUT ${dir}/Paths.cpp CONTENT "${source}")
  target_sources(${target} ${scope} ${dir}/Paths.cpp)
  target_compile_options(${target} ${scope} "SHELL:-include ${dir}/Paths.h")
endfunction()

# veltrano_folder_sources(<var> <folder>...)
# The .cpp and .h files of the named subfolders: a library made of family
# folders names them, so tests/, screens/ and registration/ stay out of it
# without a filter, and a folder is in one library only.
function(veltrano_folder_sources var)
  set(globs)
  foreach(folder ${ARGN})
    list(APPEND globs ${folder}/*.cpp ${folder}/*.h)
  endforeach()
  file(GLOB found CONFIGURE_DEPENDS ${globs})
  set(${var} ${found} PARENT_SCOPE)
endfunction()

# One precompiled header for every test program: GoogleTest and QtTest cost
# more to read than most test files themselves. Only what most test files
# use: the whole of Qt Widgets and Qt SQL made a header so large that
# loading it cost more than it saved (measured per file). It
# is built with the test programs' flags and what every test program links
# (testkit's), so the macros Qt's headers look at are the same, and it is
# put first on their compile lines: GCC uses a precompiled header only when
# no header came before it, and the path macros' header (veltrano_paths)
# is forced in too. Only system headers go in, so another clone's compiler
# cache serves it.
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/veltrano_test_pch.cpp CONTENT "")
add_library(veltrano_test_pch STATIC ${PROJECT_BINARY_DIR}/veltrano_test_pch.cpp)
set_target_properties(veltrano_test_pch PROPERTIES AUTOMOC OFF)
target_compile_options(veltrano_test_pch PRIVATE ${VELTRANO_WARNINGS} ${VELTRANO_TEST_OPTIMISATION})
target_link_libraries(veltrano_test_pch PRIVATE Qt6::Widgets Qt6::Sql Qt6::Test GTest::gtest GTest::gmock)
target_precompile_headers(veltrano_test_pch PRIVATE <gtest/gtest.h> <QTest> <QApplication> <QWidget> <QSqlDatabase>
                          <QSqlQuery> <QString> <QStringList> <memory> <vector> <string> <functional>)
set(VELTRANO_TEST_PCH ${PROJECT_BINARY_DIR}/CMakeFiles/veltrano_test_pch.dir/cmake_pch.hxx)

# veltrano_tests(<name> SOURCES ... [DEPS ...] [LABELS ...])
# One test executable per library (<name>_tests, linked to the library <name>
# when there is one); each test case becomes a CTest test so ctest can run
# them in parallel. Label "postgres" marks tests that need the test server.
function(veltrano_tests lib)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;LABELS" ${ARGN})
  set(exe ${lib}_tests)
  add_executable(${exe} ${A_SOURCES})
  # The shared precompiled header first; -Winvalid-pch says when it is not used.
  target_compile_options(${exe} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:SHELL:-include ${VELTRANO_TEST_PCH}>"
                         -Winvalid-pch ${VELTRANO_WARNINGS} ${VELTRANO_TEST_OPTIMISATION})
  add_dependencies(${exe} veltrano_test_pch)
  if(TARGET ${lib})
    target_link_libraries(${exe} PRIVATE ${lib})
  endif()
  target_link_libraries(${exe} PRIVATE testkit ${A_DEPS})
  set(props ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  if(A_LABELS)
    list(APPEND props LABELS "${A_LABELS}")
  endif()
  gtest_discover_tests(${exe} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 30
                       PROPERTIES ${props})
endfunction()

# veltrano_bench(<name> SOURCES ... DEPS ...)
# A benchmark program; its main is bench_main's (bench/common/BenchMain.h).
function(veltrano_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT benchmark_FOUND)
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  target_compile_options(${name} PRIVATE ${VELTRANO_WARNINGS})
  target_link_libraries(${name} PRIVATE ${A_DEPS} bench_main benchmark::benchmark)
endfunction()

# veltrano_screens(<library> [DEPS ...])
# The screenshot program of a window library: <library>/screens/*.cpp built
# into <library>_screens, linked to the library and the screenshot kit's
# pictures and checks. scripts/screenshots <library> runs it under Xvfb.
function(veltrano_screens lib)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/screens/*.cpp)
  add_executable(${lib}_screens ${sources})
  target_compile_options(${lib}_screens PRIVATE ${VELTRANO_WARNINGS})
  target_link_libraries(${lib}_screens PRIVATE ${lib} testkit_screens ${A_DEPS})
endfunction()

# veltrano_registration(<library> SOURCES ... [DEPS ...])
# Sources that register a provider of <library> at static initialisation (a
# service default, a hook a lower layer asks). They are compiled once and put
# as object files on the link line of every program that links <library>, so
# the registration cannot be dropped by the linker as an unreferenced member.
# They build on <library>, whose headers they include.
function(veltrano_registration lib)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  set(obj ${lib}_registration)
  add_library(${obj} OBJECT ${A_SOURCES})
  target_compile_options(${obj} PRIVATE ${VELTRANO_WARNINGS})
  target_link_libraries(${obj} PRIVATE ${lib} ${A_DEPS})
  set_target_properties(${obj} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  # Not into the object library itself, which builds on <library>.
  target_link_libraries(${lib} INTERFACE $<$<NOT:$<STREQUAL:$<TARGET_PROPERTY:NAME>,${obj}>>:$<TARGET_OBJECTS:${obj}>>)
endfunction()

# veltrano_help_pages(<program>)
# Writes the program's help pages from its table data/help/<program>.json
# (cmake/HelpPages.cmake) into the folder "help" beside its executable, where
# the help commands look for them; a changed table writes them again.
function(veltrano_help_pages program)
  set(table ${PROJECT_SOURCE_DIR}/data/help/${program}.json)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${program}_help.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${table} -DOUTPUT=$<TARGET_FILE_DIR:${program}>/help
            -P ${PROJECT_SOURCE_DIR}/cmake/HelpPages.cmake
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${table} ${PROJECT_SOURCE_DIR}/cmake/HelpPages.cmake
    COMMENT "Help pages of ${program}")
  add_custom_target(${program}_help ALL DEPENDS ${stamp})
  add_dependencies(${program} ${program}_help)
endfunction()
