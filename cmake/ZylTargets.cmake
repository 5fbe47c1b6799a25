# Helpers that give every library, test and benchmark of the system the same shape.

# What the main job runs (scripts/run.sh): the runner and every program and module library it starts or loads.
# Each folder adds its own with add_dependencies(session ...), so the main job builds no test or benchmark.
add_custom_target(session)

# The CTest label of tests added in the current folder: its deliverable (messaging, relay, serverkernel, ...)
# or, under platform/, "platform/" and the library's folder (platform/win, platform/zylfc, ...); scripts/test.sh
# matches either part.
function(zyl_folder_label out)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(REGEX MATCH "^platform/[^/]+|^[^/]+" label "${folder}")
  set(${out} ${label} PARENT_SCOPE)
endfunction()

# What every CTest test of the system runs with: its label, a time limit, the leak checker's suppressions (font
# caches it takes for leaks) however the test is started.
function(zyl_test_properties test label)
  set_tests_properties(${test} PROPERTIES TIMEOUT 600 LABELS ${label}
                       ENVIRONMENT "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/scripts/lsan.supp")
endfunction()

# zyl_add_test(<name> SOURCES <files...> LIBRARIES <targets...> [LABEL <label>] [SHARDS <n>])
# A GoogleTest executable, run by CTest as one process for all its cases: starting an instrumented program
# costs more than most cases, and a case must not depend on running alone (what it changes of the process, it
# puts back).  SHARDS splits a long program into n CTest tests that each run every n-th case (GoogleTest's
# sharding), so ctest -j spreads it over the cores.  The tests are labelled LABEL or else by their folder
# (zyl_folder_label), so that `scripts/test.sh <label>` runs one subsystem's tests; a failing case is named in
# the output.  With ZYL_TESTS off (the release kind) the program is not built by default.
function(zyl_add_test name)
  cmake_parse_arguments(ARG "" "LABEL;SHARDS" "SOURCES;LIBRARIES" ${ARGN})
  if(NOT ARG_LABEL)
    zyl_folder_label(ARG_LABEL)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} GTest::gtest GTest::gmock GTest::gtest_main)
  # A test's own sources are checked for memory errors only: the undefined-behaviour checks and the fuzz
  # coverage hooks are there for the code under test, whose libraries keep both.  On test sources, whose
  # tables and expectation macros make long functions, they cost some two fifths of the compile.  Their memory
  # accesses are checked by a call into the sanitizer's runtime instead of inline code: the same check, for a
  # tenth less of their compile; the code under test keeps the inline checks, which run faster.  Nor are their
  # variables poisoned when their block ends (use-after-scope): every expectation macro declares an addressable
  # result in a block of its own, and poisoning it on each exit of the block, exceptional ones included, was a
  # fifth of their compile.  The code under test keeps that check for its own variables.
  if(ZYL_SANITIZE)
    target_compile_options(${name} PRIVATE -fno-sanitize=undefined -fno-sanitize-address-use-after-scope
                           --param=asan-instrumentation-with-call-threshold=0)
  endif()
  if(ZYL_FUZZ)
    target_compile_options(${name} PRIVATE -fno-sanitize-coverage=trace-pc,trace-cmp)
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  if(NOT ZYL_TESTS)
    # Still a target, for what its folder sets on it, but built only when asked for and never registered.
    set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
    return()
  endif()
  if(NOT ARG_SHARDS OR ARG_SHARDS LESS 2)
    add_test(NAME ${name} COMMAND ${name})
    zyl_test_properties(${name} ${ARG_LABEL})
    return()
  endif()
  math(EXPR last_shard "${ARG_SHARDS} - 1")
  foreach(shard RANGE ${last_shard})
    add_test(NAME ${name}/${shard} COMMAND ${name})
    zyl_test_properties(${name}/${shard} ${ARG_LABEL})
    set_property(TEST ${name}/${shard} APPEND PROPERTY ENVIRONMENT
                 GTEST_TOTAL_SHARDS=${ARG_SHARDS} GTEST_SHARD_INDEX=${shard})
  endforeach()
endfunction()

# zyl_test_helper(<target>...): programs and libraries that only the tests and fuzz targets start, load or link.
# With ZYL_TESTS off (the release kind) they are built only when asked for, as the test programs are.
function(zyl_test_helper)
  if(NOT ZYL_TESTS)
    set_target_properties(${ARGN} PROPERTIES EXCLUDE_FROM_ALL ON)
  endif()
endfunction()

# zyl_build_folder_paths(<target> <NAME=path>...)
# Where a target's code finds a program, a module library or a file of the checkout (fixtures, SQL, a script):
# each NAME is defined on the target as a string literal, the path relative to the build folder (a generator
# expression such as $<TARGET_FILE:...> will do), which the code resolves against the build folder of the running
# program, the parent of the program's own folder (zyltest::InBuildFolder).  No definition holds a path of this
# checkout, so the compiler cache serves the target's objects to a clone in another folder.
function(zyl_build_folder_paths target)
  foreach(definition ${ARGN})
    if(NOT definition MATCHES "^([A-Za-z_][A-Za-z0-9_]*)=(.+)$")
      message(FATAL_ERROR "zyl_build_folder_paths(${target}): not NAME=path: ${definition}")
    endif()
    target_compile_definitions(${target} PRIVATE
                               ${CMAKE_MATCH_1}="$<PATH:RELATIVE_PATH,${CMAKE_MATCH_2},${CMAKE_BINARY_DIR}>")
  endforeach()
endfunction()

# zyl_add_benchmark(<name> SOURCES <files...> LIBRARIES <targets...>)
function(zyl_add_benchmark name)
  if(NOT ZYL_BENCHMARKS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} benchmark::benchmark)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()

# ---- Fuzz targets (the sanitize build kind, ZYL_FUZZ) ---------------------------------------------------
#
# The sanitize kind builds the fuzz targets beside the tests, from the same objects: every function of the
# kind is instrumented, and what is not a fuzz target links zylfuzz_hooks, whose do-nothing hooks are weak
# (a fuzz target's engine takes their place) and exported from every program (a module it loads calls them).
# The targets are built with g++, since clang cannot compile our sources (their narrow literals are GB18030),
# and driven by libFuzzer's engine from Debian's libFuzzer.a.  g++ instruments every function of the system
# with -fsanitize-coverage=trace-pc (a call per basic block) and trace-cmp (comparison operands, which
# libFuzzer uses to guess the values the code compares against).  libFuzzer no longer reads trace-pc itself,
# so a copy of its library with that hook made weak is linked, and the hook of platform/testsupport/fuzz
# turns the blocks into edge counters in the section libFuzzer reads as extra coverage.
if(ZYL_FUZZ)
  add_compile_options(-fsanitize-coverage=trace-pc,trace-cmp)

  add_library(zylfuzz_hooks STATIC ${PROJECT_SOURCE_DIR}/platform/testsupport/fuzz/CoverageHooks.cpp)
  target_link_options(zylfuzz_hooks INTERFACE "LINKER:--export-dynamic-symbol=__sanitizer_cov_*")
  link_libraries(zylfuzz_hooks)

  file(GLOB ZYL_LIBFUZZER_CANDIDATES /usr/lib/llvm-*/lib/libFuzzer.a)
  find_file(ZYL_LIBFUZZER libFuzzer.a PATHS /usr/lib/llvm-14/lib ${ZYL_LIBFUZZER_CANDIDATES} NO_DEFAULT_PATH
            DOC "libFuzzer's engine library")
  if(NOT ZYL_LIBFUZZER)
    message(FATAL_ERROR "libFuzzer.a not found: run scripts/setup.sh fuzz")
  endif()
  set(ZYL_LIBFUZZER_GCC ${CMAKE_BINARY_DIR}/fuzz-engine/libFuzzerForGcc.a)
  add_custom_command(OUTPUT ${ZYL_LIBFUZZER_GCC}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/fuzz-engine
    COMMAND ${CMAKE_OBJCOPY} --weaken-symbol=__sanitizer_cov_trace_pc ${ZYL_LIBFUZZER} ${ZYL_LIBFUZZER_GCC}
    DEPENDS ${ZYL_LIBFUZZER}
    COMMENT "libFuzzer with a weak trace-pc hook")
  add_custom_target(zylfuzz_libfuzzer DEPENDS ${ZYL_LIBFUZZER_GCC})

  # The hooks run in every basic block of the instrumented code, so they are optimised: unoptimised, the edge
  # counter took over half of a slow fuzz input's time, and the do-nothing hooks some twentieth of the tests'.
  set_source_files_properties(${PROJECT_SOURCE_DIR}/platform/testsupport/fuzz/CoverageHooks.cpp
                              ${PROJECT_SOURCE_DIR}/platform/testsupport/fuzz/EdgeCoverage.cpp
                              PROPERTIES COMPILE_OPTIONS -O2)

  add_library(zylfuzz_engine OBJECT ${PROJECT_SOURCE_DIR}/platform/testsupport/fuzz/EdgeCoverage.cpp
                                    ${PROJECT_SOURCE_DIR}/platform/testsupport/fuzz/FuzzTargets.cpp)
  target_include_directories(zylfuzz_engine PRIVATE ${PROJECT_SOURCE_DIR}/platform/testsupport/include)
  add_dependencies(zylfuzz_engine zylfuzz_libfuzzer)
  target_link_libraries(zylfuzz_engine INTERFACE ${ZYL_LIBFUZZER_GCC})

  # Builds every fuzz target; fuzz.sh finds them and their corpora through targets.txt.
  add_custom_target(fuzz)
  set(ZYL_FUZZ_TARGET_LIST ${CMAKE_BINARY_DIR}/fuzz/targets.txt)
  file(WRITE ${ZYL_FUZZ_TARGET_LIST} "")
endif()

# zyl_add_fuzz_target(<name> SOURCES <files...> LIBRARIES <targets...>)
# A target of libFuzzer's engine, run by scripts/fuzz.sh over its seed corpus, the folder corpus/<name> beside the
# CMakeLists.txt that adds it.  The targets of a folder are one program, fuzz/<program> (zyl_fuzz_program): its
# sources are one unity group, so the headers they share are compiled once a folder instead of once a target.
# Each target is the link fuzz/<name> to the program, which runs the target it is started as: the source
# defines its entry with ZYL_FUZZ_TARGET(<name>) (zyltest/FuzzTarget.h, with zyltest/FuzzSupport.h).  What a
# folder sets on its targets (include folders, definitions) it sets on the program.
function(zyl_add_fuzz_target name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES" ${ARGN})
  set(corpus ${CMAKE_CURRENT_SOURCE_DIR}/corpus/${name})
  if(NOT IS_DIRECTORY ${corpus})
    message(FATAL_ERROR "fuzz target ${name} has no seed corpus: ${corpus}")
  endif()
  zyl_fuzz_program(program)
  if(NOT TARGET ${program})
    add_executable(${program})
    target_link_libraries(${program} PRIVATE zyltest zylfuzz_engine)
    set_target_properties(${program} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
    add_dependencies(fuzz ${program})
  endif()
  target_sources(${program} PRIVATE ${ARG_SOURCES})
  target_link_libraries(${program} PRIVATE ${ARG_LIBRARIES})
  add_custom_command(TARGET ${program} POST_BUILD
                     COMMAND ${CMAKE_COMMAND} -E create_symlink ${program} ${CMAKE_BINARY_DIR}/fuzz/${name}
                     VERBATIM)
  file(APPEND ${ZYL_FUZZ_TARGET_LIST} "${name} ${corpus}\n")
endfunction()

# The name of the current folder's fuzz program: fuzz_ and the folder's label (fuzz_messaging, fuzz_platform_net).
function(zyl_fuzz_program out)
  zyl_folder_label(label)
  string(REPLACE "/" "_" program fuzz_${label})
  set(${out} ${program} PARENT_SCOPE)
endfunction()

# ---- Unity builds (ZYL_UNITY_BUILD) ---------------------------------------------------------------------
#
# zyl_group_sources(): called once every target exists.  Each target's C++ sources are compiled as one generated
# source that includes them (or groups of ZYL_UNITY_BATCH_SIZE, when it is not 0), so the headers they share are
# parsed and their inline and template code made once a group.  File-local names (anonymous namespaces, statics, aliases,
# macros) must then be unique within a target.  CMake's own unity builds include the sources by absolute path,
# which puts the checkout's path into every generated source, so the compiler cache could not serve a clone in
# another folder; these include them by their path relative to the generated source, the same in every checkout
# whose build folder is inside it.  A source with compile options, definitions or include folders of its own
# is compiled alone.
function(zyl_group_sources)
  if(NOT ZYL_UNITY_BUILD)
    return()
  endif()
  zyl_folders_below(${PROJECT_SOURCE_DIR} folders)
  foreach(folder ${folders})
    get_directory_property(targets DIRECTORY ${folder} BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
      get_target_property(type ${target} TYPE)
      if(type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
        zyl_group_target_sources(${target})
      endif()
    endforeach()
  endforeach()
endfunction()

function(zyl_folders_below folder out)
  set(found ${folder})
  get_directory_property(children DIRECTORY ${folder} SUBDIRECTORIES)
  foreach(child ${children})
    zyl_folders_below(${child} below)
    list(APPEND found ${below})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

function(zyl_group_target_sources target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_folder ${target} SOURCE_DIR)
  get_target_property(binary_folder ${target} BINARY_DIR)
  set(grouped "")
  set(alone "")
  foreach(source ${sources})
    if(source MATCHES "\\$<" OR NOT source MATCHES "\\.cpp$")
      list(APPEND alone ${source})
      continue()
    endif()
    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${source_folder})
    set(own_settings "")
    foreach(property COMPILE_OPTIONS COMPILE_DEFINITIONS INCLUDE_DIRECTORIES GENERATED)
      get_source_file_property(value ${path} DIRECTORY ${source_folder} ${property})
      if(value)
        set(own_settings TRUE)
      endif()
    endforeach()
    if(own_settings)
      list(APPEND alone ${source})
    else()
      list(APPEND grouped ${path})
    endif()
  endforeach()
  list(LENGTH grouped count)
  if(count LESS 2)
    return()
  endif()
  set(size ${ZYL_UNITY_BATCH_SIZE})
  if(size LESS_EQUAL 0)
    set(size ${count})
  endif()
  set(group_folder ${binary_folder}/CMakeFiles/${target}.dir/Groups)
  set(group_sources "")
  set(index 0)
  set(in_group 0)
  set(content "")
  foreach(path ${grouped})
    file(RELATIVE_PATH relative ${group_folder} ${path})
    string(APPEND content "#include \"${relative}\"\n")
    math(EXPR in_group "${in_group} + 1")
    if(in_group EQUAL size)
      zyl_write_group(${group_folder}/group_${index}.cpp "${content}")
      list(APPEND group_sources ${group_folder}/group_${index}.cpp)
      math(EXPR index "${index} + 1")
      set(in_group 0)
      set(content "")
    endif()
  endforeach()
  if(in_group GREATER 0)
    zyl_write_group(${group_folder}/group_${index}.cpp "${content}")
    list(APPEND group_sources ${group_folder}/group_${index}.cpp)
  endif()
  set_property(TARGET ${target} PROPERTY SOURCES ${alone} ${group_sources})
endfunction()

# Writes a group's source only when its content changed, so a new configuration compiles nothing again.
function(zyl_write_group file content)
  if(EXISTS ${file})
    file(READ ${file} old)
    if(old STREQUAL content)
      return()
    endif()
  endif()
  file(WRITE ${file} "${content}")
endfunction()
