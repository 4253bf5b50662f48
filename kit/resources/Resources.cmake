# SPDX-License-Identifier: MIT
# Resources of an executable, written at build time into its "be_resources"
# ELF section. The layout of the section is described in ResourceFormat.h
# beside this file; `kit-listres FILE` shows what a program carries.
#
#   kit_add_resources(<target> <name> <type> <id> <value> [<name> <type> <id> <value> ...])
#
#   <name>   resource name, e.g. "BEOS:TYPE"
#   <type>   four-character type code: CSTR or MIMS (the value is text, stored
#            with its terminating NUL), LONG (the value is a decimal int32), or
#            any other code (the value is the data as hex digits, e.g. 0a1b2c)
#   <id>     resource id, a decimal int32
#
# Example: the file type every BeOS executable carries.
#   kit_add_resources(launchcheckbfs "BEOS:TYPE" MIMS 1 "application/x-vnd.Be-elfexecutable")
#
# Each call adds one generated C source to <target>, so the project must have
# the C language enabled. The data is marked `used` (and `retain` where the
# compiler knows it), so neither the compiler nor --gc-sections drops it.

include_guard(GLOBAL)

# Appends the four little-endian bytes of a 32-bit number to the list in <out>.
function(_kit_resources_u32 out number)
  set(bytes ${${out}})
  foreach(shift 0 8 16 24)
    math(EXPR byte "((${number}) >> ${shift}) & 0xFF" OUTPUT_FORMAT HEXADECIMAL)
    list(APPEND bytes ${byte})
  endforeach()
  set(${out} ${bytes} PARENT_SCOPE)
endfunction()

# Appends the bytes spelt by the hex digits <hex> to the list in <out>.
function(_kit_resources_hex out hex)
  set(bytes ${${out}})
  string(LENGTH "${hex}" length)
  set(at 0)
  while(at LESS length)
    string(SUBSTRING "${hex}" ${at} 2 pair)
    list(APPEND bytes "0x${pair}")
    math(EXPR at "${at} + 2")
  endwhile()
  set(${out} ${bytes} PARENT_SCOPE)
endfunction()

# Turns one resource's value into hex digits, as its type wants it stored.
function(_kit_resources_data out target type value)
  if(type STREQUAL "CSTR" OR type STREQUAL "MIMS")
    string(HEX "${value}" hex)
    set(${out} "${hex}00" PARENT_SCOPE)
    return()
  endif()
  if(type STREQUAL "LONG")
    if(NOT value MATCHES "^-?[0-9]+$" OR value LESS -2147483648 OR value GREATER 2147483647)
      message(FATAL_ERROR "kit_add_resources(${target}): LONG value \"${value}\" is not a 32-bit integer")
    endif()
    set(bytes "")
    _kit_resources_u32(bytes "${value}")
    list(TRANSFORM bytes REPLACE "^0x" "")
    # math() writes 0x5 rather than 0x05.
    set(padded "")
    foreach(byte ${bytes})
      string(LENGTH "${byte}" digits)
      if(digits EQUAL 1)
        set(byte "0${byte}")
      endif()
      string(APPEND padded "${byte}")
    endforeach()
    set(${out} "${padded}" PARENT_SCOPE)
    return()
  endif()
  string(LENGTH "${value}" digits)
  math(EXPR odd "${digits} % 2")
  if(NOT value MATCHES "^[0-9A-Fa-f]*$" OR odd)
    message(FATAL_ERROR "kit_add_resources(${target}): the value of a '${type}' resource must be hex digits in pairs, not \"${value}\"")
  endif()
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

function(kit_add_resources target)
  if(NOT TARGET ${target})
    message(FATAL_ERROR "kit_add_resources: no target named ${target}")
  endif()
  set(arguments "${ARGN}")
  list(LENGTH arguments argument_count)
  math(EXPR leftover "${argument_count} % 4")
  if(argument_count EQUAL 0 OR NOT leftover EQUAL 0)
    message(FATAL_ERROR "kit_add_resources(${target}): give each resource as <name> <type> <id> <value>")
  endif()

  set(entries "")
  set(count 0)
  while(NOT arguments STREQUAL "")
    list(POP_FRONT arguments name type id value)
    if(NOT type MATCHES "^[ -~][ -~][ -~][ -~]$")
      message(FATAL_ERROR "kit_add_resources(${target}): type \"${type}\" of \"${name}\" is not four characters")
    endif()
    if(NOT id MATCHES "^-?[0-9]+$" OR id LESS -2147483648 OR id GREATER 2147483647)
      message(FATAL_ERROR "kit_add_resources(${target}): id \"${id}\" of \"${name}\" is not a 32-bit integer")
    endif()
    string(HEX "${name}" name_hex)
    _kit_resources_data(data_hex ${target} "${type}" "${value}")
    string(LENGTH "${name_hex}" name_digits)
    string(LENGTH "${data_hex}" data_digits)
    math(EXPR name_size "${name_digits} / 2")
    math(EXPR data_size "${data_digits} / 2")
    # The type code is stored as the number whose big-endian bytes spell it.
    string(HEX "${type}" type_hex)

    _kit_resources_u32(entries "0x${type_hex}")
    _kit_resources_u32(entries "${id}")
    _kit_resources_u32(entries "${name_size}")
    _kit_resources_u32(entries "${data_size}")
    _kit_resources_hex(entries "${name_hex}")
    _kit_resources_hex(entries "${data_hex}")
    math(EXPR padding "(4 - (${name_size} + ${data_size}) % 4) % 4")
    while(padding GREATER 0)
      list(APPEND entries 0x00)
      math(EXPR padding "${padding} - 1")
    endwhile()
    math(EXPR count "${count} + 1")
  endwhile()

  list(LENGTH entries entries_size)
  math(EXPR block_size "16 + ${entries_size}")
  set(block 0x42 0x52 0x53 0x43)
  _kit_resources_u32(block 1)
  _kit_resources_u32(block ${count})
  _kit_resources_u32(block ${block_size})
  list(APPEND block ${entries})

  # One source per call, so a target may be given resources more than once.
  get_property(calls TARGET ${target} PROPERTY KIT_RESOURCE_BLOCKS)
  if(NOT calls)
    set(calls 0)
  endif()
  math(EXPR calls "${calls} + 1")
  set_property(TARGET ${target} PROPERTY KIT_RESOURCE_BLOCKS ${calls})

  # Twelve bytes a line.
  list(POP_FRONT block bytes)
  set(column 1)
  foreach(byte ${block})
    if(column EQUAL 12)
      string(APPEND bytes ",\n\t${byte}")
      set(column 1)
    else()
      string(APPEND bytes ", ${byte}")
      math(EXPR column "${column} + 1")
    endif()
  endforeach()
  set(source "${CMAKE_CURRENT_BINARY_DIR}/${target}_resources_${calls}.c")
  string(CONCAT content "/* The resources of ${target}, written by kit_add_resources: do not edit.\n"
    " * ${count} resource(s); the layout is described in kit/resources/ResourceFormat.h. */\n\n"
    "#if defined(__has_attribute)\n"
    "#if __has_attribute(retain)\n"
    "#define KIT_RESOURCES_RETAIN __attribute__((retain))\n"
    "#endif\n"
    "#endif\n"
    "#ifndef KIT_RESOURCES_RETAIN\n"
    "#define KIT_RESOURCES_RETAIN\n"
    "#endif\n\n"
    "__attribute__((section(\"be_resources\"), used, aligned(4))) KIT_RESOURCES_RETAIN\n"
    "static const unsigned char kit_resources_block[${block_size}] = {\n\t${bytes}\n};\n")
  # Written only when it changes, so a reconfigure does not relink the target.
  file(WRITE "${source}.new" "${content}")
  configure_file("${source}.new" "${source}" COPYONLY)
  file(REMOVE "${source}.new")
  target_sources(${target} PRIVATE "${source}")
endfunction()
