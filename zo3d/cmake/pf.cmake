# Platform services with their Linux platform layer: accelerometer, URL launcher, local
# notifications and device identifier (SHA-1 and HMAC from OpenSSL's libcrypto), and the
# alert box, web view and video player (SDL2 windows, FFmpeg decoding).
pkg_check_modules(ZO_LIBCRYPTO REQUIRED IMPORTED_TARGET libcrypto)
pkg_check_modules(ZO_PF_SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(ZO_PF_FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libavutil libswscale libswresample)

file(GLOB ZO_PF_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_SOURCE_DIR}/source/pf/*.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/source/pf/linux/*.cpp)

add_library(zo-pf STATIC ${ZO_PF_SOURCES})
target_include_directories(zo-pf PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
target_link_libraries(zo-pf
  PUBLIC zo-gr zo-core
  PRIVATE PkgConfig::ZO_LIBCRYPTO PkgConfig::ZO_PF_SDL2 PkgConfig::ZO_PF_FFMPEG)

# The video player draws its pictures through a GL ES 1.1 context of its own.
pkg_check_modules(ZO_PF_GLES REQUIRED IMPORTED_TARGET glesv1_cm)
target_link_libraries(zo-pf PRIVATE PkgConfig::ZO_PF_GLES)
