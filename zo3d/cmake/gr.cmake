# The device-independent rendering interface: context and context objects, surface
# and vertex formats, primitives with triangle sorting, palettes. No GL here.
file(GLOB ZO_GR_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/source/gr/*.cpp)

add_library(zo-gr STATIC ${ZO_GR_SOURCES})
target_include_directories(zo-gr PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
target_link_libraries(zo-gr PUBLIC zo-core)
