# The installer tests start a stub setup program of our own, built beside the
# test program, which copies it to <wizard folder>\SQLServer\SQLEXPR.EXE.
if(TARGET setup_test)
  add_executable(sqlexpr_stub ${CMAKE_SOURCE_DIR}/tests/win/stub/SQLEXPR.cpp)
  target_compile_definitions(sqlexpr_stub PRIVATE ${WIN_DEFS})
  target_link_options(sqlexpr_stub PRIVATE ${WIN_STATIC} -municode)
  add_dependencies(setup_test sqlexpr_stub)
endif()
