# The scene library: scene nodes, visuals and the camera, the 3-D particle system with its
# description files, the resource manager that start-up installs and the library's
# process-wide record.
file(GLOB ZO_HGR_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/source/hgr/*.cpp)

add_library(zo-hgr STATIC ${ZO_HGR_SOURCES})
target_include_directories(zo-hgr PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
target_link_libraries(zo-hgr PUBLIC zo-gr zo-core)
