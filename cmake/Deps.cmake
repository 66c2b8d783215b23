# System libraries wrapped as imported targets, in one place.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

function(vostel_pkg target module)
  pkg_check_modules(${target} REQUIRED IMPORTED_TARGET GLOBAL ${module})
  add_library(dep::${target} ALIAS PkgConfig::${target})
endfunction()

vostel_pkg(egl egl)
vostel_pkg(gles glesv2)
vostel_pkg(glfw glfw3)
vostel_pkg(openal openal)
vostel_pkg(sndfile sndfile)
vostel_pkg(ffmpeg "libavformat;libavcodec;libavutil;libswscale;libswresample")
vostel_pkg(curl libcurl)
vostel_pkg(websockets libwebsockets)
vostel_pkg(png libpng)
vostel_pkg(jpeg libjpeg)
vostel_pkg(tiff libtiff-4)
vostel_pkg(webp libwebp)
vostel_pkg(freetype freetype2)
vostel_pkg(fontconfig fontconfig)
vostel_pkg(cairo cairo)
vostel_pkg(pangocairo pangocairo)
vostel_pkg(zlib zlib)
vostel_pkg(minizip minizip)
vostel_pkg(tinyxml2 tinyxml2)
vostel_pkg(xxhash libxxhash)
vostel_pkg(tinyobjloader tinyobjloader)
vostel_pkg(polyclipping polyclipping)
vostel_pkg(geos geos)
vostel_pkg(zstd libzstd)
vostel_pkg(icu icu-i18n)
vostel_pkg(re2 re2)
vostel_pkg(pcre2 libpcre2-8)

find_package(OpenSSL REQUIRED)
find_package(GTest REQUIRED)

# Header-only libraries.
add_library(dep::asio INTERFACE IMPORTED GLOBAL)
target_compile_definitions(dep::asio INTERFACE ASIO_STANDALONE ASIO_NO_DEPRECATED)
target_link_libraries(dep::asio INTERFACE Threads::Threads)
add_library(dep::rapidjson INTERFACE IMPORTED GLOBAL)
add_library(dep::uthash INTERFACE IMPORTED GLOBAL)
add_library(dep::msgpack INTERFACE IMPORTED GLOBAL)
target_compile_definitions(dep::msgpack INTERFACE MSGPACK_NO_BOOST)

add_library(dep::civetweb INTERFACE IMPORTED GLOBAL)
target_link_libraries(dep::civetweb INTERFACE civetweb)

# tolua++, LuaSocket and lua-cjson are Debian's static archives for the Lua 5.1
# API; they run on the one LuaJIT state. Never link liblua5.1 itself.
add_library(dep::lua INTERFACE IMPORTED GLOBAL)
target_include_directories(dep::lua INTERFACE /usr/include/lua5.1)
# LuaJIT is linked statically too: every script call into the engine makes a dozen calls of
# its C API, which through the shared library's PLT cost about a fifth of the call.
pkg_check_modules(luajit REQUIRED luajit)
target_include_directories(dep::lua INTERFACE ${luajit_INCLUDE_DIRS})
target_link_libraries(dep::lua INTERFACE tolua++5.1 -l:liblua5.1-socket.a -l:liblua5.1-cjson.a
                      -l:libluajit-5.1.a ${CMAKE_DL_LIBS} m)
