# Fuzz targets for every parser of outside bytes. A target is one source that defines
# LLVMFuzzerTestOneInput; its corpus lives in tests/fuzz/<name>/ (seeds/ and regressions/).
# With VOSTEL_FUZZ (a clang build) it links libFuzzer and `make fuzz` runs it for a set time;
# otherwise it links our replay main and CTest replays its whole corpus, so every seed and
# every input that once broke something runs under the sanitizers of `make test`.
set(VOSTEL_FUZZ_ROOT ${PROJECT_SOURCE_DIR}/tests/fuzz)

function(vostel_fuzz_target name source)
  set(target fuzz_${name})
  if(VOSTEL_FUZZ)
    add_executable(${target} ${source})
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
    set_property(GLOBAL APPEND PROPERTY VOSTEL_FUZZ_TARGETS ${name})
  else()
    if(NOT TARGET fuzz_replay_main)
      # Compiled once for every replay program.
      add_library(fuzz_replay_main OBJECT ${VOSTEL_FUZZ_ROOT}/ReplayMain.cpp)
    endif()
    add_executable(${target} ${source} $<TARGET_OBJECTS:fuzz_replay_main>)
    add_test(NAME ${target} COMMAND ${target} ${VOSTEL_FUZZ_ROOT}/${name})
    # The same allocation ceiling libFuzzer applies, so a replayed input that asks for
    # gigabytes fails here too instead of passing on a machine with the memory.
    set_tests_properties(${target} PROPERTIES LABELS fuzz TIMEOUT 300
      ENVIRONMENT "ASAN_OPTIONS=max_allocation_size_mb=2048:allocator_may_return_null=0")
  endif()
  target_link_libraries(${target} PRIVATE ${ARGN})
endfunction()

# After the last target: the list `make fuzz` walks (name, program, corpus folder).
function(vostel_fuzz_finish)
  if(NOT VOSTEL_FUZZ)
    return()
  endif()
  get_property(names GLOBAL PROPERTY VOSTEL_FUZZ_TARGETS)
  set(lines "")
  foreach(name ${names})
    string(APPEND lines "${name} $<TARGET_FILE:fuzz_${name}> ${VOSTEL_FUZZ_ROOT}/${name}\n")
    list(APPEND programs fuzz_${name})
  endforeach()
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/fuzz-targets.txt CONTENT "${lines}")
  add_custom_target(fuzz_targets DEPENDS ${programs})
endfunction()
