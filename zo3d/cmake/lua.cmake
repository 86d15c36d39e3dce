# The script bridge over Lua 5.1 built as C++ (cmake/lua), whose errors unwind as
# C++ exceptions. A C-built Lua must never be linked beside it.

file(GLOB ZO_LUA_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/source/lua/*.cpp)

add_library(zo-lua STATIC ${ZO_LUA_SOURCES})
target_include_directories(zo-lua PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
target_link_libraries(zo-lua PUBLIC zo-core lua51)
