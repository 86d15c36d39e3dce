# Box2D's testbed scenes (cmake/box2d unpacks them from the tarball, unchanged), built
# against stand-ins of ours for the window, the UI and the drawing (include/,
# StandIns.cpp), with TestbedScenes.cpp, which makes and steps them as the testbed does.
# Used by tests/box2d and benchmarks/box2d.

set(ZO_BOX2D_TESTBED_STAND_INS ${CMAKE_CURRENT_LIST_DIR})

# Scenes of the testbed that cannot be built headless, by file name; each is named by the
# test (Box2DTestbedTest.cpp) and in docs/testing.md. Every one builds now.
set(ZO_BOX2D_TESTBED_LEFT_OUT)

file(GLOB ZO_BOX2D_TESTBED_SCENE_FILES ${ZO_BOX2D_TESTBED}/tests/*.cpp)
foreach(zo_left_out IN LISTS ZO_BOX2D_TESTBED_LEFT_OUT)
  list(REMOVE_ITEM ZO_BOX2D_TESTBED_SCENE_FILES ${ZO_BOX2D_TESTBED}/tests/${zo_left_out})
endforeach()

# zo_box2d_testbed_scenes(<target> <box2d library>)
# The scenes and what runs them, built against the library, as an object library: each
# scene registers itself when its file is linked in, so none may be left out as a static
# library's unused member would be.
function(zo_box2d_testbed_scenes target library)
  add_library(${target} OBJECT ${ZO_BOX2D_TESTBED}/test.cpp ${ZO_BOX2D_TESTBED_SCENE_FILES}
    ${ZO_BOX2D_TESTBED_STAND_INS}/StandIns.cpp ${ZO_BOX2D_TESTBED_STAND_INS}/TestbedScenes.cpp)
  target_link_libraries(${target} PUBLIC ${library})
  target_include_directories(${target} PUBLIC ${ZO_BOX2D_TESTBED_STAND_INS}/include ${ZO_BOX2D_TESTBED_STAND_INS}
    ${PROJECT_SOURCE_DIR}/tests)
  # SYSTEM: the testbed's headers do not follow our warning flags, nor its sources. Those
  # are not what the tests check, Box2D is: they build without the sanitizers and without
  # debug information, in less than half the time.
  target_include_directories(${target} SYSTEM PUBLIC ${ZO_BOX2D_TESTBED})
  set_source_files_properties(${ZO_BOX2D_TESTBED}/test.cpp ${ZO_BOX2D_TESTBED_SCENE_FILES}
    TARGET_DIRECTORY ${target} PROPERTIES COMPILE_OPTIONS "-w;-g0;-fno-sanitize=all")
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
endfunction()
