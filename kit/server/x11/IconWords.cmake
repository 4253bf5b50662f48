# SPDX-License-Identifier: MIT
# Writes OUTPUT, a C++ source defining kit::x11::kWindowIcon, from the raw
# RGBA files (8 bits a channel, as ImageMagick writes "RGBA:") named in RAWS
# with their sizes in SIZES (square), both lists parted by commas.
#   cmake -DRAWS=a.rgba,b.rgba -DSIZES=16,32 -DOUTPUT=out.cpp -P IconWords.cmake
string(REPLACE "," ";" RAWS "${RAWS}")
string(REPLACE "," ";" SIZES "${SIZES}")
set(text "// Made by IconWords.cmake from the packaging's icon; not to be edited.\n")
string(APPEND text "#include \"server/x11/WindowIcon.h\"\n\nnamespace kit {\nnamespace x11 {\n\n")
string(APPEND text "const uint32 kWindowIcon[] = {\n")
set(words 0)
foreach(raw size IN ZIP_LISTS RAWS SIZES)
  file(READ ${raw} hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR expected "${size} * ${size} * 8")
  if(NOT digits EQUAL expected)
    message(FATAL_ERROR "${raw} holds ${digits} hex digits, not the ${expected} of a ${size} x ${size} RGBA image")
  endif()
  string(APPEND text "\t${size}, ${size},\n")
  # A line a row; RR GG BB AA per pixel, into 0xAARRGGBB.
  math(EXPR row_digits "${size} * 8")
  math(EXPR last_row "${size} - 1")
  foreach(row RANGE ${last_row})
    math(EXPR at "${row} * ${row_digits}")
    string(SUBSTRING "${hex}" ${at} ${row_digits} row_hex)
    string(REGEX REPLACE "(..)(..)(..)(..)" "0x\\4\\1\\2\\3u," row_text "${row_hex}")
    string(APPEND text "\t${row_text}\n")
  endforeach()
  math(EXPR words "${words} + 2 + ${size} * ${size}")
endforeach()
string(APPEND text "};\n\nconst size_t kWindowIconWords = ${words};\n\n} // namespace x11\n} // namespace kit\n")
file(WRITE ${OUTPUT} "${text}")
