# The script bridge over Debian's C++-built Lua 5.1, whose errors unwind as
# C++ exceptions. The C-built lua5.1 must never be linked beside it.
pkg_check_modules(LUA51_CXX REQUIRED IMPORTED_TARGET lua5.1-c++)

file(GLOB ZO_LUA_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/source/lua/*.cpp)

add_library(zo-lua STATIC ${ZO_LUA_SOURCES})
target_include_directories(zo-lua PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
target_link_libraries(zo-lua PUBLIC zo-core PkgConfig::LUA51_CXX)
