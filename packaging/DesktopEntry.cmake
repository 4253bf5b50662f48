# SPDX-License-Identifier: MIT
# Writes the menu entry TVK_DESKTOP_ENTRY from TVK_DESKTOP_TEMPLATE, with the
# command TVK_COMMAND as the Exec line wants it. Runs when installing.

# A path of plain characters stands as it is; any other is quoted, with the
# characters that are special inside the quotes escaped, then every backslash
# doubled as the entry's string values want it, and % doubled.
if(TVK_COMMAND MATCHES "^[A-Za-z0-9/._+-]+$")
  set(TVK_EXEC "${TVK_COMMAND}")
else()
  string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" tvk_quoted "${TVK_COMMAND}")
  string(REPLACE "\\" "\\\\" tvk_quoted "${tvk_quoted}")
  string(REPLACE "%" "%%" tvk_quoted "${tvk_quoted}")
  set(TVK_EXEC "\"${tvk_quoted}\"")
endif()
configure_file("${TVK_DESKTOP_TEMPLATE}" "${TVK_DESKTOP_ENTRY}" @ONLY)
