# The GL view's window test needs an X server: CTest runs it once more under a virtual
# one (in the plain run it skips without DISPLAY).
find_program(XVFB_RUN xvfb-run)
if(XVFB_RUN AND TARGET test_gx_platform)
  add_test(NAME gx_platform_window_xvfb
    COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x1024x24" $<TARGET_FILE:test_gx_platform> --gtest_filter=GLViewWindow.*)
  set_tests_properties(gx_platform_window_xvfb PROPERTIES LABELS window TIMEOUT 300)
endif()
