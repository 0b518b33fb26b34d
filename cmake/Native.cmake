# Native Linux tree: the portable core and its unit tests, with sanitizers.
set(SANITIZE_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)

add_library(velkor_core STATIC ${CORE_SOURCES})
target_include_directories(velkor_core PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_compile_options(velkor_core PRIVATE -Wall -Wextra ${SANITIZE_FLAGS})
target_link_options(velkor_core PUBLIC ${SANITIZE_FLAGS})

# The ODBC adapter against unixODBC, for the integration tests with the TDS
# test server only: the unit tests stay on the fakes.
file(GLOB ODBC_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/odbc/*.cpp)
find_library(UNIXODBC_LIBRARY odbc REQUIRED)
add_library(velkor_odbc STATIC ${ODBC_SOURCES})
target_compile_options(velkor_odbc PRIVATE -Wall -Wextra ${SANITIZE_FLAGS})
target_link_libraries(velkor_odbc PUBLIC velkor_core ${UNIXODBC_LIBRARY})

add_subdirectory(${GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
include(GoogleTest)

add_library(velkor_fakes STATIC ${FAKES_SOURCES})
target_include_directories(velkor_fakes PUBLIC ${CMAKE_SOURCE_DIR}/tests)
target_compile_options(velkor_fakes PRIVATE -Wall -Wextra ${SANITIZE_FLAGS})
target_link_libraries(velkor_fakes PUBLIC velkor_core)

file(GLOB NATIVE_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/native/*.cpp)
add_executable(native_tests ${NATIVE_TEST_SOURCES})
target_compile_options(native_tests PRIVATE -Wall -Wextra ${SANITIZE_FLAGS})
target_link_libraries(native_tests PRIVATE velkor_fakes GTest::gtest_main)
# Where the tests find the reviewed samples (tests/golden) and the README.
target_compile_definitions(native_tests PRIVATE VELKOR_SOURCE_ROOT="${CMAKE_SOURCE_DIR}")
gtest_discover_tests(native_tests DISCOVERY_TIMEOUT 60)

# Native test programs that need their own build (test servers and the like).
file(GLOB NATIVE_SUBPROJECTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/*/CMakeLists.txt)
foreach(sub ${NATIVE_SUBPROJECTS})
  get_filename_component(subdir ${sub} DIRECTORY)
  get_filename_component(subname ${subdir} NAME)
  if(NOT subname MATCHES "^(native|win|e2e)$")
    add_subdirectory(${subdir} ${CMAKE_BINARY_DIR}/${subname})
  endif()
endforeach()
