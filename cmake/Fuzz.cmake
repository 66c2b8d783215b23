# Fuzz targets for every parser of outside bytes. A target is one source that defines
# LLVMFuzzerTestOneInput; its corpus lives in tests/fuzz/<name>/ (seeds/ and regressions/).
# With VOSTEL_FUZZ (a clang build) it links libFuzzer and `make fuzz` runs it for a set time.
# Otherwise CTest replays its whole corpus, so every seed and every input that once broke
# something runs under the sanitizers of `make test`: the targets are then compiled with their
# entry points renamed after them and linked into one replay program, `fuzz_replay`, which
# runs the target its first argument names. One program instead of one per target keeps the
# test tree several gigabytes smaller and its links few.
set(VOSTEL_FUZZ_ROOT ${PROJECT_SOURCE_DIR}/tests/fuzz)

function(vostel_fuzz_target name source)
  set(target fuzz_${name})
  if(VOSTEL_FUZZ)
    add_executable(${target} ${source})
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
  else()
    add_library(${target} OBJECT ${source})
    target_compile_definitions(${target} PRIVATE LLVMFuzzerTestOneInput=vostelFuzzRun_${name}
      LLVMFuzzerInitialize=vostelFuzzInit_${name})
    set_property(GLOBAL APPEND PROPERTY VOSTEL_FUZZ_LIBRARIES ${ARGN})
    add_test(NAME ${target} COMMAND fuzz_replay ${name} ${VOSTEL_FUZZ_ROOT}/${name})
    # The same allocation ceiling libFuzzer applies, so a replayed input that asks for
    # gigabytes fails here too instead of passing on a machine with the memory.
    set_tests_properties(${target} PROPERTIES LABELS fuzz TIMEOUT 300
      ENVIRONMENT "ASAN_OPTIONS=max_allocation_size_mb=2048:allocator_may_return_null=0")
  endif()
  set_property(GLOBAL APPEND PROPERTY VOSTEL_FUZZ_TARGETS ${name})
  target_link_libraries(${target} PRIVATE ${ARGN})
endfunction()

# Engine sources a target compiles by itself, so that its fuzz program needs no whole library.
# The replay program links the libraries that hold them already.
function(vostel_fuzz_standalone_sources name)
  if(VOSTEL_FUZZ)
    target_sources(fuzz_${name} PRIVATE ${ARGN})
  endif()
endfunction()

# After the last target: the list `make fuzz` walks (name, program, corpus folder), or the
# replay program with its table of targets.
function(vostel_fuzz_finish)
  get_property(names GLOBAL PROPERTY VOSTEL_FUZZ_TARGETS)
  if(VOSTEL_FUZZ)
    set(lines "")
    foreach(name ${names})
      string(APPEND lines "${name} $<TARGET_FILE:fuzz_${name}> ${VOSTEL_FUZZ_ROOT}/${name}\n")
      list(APPEND programs fuzz_${name})
    endforeach()
    file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/fuzz-targets.txt CONTENT "${lines}")
    add_custom_target(fuzz_targets DEPENDS ${programs})
    return()
  endif()
  set(declarations "")
  set(rows "")
  set(objects "")
  foreach(name ${names})
    string(APPEND declarations
      "extern \"C\" int vostelFuzzRun_${name}(const uint8_t*, size_t);\n"
      "extern \"C\" __attribute__((weak)) int vostelFuzzInit_${name}(int*, char***);\n")
    string(APPEND rows "    {\"${name}\", vostelFuzzRun_${name}, vostelFuzzInit_${name}},\n")
    list(APPEND objects $<TARGET_OBJECTS:fuzz_${name}>)
  endforeach()
  set(table ${CMAKE_CURRENT_BINARY_DIR}/FuzzReplayTable.cpp)
  file(CONFIGURE OUTPUT ${table} CONTENT
"// Written by cmake/Fuzz.cmake: the fuzz targets the replay program runs.
#include \"ReplayTable.h\"

${declarations}
const ReplayTarget kReplayTargets[] = {
${rows}    {nullptr, nullptr, nullptr},
};
")
  get_property(libraries GLOBAL PROPERTY VOSTEL_FUZZ_LIBRARIES)
  list(REMOVE_DUPLICATES libraries)
  add_executable(fuzz_replay ${VOSTEL_FUZZ_ROOT}/ReplayMain.cpp ${table} ${objects})
  target_include_directories(fuzz_replay PRIVATE ${VOSTEL_FUZZ_ROOT})
  target_link_libraries(fuzz_replay PRIVATE ${libraries})
endfunction()
