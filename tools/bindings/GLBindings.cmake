# The script table "gl": tools/bindings/generate_gl.py writes its functions into the build
# tree from tools/bindings/gl.table, again whenever the table or the generator changes.
set(VOSTEL_GL_BINDINGS_DIR ${CMAKE_CURRENT_LIST_DIR})

# vostel_gl_bindings(<target>): adds the generated functions to the target.
function(vostel_gl_bindings target)
  set(table ${VOSTEL_GL_BINDINGS_DIR}/gl.table)
  set(generator ${VOSTEL_GL_BINDINGS_DIR}/generate_gl.py)
  set(out_root ${CMAKE_CURRENT_BINARY_DIR}/generated)
  set(output ${out_root}/scripting/generated/GlFunctions.cpp)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${VOSTEL_BINDINGS_PYTHON} ${generator} --table ${table} --out ${output}
    DEPENDS ${generator} ${table}
    COMMENT "Generating the gl script table"
    VERBATIM)
  target_sources(${target} PRIVATE ${output})
endfunction()
