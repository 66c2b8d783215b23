# Generated script bindings: tools/bindings/generate.py writes them into the build tree
# from a module's class list and our own headers, again only when the list, the listed
# headers or the generator change.
set(VOSTEL_BINDINGS_PYTHON /usr/bin/python3 CACHE FILEPATH
    "Python with Debian's python3-clang, which the bindings generator needs")
set(VOSTEL_BINDINGS_DIR ${CMAKE_CURRENT_LIST_DIR})

# vostel_bindings(<target> <module> [<class>...]): adds the module's bindings to the target;
# the generator searches engine/ for the headers, and game/ too when the list says so; the
# classes named after the module are left out, as the build has not compiled them.
function(vostel_bindings target module)
  list(TRANSFORM ARGN PREPEND --leave-out= OUTPUT_VARIABLE leave_out)
  set(list_file ${VOSTEL_BINDINGS_DIR}/${module}.list)
  set(generator ${VOSTEL_BINDINGS_DIR}/generate.py)
  set(engine_root ${PROJECT_SOURCE_DIR}/engine)
  set(out_root ${CMAKE_CURRENT_BINARY_DIR}/generated)
  set(out_dir ${out_root}/scripting/generated)
  # Every module's decisions on nil: a module's classes take their bases' decisions.
  file(GLOB nil_lists CONFIGURE_DEPENDS ${VOSTEL_BINDINGS_DIR}/*.nil)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${list_file} ${generator})

  execute_process(
    COMMAND ${VOSTEL_BINDINGS_PYTHON} ${generator} --list ${list_file} --engine ${engine_root} ${leave_out} --print-headers
    OUTPUT_VARIABLE headers OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
  execute_process(
    COMMAND ${VOSTEL_BINDINGS_PYTHON} ${generator} --list ${list_file} --engine ${engine_root} ${leave_out} --print-outputs
    OUTPUT_VARIABLE names OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed2)
  if(failed OR failed2)
    message(FATAL_ERROR "bindings: cannot read ${list_file}")
  endif()
  list(TRANSFORM names PREPEND ${out_dir}/ OUTPUT_VARIABLE outputs)

  set(stamp ${out_dir}/${module}.stamp)
  set(unexpressed ${CMAKE_CURRENT_BINARY_DIR}/generated/${module}.unexpressed)
  # The argument kinds of every bound function, which the bound calls fuzz target reads.
  set(kinds ${CMAKE_CURRENT_BINARY_DIR}/generated/${module}.kinds.lua)
  # Every object parameter with its decision on nil, which the nil_arguments check reads.
  set(object_args ${CMAKE_CURRENT_BINARY_DIR}/generated/${module}.objectargs)
  # The outputs are byproducts of a stamp, so a run that changes nothing compiles nothing.
  add_custom_command(
    OUTPUT ${stamp}
    BYPRODUCTS ${outputs} ${unexpressed} ${kinds} ${object_args}
    COMMAND ${VOSTEL_BINDINGS_PYTHON} ${generator} --list ${list_file} --engine ${engine_root} ${leave_out}
            --out ${out_dir} --unexpressed ${unexpressed} --kinds ${kinds}
            --object-arguments ${object_args}
            "-I$<JOIN:$<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>,;-I>"
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${generator} ${list_file} ${headers} ${nil_lists}
    COMMENT "Generating the ${module} script bindings"
    COMMAND_EXPAND_LISTS VERBATIM)
  target_sources(${target} PRIVATE ${stamp} ${outputs})
  target_include_directories(${target} PUBLIC ${out_root})

  # What the generator cannot express is kept in the list beside the module's class list
  # (for the whole list only).
  if(VOSTEL_TESTS AND NOT leave_out)
    add_test(NAME bindings_${module}_unexpressed
             COMMAND diff -u ${VOSTEL_BINDINGS_DIR}/${module}.unexpressed ${unexpressed})
    set_tests_properties(bindings_${module}_unexpressed PROPERTIES LABELS checks)
  endif()
endfunction()
