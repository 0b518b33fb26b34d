# A stub standing in for the SQL Server Express setup program, for the tests of
# the installer button: the 64-bit tree's serves the Windows and end-to-end
# tests, the 32-bit tree's the shipped program in tests/ring32 (a 32-bit
# prefix runs no 64-bit program). SQLEXPR.cpp says what it records.
add_executable(sqlexpr_stub ${CMAKE_CURRENT_LIST_DIR}/SQLEXPR.cpp)
target_compile_definitions(sqlexpr_stub PRIVATE ${WIN_DEFS})
target_link_options(sqlexpr_stub PRIVATE ${WIN_STATIC} -municode)
target_link_libraries(sqlexpr_stub PRIVATE advapi32)

# A stub service for the look at the server and the start repair
# (service_stub.cpp): runs until stopped, or with "fail" refuses to start.
add_executable(service_stub ${CMAKE_CURRENT_LIST_DIR}/service_stub.cpp)
target_compile_definitions(service_stub PRIVATE ${WIN_DEFS})
target_link_options(service_stub PRIVATE ${WIN_STATIC} -municode)
target_link_libraries(service_stub PRIVATE advapi32)
