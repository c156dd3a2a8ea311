# cmake -DPROGRAM=... -DPROGRAM_NAME=... -DVERSION=... -DDOC_DIR=... -DTEMPLATES=... -DOUT=... -P generate.cmake
#
# Reads the module definition (--module-info) and the options (--help) from the built program
# and fills the templates KORVANE_*.in with them:
#   @PROGRAM_NAME@ @VERSION@    the executable's name and the version
#   @DOC_DIR@                   where the manual and the headless guide are installed
#   @MODULE_NAME@ @MODULE_DESCRIPTION@ @MODULE_LABEL@ @MODULE_ICON@ ...   one per --module-info key
#   @MODULE_EXPORTS_MAN@        the exports as man page lines
#   @OPTIONS_MAN@               the options of --help as man page paragraphs
#   @XML_LABEL@                 the label escaped for XML
set(ENV{ASAN_OPTIONS} detect_leaks=0)  # a sanitizer build runs here too

function(run_program out)
  execute_process(COMMAND ${PROGRAM} ${ARGN} OUTPUT_VARIABLE text ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} ${ARGN} failed (${rc}): ${err}")
  endif()
  string(REPLACE ";" "\\;" text "${text}")
  string(REPLACE "\n" ";" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Text for roff: backslashes and minus signs escaped, no line starting with a control character.
function(man_escape out text)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  string(REGEX REPLACE "^([.'])" "\\\\&\\1" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(xml_escape out text)
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE ">" "&gt;" text "${text}")
  string(REPLACE "\"" "&quot;" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

run_program(info_lines --module-info)
set(MODULE_EXPORTS_MAN "")
foreach(line IN LISTS info_lines)
  if(line MATCHES "^@([0-9]+) (.+)$")
    string(APPEND MODULE_EXPORTS_MAN ".TP\n.B ${CMAKE_MATCH_2}\nordinal ${CMAKE_MATCH_1}\n")
  elseif(line MATCHES "^([a-z]+) (.*)$")
    string(TOUPPER "${CMAKE_MATCH_1}" key)
    set(MODULE_${key} "${CMAKE_MATCH_2}")
  endif()
endforeach()
foreach(required NAME DESCRIPTION LABEL ICON)
  if(NOT DEFINED MODULE_${required})
    message(FATAL_ERROR "--module-info gave no ${required}")
  endif()
endforeach()
xml_escape(XML_LABEL "${MODULE_LABEL}")
man_escape(MAN_LABEL "${MODULE_LABEL}")
man_escape(MAN_DESCRIPTION "${MODULE_DESCRIPTION}")
man_escape(MAN_MODULE_NAME "${MODULE_NAME}")

# --help: a line "  -NAMES  TEXT" starts an option; NAMES runs to the first two blanks in a row
# and may hold single blanks and commas ("--window-id=ID, --window-id ID"); TEXT may also start
# on the next line. A line indented deeper continues the option's text; any other line (a blank
# one, a paragraph) ends the list's current option.
run_program(help_lines --help)
set(OPTIONS_MAN "")
set(option "")      # the option being read, for messages
set(has_text TRUE)  # whether it has text yet
foreach(line IN LISTS help_lines)
  if(line MATCHES "^  -")
    if(NOT has_text)
      message(FATAL_ERROR "--help: the option '${option}' has no text")
    endif()
    string(SUBSTRING "${line}" 2 -1 rest)
    string(FIND "${rest}" "  " gap)
    if(gap EQUAL -1)
      set(option "${rest}")
      set(text "")
    else()
      string(SUBSTRING "${rest}" 0 ${gap} option)
      string(SUBSTRING "${rest}" ${gap} -1 text)
      string(STRIP "${text}" text)
    endif()
    man_escape(name "${option}")
    string(APPEND OPTIONS_MAN ".TP\n.B ${name}\n")
    set(has_text FALSE)
    if(NOT text STREQUAL "")
      man_escape(text "${text}")
      string(APPEND OPTIONS_MAN "${text}\n")
      set(has_text TRUE)
    endif()
  elseif(NOT option STREQUAL "" AND line MATCHES "^    +([^ ].*)$")
    man_escape(text "${CMAKE_MATCH_1}")
    string(APPEND OPTIONS_MAN "${text}\n")
    set(has_text TRUE)
  else()
    if(NOT has_text)
      message(FATAL_ERROR "--help: the option '${option}' has no text")
    endif()
    set(option "")
  endif()
endforeach()
if(NOT has_text)
  message(FATAL_ERROR "--help: the option '${option}' has no text")
endif()
if(OPTIONS_MAN STREQUAL "")
  message(FATAL_ERROR "--help listed no options")
endif()

foreach(file korvane-bitmap6.desktop korvane-bitmap6.xml korvane-bitmap6.6)
  configure_file(${TEMPLATES}/${file}.in ${OUT}/${file} @ONLY)
endforeach()
