# The OpenGL ES 1.1 back end of the rendering interface (it loads image files through the
# readers of zo-img), with its Linux platform layer
# (EGL look-up of the OES extension functions, the back-buffer framebuffer name).
pkg_check_modules(ZO_GLES REQUIRED IMPORTED_TARGET glesv1_cm)
pkg_check_modules(ZO_EGL REQUIRED IMPORTED_TARGET egl)

file(GLOB ZO_GL_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_SOURCE_DIR}/source/gr/ogles/*.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/source/gr/ogles/linux/*.cpp)

add_library(zo-gl STATIC ${ZO_GL_SOURCES})
target_include_directories(zo-gl PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
target_link_libraries(zo-gl PUBLIC zo-gr zo-img zo-core PkgConfig::ZO_GLES PkgConfig::ZO_EGL)
