# Helpers shared by every area's CMakeLists.txt.
#
# Sources are gathered by glob so that adding a class to an area needs no edit
# of a shared file. Includes are written relative to the repository root
# ("core/db/KOVDatabase.h"), but no target has the repository root as an
# include path: each has an include root of its own under the build tree
# (include/<target>), holding links to exactly its folders at their
# repository-relative paths. A target therefore sees the headers of its own
# folders and of the targets it links, and an include that climbs a layer does
# not compile. scripts/check-include-rules checks the same drawing by reading
# the includes.

# Stages <root>/<dir> for kov_include_root: a link to the source folder, or,
# when an excluded folder lies inside it, a real folder holding links to every
# header and folder that is not excluded.
function(_kov_stage_folder root dir excludes)
    if(dir IN_LIST excludes)
        return()
    endif()
    set(split FALSE)
    foreach(e IN LISTS excludes)
        string(FIND "${e}" "${dir}/" at)
        if(at EQUAL 0)
            set(split TRUE)
        endif()
    endforeach()
    if(NOT split)
        get_filename_component(parent ${root}/${dir} DIRECTORY)
        file(MAKE_DIRECTORY ${parent})
        file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${dir} ${root}/${dir} SYMBOLIC)
        return()
    endif()
    file(MAKE_DIRECTORY ${root}/${dir})
    file(GLOB entries RELATIVE ${PROJECT_SOURCE_DIR}/${dir} ${PROJECT_SOURCE_DIR}/${dir}/*)
    foreach(entry IN LISTS entries)
        if(IS_DIRECTORY ${PROJECT_SOURCE_DIR}/${dir}/${entry} OR entry MATCHES "\\.h$")
            _kov_stage_folder(${root} ${dir}/${entry} "${excludes}")
        endif()
    endforeach()
endfunction()

# kov_include_root(<var> <name> DIRS <dir>... [EXCLUDE <dir>...])
# Makes the include root include/<name> under the build tree afresh (at every
# configure, so a folder that went away leaves no link) and stores its path in
# <var>. The links point into the source tree; removing the root removes only
# the links.
function(kov_include_root var name)
    cmake_parse_arguments(ARG "" "" "DIRS;EXCLUDE" ${ARGN})
    set(root ${PROJECT_BINARY_DIR}/include/${name})
    file(REMOVE_RECURSE ${root})
    file(MAKE_DIRECTORY ${root})
    foreach(dir IN LISTS ARG_DIRS)
        _kov_stage_folder(${root} ${dir} "${ARG_EXCLUDE}")
    endforeach()
    set(${var} ${root} PARENT_SCOPE)
endfunction()

# kov_area_library(<target> DIRS <dir>... [EXCLUDE <dir>...] [TYPE STATIC|SHARED]
#                  [LIBS <lib>...] [PRIVATE_LIBS <lib>...] [PRIVATE_HEADERS])
# LIBS are what the target's headers need (its users get them too); PRIVATE_LIBS
# only its sources. PRIVATE_HEADERS keeps the target's own include root to
# itself (a library whose users see only another target's interface headers).
function(kov_area_library target)
    cmake_parse_arguments(ARG "PRIVATE_HEADERS" "TYPE" "DIRS;EXCLUDE;LIBS;PRIVATE_LIBS" ${ARGN})
    if(NOT ARG_TYPE)
        set(ARG_TYPE STATIC)
    endif()
    set(sources)
    foreach(dir IN LISTS ARG_DIRS)
        file(GLOB_RECURSE found CONFIGURE_DEPENDS
            ${PROJECT_SOURCE_DIR}/${dir}/*.cpp ${PROJECT_SOURCE_DIR}/${dir}/*.c
            ${PROJECT_SOURCE_DIR}/${dir}/*.h ${PROJECT_SOURCE_DIR}/${dir}/*.qrc)
        list(APPEND sources ${found})
    endforeach()
    foreach(dir IN LISTS ARG_EXCLUDE)
        list(FILTER sources EXCLUDE REGEX "^${PROJECT_SOURCE_DIR}/${dir}/")
    endforeach()
    set(has_compiled FALSE)
    foreach(s IN LISTS sources)
        if(s MATCHES "\\.(c|cpp)$")
            set(has_compiled TRUE)
        endif()
    endforeach()
    if(NOT has_compiled)
        # An area that has no code yet: an empty library keeps every link line valid.
        set(stub ${CMAKE_CURRENT_BINARY_DIR}/${target}_empty.cpp)
        if(NOT EXISTS ${stub})
            file(WRITE ${stub} "// No sources in this area yet.\n")
        endif()
        list(APPEND sources ${stub})
    endif()
    add_library(${target} ${ARG_TYPE} ${sources})
    kov_include_root(root ${target} DIRS ${ARG_DIRS} EXCLUDE ${ARG_EXCLUDE})
    if(ARG_PRIVATE_HEADERS)
        target_include_directories(${target} PRIVATE ${root})
    else()
        target_include_directories(${target} PUBLIC ${root})
    endif()
    if(ARG_LIBS)
        target_link_libraries(${target} PUBLIC ${ARG_LIBS})
    endif()
    if(ARG_PRIVATE_LIBS)
        target_link_libraries(${target} PRIVATE ${ARG_PRIVATE_LIBS})
    endif()
endfunction()

# kov_test_suite(<name> DIRS <dir>... LIBS <lib>... [FIXTURES <dir>...] [GL])
# One test program per area; each GoogleTest case becomes a CTest test.
# FIXTURES are folders of other suites whose headers this one includes.
# GL suites run on the X server that `make test` provides (xvfb-run); the
# others use Qt's offscreen platform (see tests/support/TestMain.cpp).
function(kov_test_suite name)
    cmake_parse_arguments(ARG "GL" "" "DIRS;LIBS;FIXTURES" ${ARGN})
    set(sources)
    foreach(dir IN LISTS ARG_DIRS)
        file(GLOB_RECURSE found CONFIGURE_DEPENDS
            ${PROJECT_SOURCE_DIR}/${dir}/*.cpp ${PROJECT_SOURCE_DIR}/${dir}/*.h)
        list(APPEND sources ${found})
    endforeach()
    if(NOT sources)
        return()
    endif()
    set(target kov_tests_${name})
    add_executable(${target} ${sources} ${PROJECT_SOURCE_DIR}/tests/support/TestMain.cpp)
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} kov_test_support GTest::gtest GTest::gmock)
    kov_include_root(root ${target} DIRS ${ARG_DIRS} ${ARG_FIXTURES})
    target_include_directories(${target} PRIVATE ${root})
    # The test main reads these to choose the Qt platform and to find the
    # sanitizer suppressions and the resources; no environment is needed.
    if(ARG_GL)
        set(gl 1)
    else()
        set(gl 0)
    endif()
    target_compile_definitions(${target} PRIVATE
        KOV_TEST_GL=${gl}
        KOV_TEST_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    gtest_discover_tests(${target}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        PROPERTIES TIMEOUT 120)
endfunction()

# kov_bench(<name> SOURCES <file>... LIBS <lib>...)
# A benchmark program printing its figures as "name: value" lines.
function(kov_bench name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(bench_${name} ${ARG_SOURCES})
    target_link_libraries(bench_${name} PRIVATE ${ARG_LIBS})
    # The benchmark's own folder (bench/<area>) and the helpers all benchmarks share (bench/support).
    file(RELATIVE_PATH area ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    kov_include_root(root bench_${name} DIRS ${area} bench/support)
    target_include_directories(bench_${name} PRIVATE ${root})
    set_target_properties(bench_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()
