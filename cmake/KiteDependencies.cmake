# Finds the system libraries the engine links. Nothing is vendored: every
# dependency comes from the Debian -dev packages that scripts/setup.sh installs.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

pkg_check_modules(KITE_DEPS REQUIRED IMPORTED_TARGET
  zlib libpng libjpeg libtiff-4 libwebp freetype2 tinyxml2 minizip libxxhash
  egl glesv2 sdl2 openal libavformat libavcodec libavutil libswresample box2d)

# Chipmunk ships no pkg-config file or CMake package.
find_path(CHIPMUNK_INCLUDE_DIR chipmunk/chipmunk.h REQUIRED)
find_library(CHIPMUNK_LIBRARY chipmunk REQUIRED)
add_library(kite_chipmunk INTERFACE)
target_include_directories(kite_chipmunk INTERFACE ${CHIPMUNK_INCLUDE_DIR}/chipmunk)
target_link_libraries(kite_chipmunk INTERFACE ${CHIPMUNK_LIBRARY})
