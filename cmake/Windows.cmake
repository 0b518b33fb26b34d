# Windows tree (MinGW-w64): Sihirbaz.exe and the Windows test programs, which
# CTest runs through Wine, each in a throwaway prefix of its own.
set(WIN_DEFS UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0501)
set(WIN_STATIC -static -static-libgcc -static-libstdc++)
# The common controls and dialogs are loaded when the window first needs them
# (ui/win32/LateLibraries.cpp), never at start-up.
set(WIN_LIBS odbc32 gdi32 user32 advapi32 shell32 ole32 ws2_32)

# The same sources give the same bytes, wherever they are built and whenever:
# the build folders are mapped out of every path the compiler records, and
# the linker leaves the PE header's time stamp at zero. A deployer can so
# check the program they ship against a build of its commit.
add_compile_options(-ffile-prefix-map=${CMAKE_SOURCE_DIR}/=
                    -ffile-prefix-map=${CMAKE_BINARY_DIR}/=)
add_link_options(-Wl,--no-insert-timestamp)
# The shipped tree is built with warnings as errors (scripts/build win32).
option(WARNINGS_AS_ERRORS "Fail the build on a compiler warning" OFF)
set(WIN_WARNINGS -Wall -Wextra)
if(WARNINGS_AS_ERRORS)
  list(APPEND WIN_WARNINGS -Werror)
endif()

add_library(velkor_core STATIC ${CORE_SOURCES})
target_include_directories(velkor_core PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_compile_definitions(velkor_core PUBLIC ${WIN_DEFS})
target_compile_options(velkor_core PRIVATE ${WIN_WARNINGS})

file(GLOB WIN32_SOURCES CONFIGURE_DEPENDS
     ${CMAKE_SOURCE_DIR}/src/platform/win32/*.cpp ${CMAKE_SOURCE_DIR}/src/platform/odbc/*.cpp
     ${CMAKE_SOURCE_DIR}/src/ui/win32/*.cpp)
list(FILTER WIN32_SOURCES EXCLUDE REGEX ".*/(WinMain|ConsoleMain)\\.cpp$")
add_library(velkor_win32 STATIC ${WIN32_SOURCES})
target_link_libraries(velkor_win32 PUBLIC velkor_core ${WIN_LIBS})
target_compile_options(velkor_win32 PRIVATE ${WIN_WARNINGS})

add_executable(Sihirbaz WIN32 ${CMAKE_SOURCE_DIR}/src/ui/win32/WinMain.cpp
               ${CMAKE_SOURCE_DIR}/res/Sihirbaz.rc)
target_link_libraries(Sihirbaz PRIVATE velkor_win32)
target_link_options(Sihirbaz PRIVATE ${WIN_STATIC} -municode)
target_include_directories(Sihirbaz PRIVATE ${CMAKE_SOURCE_DIR}/res)
target_compile_options(Sihirbaz PRIVATE ${WIN_WARNINGS})

# Sihirbaz.com: the console twin, from the same sources but its entry point.
# It links the same libraries, yet imports only what its code calls: no
# window system (scripts/check-shipped holds it to that).
add_executable(SihirbazConsole ${CMAKE_SOURCE_DIR}/src/ui/win32/ConsoleMain.cpp
               ${CMAKE_SOURCE_DIR}/res/SihirbazConsole.rc)
set_target_properties(SihirbazConsole PROPERTIES OUTPUT_NAME Sihirbaz SUFFIX .com)
target_link_libraries(SihirbazConsole PRIVATE velkor_win32)
target_link_options(SihirbazConsole PRIVATE ${WIN_STATIC} -municode -mconsole)
target_include_directories(SihirbazConsole PRIVATE ${CMAKE_SOURCE_DIR}/res)
target_compile_options(SihirbazConsole PRIVATE ${WIN_WARNINGS})

option(BUILD_WINDOWS_TESTS "Build the Windows test programs" ON)
if(BUILD_WINDOWS_TESTS)
  add_subdirectory(${GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

  add_library(velkor_fakes STATIC ${FAKES_SOURCES})
  target_include_directories(velkor_fakes PUBLIC ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(velkor_fakes PUBLIC velkor_core)

  # Every Windows test program runs through this wrapper: a fresh Wine prefix per run.
  set(WINE_RUN ${CMAKE_SOURCE_DIR}/tests/win/wine-run.sh)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${WINE_RUN})
  set(ENV_WINE_TEMPLATE WINE_TEMPLATE=${CMAKE_BINARY_DIR}/wine-template)
  # Brings each prefix's desktop up before the programs under test start
  # (tests/win/wine-env.sh, wine_desktop_up).
  add_executable(desktop_holder ${CMAKE_SOURCE_DIR}/tests/win/desktop_holder.cpp)
  target_compile_definitions(desktop_holder PRIVATE ${WIN_DEFS})
  target_compile_options(desktop_holder PRIVATE -Wall -Wextra)
  target_link_options(desktop_holder PRIVATE ${WIN_STATIC} -municode)
  target_link_libraries(desktop_holder PRIVATE user32)
  list(APPEND ENV_WINE_TEMPLATE WINE_DESKTOP_HOLDER=$<TARGET_FILE:desktop_holder>)

  # velkor_windows_test(NAME test COMMAND program-or-tool args...
  #                     NEEDS targets... [ENVIRONMENT VAR=value...] [TIMEOUT seconds])
  # Registers one Windows or end-to-end test; a COMMAND that starts with a
  # program target of this tree runs under Wine. A target named in NEEDS that
  # this tree does not build stops the configure, so that no test is ever
  # dropped without a word.
  function(velkor_windows_test)
    cmake_parse_arguments(T "" "NAME;TIMEOUT" "COMMAND;NEEDS;ENVIRONMENT" ${ARGN})
    if(NOT T_NAME OR NOT T_COMMAND OR NOT T_NEEDS)
      message(FATAL_ERROR "velkor_windows_test needs NAME, COMMAND and NEEDS")
    endif()
    foreach(target ${T_NEEDS})
      if(NOT TARGET ${target})
        message(FATAL_ERROR "test ${T_NAME} needs ${target}, which this tree does not build")
      endif()
    endforeach()
    if(NOT T_TIMEOUT)
      set(T_TIMEOUT 600)
    endif()
    add_test(NAME ${T_NAME} COMMAND ${T_COMMAND})
    set_tests_properties(${T_NAME} PROPERTIES
                         ENVIRONMENT "${ENV_WINE_TEMPLATE};${T_ENVIRONMENT}" TIMEOUT ${T_TIMEOUT})
  endfunction()

  # velkor_windows_program(name sources...): a Windows test program with
  # GoogleTest, the fakes and the helpers of tests/win/support.
  file(GLOB WIN_SUPPORT CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/win/support/*.cpp)
  function(velkor_windows_program name)
    add_executable(${name} ${ARGN} ${WIN_SUPPORT})
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/win)
    target_link_libraries(${name} PRIVATE velkor_win32 velkor_fakes GTest::gtest_main)
    target_link_options(${name} PRIVATE ${WIN_STATIC})
  endfunction()

  add_subdirectory(${CMAKE_SOURCE_DIR}/tests/win ${CMAKE_BINARY_DIR}/win)
  add_subdirectory(${CMAKE_SOURCE_DIR}/tests/e2e ${CMAKE_BINARY_DIR}/e2e)
else()
  # The shipped (32-bit) tree builds no tests, but the ring that runs the
  # shipped program (tests/ring32) drives it with a driver of its own bitness
  # and gives its installer button a stub setup program of the same bitness.
  include(${CMAKE_SOURCE_DIR}/tests/e2e/driver.cmake)
  include(${CMAKE_SOURCE_DIR}/tests/win/stub/stub.cmake)
  # Holds the desktop of the ring's Wine prefix for the ring's whole life
  # (desktop_holder.cpp says why), as the 64-bit tree's holds each test's.
  add_executable(desktop_holder ${CMAKE_SOURCE_DIR}/tests/win/desktop_holder.cpp)
  target_compile_definitions(desktop_holder PRIVATE ${WIN_DEFS})
  target_link_options(desktop_holder PRIVATE ${WIN_STATIC} -municode)
  target_compile_options(desktop_holder PRIVATE -Wall -Wextra)
  target_link_libraries(desktop_holder PRIVATE user32)
endif()

add_subdirectory(${CMAKE_SOURCE_DIR}/bench ${CMAKE_BINARY_DIR}/bench)
