# The window tests need an X server: CTest runs them once more under a virtual
# one (in the plain run they skip without DISPLAY).
find_program(XVFB_RUN xvfb-run)
if(XVFB_RUN AND TARGET test_host)
  add_test(NAME host_window_xvfb
    COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x1024x24" $<TARGET_FILE:test_host> --gtest_filter=GlWindow.*)
  set_tests_properties(host_window_xvfb PROPERTIES LABELS window TIMEOUT 300)
endif()
