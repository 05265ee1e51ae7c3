# Copies a resource folder, with its subfolders, into a program's resource
# folder; kite_add_resources runs it at build time:
#
#   cmake -DSOURCE=<folder> -DDESTINATION=<folder> -P KiteCopyResources.cmake
#
# Each file is copied to a new file beside its target and then renamed over
# it, never written into the old file: a program running from the folder
# meanwhile sees the old file or the new one, never one cut short, and one
# that mapped the old file (the engine maps PVR textures) keeps its pages.
cmake_minimum_required(VERSION 3.25)

foreach(var SOURCE DESTINATION)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "KiteCopyResources: ${var} is not set")
  endif()
endforeach()

file(MAKE_DIRECTORY "${DESTINATION}")
file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE "${SOURCE}" "${SOURCE}/*")
list(SORT entries) # a folder before what it holds
foreach(entry IN LISTS entries)
  set(target "${DESTINATION}/${entry}")
  if(IS_DIRECTORY "${SOURCE}/${entry}")
    file(MAKE_DIRECTORY "${target}")
    continue()
  endif()
  string(RANDOM LENGTH 8 suffix)
  set(temporary "${target}.tmp-${suffix}")
  file(COPY_FILE "${SOURCE}/${entry}" "${temporary}" RESULT copied)
  if(NOT copied EQUAL 0)
    file(REMOVE "${temporary}")
    message(FATAL_ERROR "KiteCopyResources: cannot copy ${SOURCE}/${entry} to ${DESTINATION}: ${copied}")
  endif()
  file(RENAME "${temporary}" "${target}" RESULT renamed)
  if(NOT renamed EQUAL 0)
    file(REMOVE "${temporary}")
    message(FATAL_ERROR "KiteCopyResources: cannot replace ${target}: ${renamed}")
  endif()
endforeach()
