# The check-mode tests start the built program itself.
if(TARGET check_mode_test AND TARGET Sihirbaz)
  add_dependencies(check_mode_test Sihirbaz)
  set_property(TEST win.check_mode_test APPEND PROPERTY ENVIRONMENT
               "SIHIRBAZ_EXE=Z:$<TARGET_FILE:Sihirbaz>")
endif()
