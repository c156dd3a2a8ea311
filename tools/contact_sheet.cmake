# Records one headless saver run per intro kind and tiles every 20th frame into
# OUT/contact-sheet.png. Run by the contact_sheet target with SAVER, SHEET, OUT, KINDS and TICKS.
foreach(var SAVER SHEET OUT KINDS TICKS)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "contact_sheet.cmake needs -D${var}=...")
  endif()
endforeach()

set(profile "${OUT}/profile")
file(MAKE_DIRECTORY "${profile}")
# The instance lock then lies in the private profile folder, so a saver running on the desktop
# does not make the recording end at once; leaks are not what this run is about.
set(ENV{XDG_RUNTIME_DIR})
set(ENV{ASAN_OPTIONS} "detect_leaks=0")

set(dirs)
foreach(kind IN LISTS KINDS)
  set(frames "${OUT}/frames/intro-${kind}")
  file(REMOVE_RECURSE "${frames}")
  file(MAKE_DIRECTORY "${frames}")
  file(WRITE "${profile}/control.ini" "[Screen Saver.Korvane]\nintroType=${kind}\n")
  execute_process(
    COMMAND "${SAVER}" --backend=headless --seed=7 --ticks=${TICKS} "--record=${frames}"
            "--profile-dir=${profile}" /s
    RESULT_VARIABLE rc)
  file(GLOB written "${frames}/frame-*.png")
  list(LENGTH written count)
  if(NOT rc EQUAL 0 OR NOT count EQUAL TICKS)
    message(FATAL_ERROR "saver run with introType=${kind} ended with ${rc} after ${count} of ${TICKS} frames")
  endif()
  list(APPEND dirs "${frames}")
endforeach()

execute_process(
  COMMAND "${SHEET}" --every=20 --shrink=4 --columns=4 "${OUT}/contact-sheet.png" ${dirs}
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "korvane-contact-sheet ended with ${rc}")
endif()
message(STATUS "Wrote ${OUT}/contact-sheet.png")
