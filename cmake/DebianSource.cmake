# Helpers for the dependencies built from Debian's source packages with patches of
# ours (cmake/box2d, cmake/lua). scripts/fetch-source.sh fetches the sources.

# The folders the source of <name> is looked for in, in order: the one the
# environment variable ZO_<NAME>_CACHE names, /var/cache/zo/<name>, and the
# user's cache.
function(zo_source_folders var name)
  string(TOUPPER ${name} upper)
  if(DEFINED ENV{XDG_CACHE_HOME})
    set(user_cache $ENV{XDG_CACHE_HOME})
  else()
    set(user_cache $ENV{HOME}/.cache)
  endif()
  set(${var} $ENV{ZO_${upper}_CACHE} /var/cache/zo/${name} ${user_cache}/zo/${name} PARENT_SCOPE)
endfunction()

# Sets var to TRUE, and empties the folder unpacked, when the inputs (tarballs,
# patches) differ from those it was last unpacked and patched from; the configure
# runs again whenever one changes.
function(zo_source_changed var unpacked)
  set(stamp "")
  foreach(input IN LISTS ARGN)
    file(SHA256 ${input} hash)
    string(APPEND stamp "${hash} ")
  endforeach()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ARGN})
  set(old_stamp "")
  if(EXISTS ${unpacked}/stamp)
    file(READ ${unpacked}/stamp old_stamp)
  endif()
  if(old_stamp STREQUAL stamp)
    set(${var} FALSE PARENT_SCOPE)
  else()
    file(REMOVE_RECURSE ${unpacked})
    set(${var} TRUE PARENT_SCOPE)
    set(ZO_SOURCE_STAMP "${stamp}" PARENT_SCOPE)
  endif()
endfunction()

# Applies the patches in order inside dir, then records the stamp that
# zo_source_changed made; a patch that does not apply stops the configure.
function(zo_apply_patches unpacked dir)
  find_program(ZO_PATCH_PROGRAM patch REQUIRED)
  foreach(patch_file IN LISTS ARGN)
    execute_process(COMMAND ${ZO_PATCH_PROGRAM} -p1 --batch --forward --quiet -i ${patch_file}
      WORKING_DIRECTORY ${dir} RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "${patch_file} does not apply in ${dir}")
    endif()
  endforeach()
  file(WRITE ${unpacked}/stamp "${ZO_SOURCE_STAMP}")
endfunction()
