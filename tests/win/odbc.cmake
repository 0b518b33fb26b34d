# The database probes with the real ODBC adapter under Wine, against the TDS
# test server. The server is a Linux program, so it is built with the host's
# compiler beside this cross build.
include(ExternalProject)
ExternalProject_Add(host_tdsserver
  SOURCE_DIR ${CMAKE_SOURCE_DIR}/tests/tdsserver
  BINARY_DIR ${CMAKE_BINARY_DIR}/host-tdsserver
  CMAKE_ARGS -DTDSSERVER_TESTS=OFF -DCMAKE_BUILD_TYPE=Release
  BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target tdsserver
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON)

file(GLOB ODBC_PROBES_FAKES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/native/fakes/*.cpp)
add_executable(odbc_probes ${CMAKE_SOURCE_DIR}/tests/win/odbc_probes.cpp ${ODBC_PROBES_FAKES})
target_include_directories(odbc_probes PRIVATE ${CMAKE_SOURCE_DIR}/tests/native)
target_link_libraries(odbc_probes PRIVATE velkor_win32 GTest::gtest_main)
target_link_options(odbc_probes PRIVATE ${WIN_STATIC})
add_dependencies(odbc_probes host_tdsserver)

# 127.0.0.100 serves; nothing listens on 127.0.0.101.
add_test(NAME win.odbc_probes
         COMMAND ${CMAKE_SOURCE_DIR}/tests/win/odbc-run.sh
                 ${CMAKE_BINARY_DIR}/host-tdsserver/tdsserver 127.0.0.100 127.0.0.101
                 $<TARGET_FILE:odbc_probes>)
set_tests_properties(win.odbc_probes PROPERTIES ENVIRONMENT "${ENV_WINE_TEMPLATE}" TIMEOUT 600)
