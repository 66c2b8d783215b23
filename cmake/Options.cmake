# Feature switches and build flavours, in one place.
option(VOSTEL_TESTS "Build the tests" ON)
option(VOSTEL_BENCH "Build the benchmarks under bench/" OFF)
# `make test` runs no benchmark but keeps them compiling: with this switch their sources are
# checked by the compiler (cmake/syntax-check.sh) and no program is generated or linked.
option(VOSTEL_BENCH_CHECK "Compile the benchmarks as a check only, with no code generated" OFF)
option(VOSTEL_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(VOSTEL_TSAN "Build with ThreadSanitizer" OFF)
option(VOSTEL_FUZZ "Build the fuzz targets with libFuzzer (clang only; `make fuzz`)" OFF)
option(VOSTEL_UNITY "Compile each folder's sources in batches (cmake/Unity.cmake)" OFF)
option(VOSTEL_DEBUG_CONSOLE "Build the debug TCP console" ON)
option(VOSTEL_DEBUG_WEBSERVER "Build the debug HTTP server" ON)

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  # The sloppiness lets ccache cache objects built with a precompiled header. The base
  # folder and the prefix map below leave the clone's path out of every hash, so a fresh
  # clone elsewhere on the machine (CI's) is served from the cache of the build before it.
  set(CCACHE_LAUNCH ${CMAKE_COMMAND} -E env CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=1 ${CCACHE_PROGRAM})
  set(CMAKE_C_COMPILER_LAUNCHER ${CCACHE_LAUNCH})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE_LAUNCH})
endif()

# mold links the large sanitized test programs several times faster than the default linker.
find_program(MOLD_PROGRAM ld.mold)
if(MOLD_PROGRAM)
  add_link_options(-fuse-ld=mold)
endif()

# -Woverloaded-virtual: a method that hides a base class's virtual one of the same name leaves
# calls through the subclass on the base's; a class that overrides one form of an overloaded
# virtual brings the others back into scope with a using-declaration.
add_compile_options(-Wall -Wextra -Woverloaded-virtual -Werror "-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=")

if(VOSTEL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  # Some seventy programs each carry the whole engine: with compressed debug information
  # and without position-independent relocations a test tree takes a third less disk.
  add_link_options(-Wl,--compress-debug-sections=zlib -no-pie)
endif()
if(VOSTEL_FUZZ)
  # Everything gets the coverage hooks libFuzzer steers by; only the targets link its main.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined
                      -fsanitize-ignorelist=${CMAKE_CURRENT_LIST_DIR}/fuzz-ignore.txt)
  add_link_options(-fsanitize=address,undefined)
endif()
if(VOSTEL_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  # asio fences with atomic_thread_fence, which TSan does not model; GCC warns at each use.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-tsan)
  endif()
  add_link_options(-fsanitize=thread)
endif()

# Each top-level folder builds one library from the sources it holds.
function(vostel_sources out)
  set(result)
  foreach(dir ${ARGN})
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.c)
    list(APPEND result ${found})
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# A library whose folder holds no sources yet is an interface library, so the
# tree builds while folders fill up.
function(vostel_library name)
  if(ARGN)
    add_library(${name} STATIC ${ARGN})
    set(${name}_SCOPE PUBLIC PARENT_SCOPE)
  else()
    add_library(${name} INTERFACE)
    set(${name}_SCOPE INTERFACE PARENT_SCOPE)
  endif()
endfunction()
