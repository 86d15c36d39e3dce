# The 2-D game toolkit: chunk data files, sprites and sheets, bitmap fonts,
# localised texts, composite sprites, the resource registry and its script table "res".
file(GLOB ZO_GAME_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/source/game/*.cpp)

add_library(zo-game STATIC ${ZO_GAME_SOURCES})
target_include_directories(zo-game PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
target_link_libraries(zo-game PUBLIC zo-gr zo-lua zo-audio zo-pf zo-core)
