# The application framework: the application class, the frame driver and the Linux
# platform layer (SDL window and events, GL view, touch input, OS interface, launch).
# The entry point is an object library of its own, so that a test binary with its own
# main can link the framework; a program links both and defines framework::configure
# and framework::init.
pkg_check_modules(ZO_SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(ZO_LIBPNG REQUIRED IMPORTED_TARGET libpng)

file(GLOB ZO_FRAMEWORK_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_SOURCE_DIR}/source/framework/*.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/source/framework/linux/*.cpp)
list(REMOVE_ITEM ZO_FRAMEWORK_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/source/framework/linux/main.cpp)

add_library(zo-framework STATIC ${ZO_FRAMEWORK_SOURCES})
target_include_directories(zo-framework PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
target_link_libraries(zo-framework
  PUBLIC zo-gl zo-gr zo-hgr zo-pf zo-core
  PRIVATE PkgConfig::ZO_SDL2 PkgConfig::ZO_LIBPNG)

add_library(zo-framework-main OBJECT ${CMAKE_CURRENT_SOURCE_DIR}/source/framework/linux/main.cpp)
target_link_libraries(zo-framework-main PUBLIC zo-framework PRIVATE zo-sanitizer-defaults)

# The program until the game's application class exists: a small demo application of
# ours. It lives here because the top-level build descends only into the engine
# (zo3d/) and the game (source/), and source/ is the game's.
add_executable(zo-demo ${CMAKE_CURRENT_SOURCE_DIR}/source/framework/demo/DemoApp.cpp)
target_link_libraries(zo-demo PRIVATE zo-framework-main zo-framework)
