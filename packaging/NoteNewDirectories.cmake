# SPDX-License-Identifier: MIT
# Runs at the start of an install, before anything is copied: notes each of
# TVK_INSTALL_DIRECTORIES (relative to the prefix) that does not exist yet,
# with each missing parent up to and including the prefix, so that
# scripts/uninstall removes the directories this install made and no others.
#
# The note sits beside the manifest CMake writes for the same install,
# install_manifest[_COMPONENT].txt, as install_manifest[_COMPONENT]-directories.txt.
# Earlier notes are kept (a second install creates nothing, but the first
# one's directories are still ours), less those that are gone. The prefix
# goes in install_manifest[_COMPONENT]-prefix.txt: the uninstall removes
# nothing outside it.
#
# A prefix or DESTDIR with a `;` or a line break is refused before anything
# is copied: CMake takes `;` for a list's separator, and the manifest has a
# file a line, so either would let the manifest name files elsewhere, which
# the uninstall would then delete.
foreach(tvk_what IN ITEMS CMAKE_INSTALL_PREFIX DESTDIR)
  if(tvk_what STREQUAL "DESTDIR")
    set(tvk_value "$ENV{DESTDIR}")
  else()
    set(tvk_value "${CMAKE_INSTALL_PREFIX}")
  endif()
  string(FIND "${tvk_value}" ";" tvk_semicolon)
  string(FIND "${tvk_value}" "\n" tvk_newline)
  if(NOT tvk_semicolon EQUAL -1 OR NOT tvk_newline EQUAL -1)
    message(FATAL_ERROR "The install ${tvk_what} \"${tvk_value}\" has a ';' or a line break in it, "
      "which would make the list of installed files name files elsewhere: choose another.")
  endif()
endforeach()

if(CMAKE_INSTALL_COMPONENT)
  set(tvk_manifest "${TVK_MANIFEST_DIR}/install_manifest_${CMAKE_INSTALL_COMPONENT}")
else()
  set(tvk_manifest "${TVK_MANIFEST_DIR}/install_manifest")
endif()
set(tvk_note "${tvk_manifest}-directories.txt")

set(tvk_recorded "${CMAKE_INSTALL_PREFIX}")
cmake_path(NORMAL_PATH tvk_recorded)
string(REGEX REPLACE "(.)/$" "\\1" tvk_recorded "${tvk_recorded}")
file(WRITE "${tvk_manifest}-prefix.txt" "${tvk_recorded}\n")

# Noted where they really are, under DESTDIR when it is set (the manifest
# lists files without it): an uninstall without the same DESTDIR then finds
# these directories full, and leaves them.
set(tvk_prefix "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
cmake_path(NORMAL_PATH tvk_prefix)
string(REGEX REPLACE "(.)/$" "\\1" tvk_prefix "${tvk_prefix}")

set(tvk_new "")
if(EXISTS "${tvk_note}")
  file(STRINGS "${tvk_note}" tvk_noted)
  foreach(tvk_dir IN LISTS tvk_noted)
    if(IS_DIRECTORY "${tvk_dir}")
      list(APPEND tvk_new "${tvk_dir}")
    endif()
  endforeach()
endif()

foreach(tvk_dir IN LISTS TVK_INSTALL_DIRECTORIES)
  if(IS_ABSOLUTE "${tvk_dir}")
    continue()  # outside the prefix: never ours to remove
  endif()
  set(tvk_path "${tvk_prefix}/${tvk_dir}")
  cmake_path(NORMAL_PATH tvk_path)
  string(REGEX REPLACE "(.)/$" "\\1" tvk_path "${tvk_path}")
  while(NOT EXISTS "${tvk_path}")
    list(APPEND tvk_new "${tvk_path}")
    if(tvk_path STREQUAL tvk_prefix)
      break()
    endif()
    get_filename_component(tvk_path "${tvk_path}" DIRECTORY)
  endwhile()
endforeach()

list(REMOVE_DUPLICATES tvk_new)
list(JOIN tvk_new "\n" tvk_lines)
if(tvk_new)
  string(APPEND tvk_lines "\n")
endif()
file(WRITE "${tvk_note}" "${tvk_lines}")
