# The image file readers (BMP, TGA, PNG, DIZ, PVR). Their sources live beside the core
# library but build on their own, since they produce the rendering library's surface
# formats: zo-gr does not depend on them, the GL back end does.
pkg_check_modules(ZO_PNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(ZO_ZLIB REQUIRED IMPORTED_TARGET zlib)

file(GLOB ZO_IMG_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/zo-core/source/img/*.cpp)

add_library(zo-img STATIC ${ZO_IMG_SOURCES})
target_include_directories(zo-img PUBLIC ${PROJECT_SOURCE_DIR}/zo-core/include)
target_link_libraries(zo-img PUBLIC zo-gr zo-core PRIVATE PkgConfig::ZO_PNG PkgConfig::ZO_ZLIB)
