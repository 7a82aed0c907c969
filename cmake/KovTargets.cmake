# Helpers shared by every area's CMakeLists.txt.
#
# Sources are gathered by glob so that adding a class to an area needs no edit
# of a shared file. Includes are written relative to the repository root
# ("core/db/KOVDatabase.h").

# kov_area_library(<target> DIRS <dir>... [EXCLUDE <dir>...] [TYPE STATIC|SHARED] [LIBS <lib>...])
function(kov_area_library target)
    cmake_parse_arguments(ARG "" "TYPE" "DIRS;EXCLUDE;LIBS" ${ARGN})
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
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    if(ARG_LIBS)
        target_link_libraries(${target} PUBLIC ${ARG_LIBS})
    endif()
endfunction()

# kov_test_suite(<name> DIRS <dir>... LIBS <lib>... [GL])
# One test program per area; each GoogleTest case becomes a CTest test.
# GL suites run on the X server that `make test` provides (xvfb-run); the
# others use Qt's offscreen platform (see tests/support/TestMain.cpp).
function(kov_test_suite name)
    cmake_parse_arguments(ARG "GL" "" "DIRS;LIBS" ${ARGN})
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
    set_target_properties(bench_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()
