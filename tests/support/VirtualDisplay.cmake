# Window tests need an X server: CTest runs the given gtest filter once more under
# a virtual one (in the plain run those tests skip without DISPLAY).
find_program(XVFB_RUN xvfb-run)

function(vostel_window_test name target filter)
  if(XVFB_RUN AND TARGET ${target})
    add_test(NAME ${name}
      COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x1024x24" $<TARGET_FILE:${target}> --gtest_filter=${filter})
    set_tests_properties(${name} PROPERTIES LABELS window TIMEOUT 300)
  endif()
endfunction()
