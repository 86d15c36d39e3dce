# Sound: the eight-track mixer, clips, WAV/MP3/raw readers and the read-ahead pump,
# with the Linux platform layer (OpenAL output thread, the audio-session record).
pkg_check_modules(ZO_OPENAL REQUIRED IMPORTED_TARGET openal)
pkg_check_modules(ZO_MPG123 REQUIRED IMPORTED_TARGET libmpg123)

file(GLOB ZO_AUDIO_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_SOURCE_DIR}/source/audio/*.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/source/audio/common/*.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/source/audio/linux/*.cpp)

add_library(zo-audio STATIC ${ZO_AUDIO_SOURCES})
target_include_directories(zo-audio PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
target_link_libraries(zo-audio PUBLIC zo-core PRIVATE PkgConfig::ZO_OPENAL PkgConfig::ZO_MPG123)
