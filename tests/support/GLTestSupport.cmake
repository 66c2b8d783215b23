# Support for tests that draw: the process's shared headless GL context, golden-image
# compares and the GL call counter. An object library, so that the counter's GL entry
# points become part of each program that links it and stand in front of libGLESv2.
add_library(gl_test_support OBJECT
  ${CMAKE_CURRENT_LIST_DIR}/GLContext.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GoldenImage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GLCallCounter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ViewKitDriver.cpp)
target_include_directories(gl_test_support PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(gl_test_support PUBLIC host GTest::gtest ${CMAKE_DL_LIBS})
target_include_directories(gl_test_support PRIVATE ${VOSTEL_TEST_PATHS_DIR})
# The font tests draw atlas pages and count their uploads.
if(TARGET test_gx_2d)
  target_link_libraries(test_gx_2d PRIVATE gl_test_support)
endif()
