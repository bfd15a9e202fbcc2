# The layer check on fixture trees: one small tree that passes, and one case a
# row, each the same tree plus one file, with what the check must say (a
# regular expression) or PASS. Run with -DCHECK=<check_layers.cmake>
# -DWORK_DIR=<scratch folder>.
cmake_minimum_required(VERSION 3.25)

# A tree that keeps every rule: each layer includes its own and lower ones,
# platform files include platform headers, tests include anything.
set(clean_tree
  "base/text.h|#include <string>\\n"
  "base/unique_fd_posix.h|#include <unistd.h>\\n#include \"base/owner.h\"\\n"
  "base/owner.h|#include <utility>\\n"
  "transcoder/process.h|#include \"base/text.h\"\\n"
  "transcoder/pipe.h|#include \"base/text.h\"\\n"
  "transcoder/process_posix.cpp|#include <sys/wait.h>\\n#include \"base/unique_fd_posix.h\"\\n#include \"process.h\"\\n"
  "toolkit/toolkit.h|#include \"base/text.h\"\\n"
  "toolkit/gtk/button_gtk.cpp|#include <gtk/gtk.h>\\n#include \"toolkit/toolkit.h\"\\n"
  "job/form.h|#include <memory>\\n#include \"base/text.h\"\\n#include \"toolkit/toolkit.h\"\\n#include \"transcoder/process.h\"\\n"
  "window/main.cpp|#include \"build_settings.h\"\\n#include \"job/form.h\"\\n#include \"transcoder/process.h\"\\n"
  "front/front.cpp|#include \"base/text.h\"\\n#include \"transcoder/process.h\"\\n"
  "tests/job/form_test.cpp|#include <gtest/gtest.h>\\n#include \"job/form.h\"\\n#include \"support/fake.h\"\\n"
  "tests/support/fake.h|#include \"window/main.cpp\"\\n"
  "build/generated.cpp|#include \"job/nowhere.h\"\\n"
  "out/CMakeCache.txt|\\n"
  "out/generated.cpp|#include <windows.h>\\n"
)

# name | the added file | its text | PASS or what the check says. In a text,
# <semi>, <open> and <close> stand for ';', '[' and ']'.
set(cases
  "clean tree|base/more.h|#include \"base/text.h\"\\n|PASS"
  "upward include|base/bad.h|#include <string>\\nint a{0}<semi> int b<open>2<close><semi>\\n#include \"job/form.h\"\\n|base/bad.h:3: #include \"job/form.h\": base/ may include only base/"
  "job reaches past the interfaces|job/bad.cpp|#include \"transcoder/pipe.h\"\\n|job/bad.cpp:1: #include \"transcoder/pipe.h\": job/ may include only job/, base/, toolkit/toolkit.h, transcoder/files.h, transcoder/process.h"
  "shared code includes a platform file|window/layout.cpp|#include \"base/unique_fd_posix.h\"\\n|window/layout.cpp:1: .*shared code includes no platform file [(]base/unique_fd_posix.h[)]"
  "job includes a toolkit backend|job/bad.h|#include \"toolkit/gtk/button_gtk.cpp\"\\n|job/bad.h:1: .*platform file"
  "job includes an outside header|job/bad.h|#include <gtest/gtest.h>\\n|job/bad.h:1: #include <gtest/gtest.h>: job/ includes nothing but the C[+][+] standard library"
  "platform header in shared code|transcoder/files.cpp|#include <string>\\n#include <unistd.h>\\n|transcoder/files.cpp:2: #include <unistd.h>: shared code .* includes no platform or outside header"
  "platform header in a shared test|tests/job/other_test.cpp|#include <windows.h>\\n|tests/job/other_test.cpp:1: .*includes no platform or outside header"
  "program includes a test|front/bad.cpp|#include \"tests/support/fake.h\"\\n|front/bad.cpp:1: #include \"tests/support/fake.h\": front/ may include only front/, transcoder/, base/"
  "toolkit includes the transcoder layer|toolkit/gtk/bad_gtk.cpp|#include \"transcoder/process.h\"\\n|toolkit/gtk/bad_gtk.cpp:1: .*toolkit/ may include only toolkit/, base/"
  "header nowhere in the tree|transcoder/bad.cpp|#include \"transcoder/gone.h\"\\n|transcoder/bad.cpp:1: .*nowhere in the tree"
  "unknown folder|gadgets/gadget.cpp|int gadget,\\n|gadgets/: a folder of sources that the layer table does not know"
)

set(failures "")
set(index 0)
foreach(row IN LISTS cases)
  string(REPLACE "|" ";" fields "${row}")
  list(GET fields 0 name)
  list(GET fields 1 added)
  list(GET fields 2 text)
  list(GET fields 3 expected)
  math(EXPR index "${index} + 1")
  set(tree "${WORK_DIR}/case${index}")
  file(REMOVE_RECURSE "${tree}")
  foreach(entry IN LISTS clean_tree ITEMS "${added}|${text}")
    string(FIND "${entry}" "|" bar)
    string(SUBSTRING "${entry}" 0 ${bar} path)
    math(EXPR from "${bar} + 1")
    string(SUBSTRING "${entry}" ${from} -1 content)
    string(REPLACE "\\n" "\n" content "${content}")
    # What a CMake list cannot carry: ';' and brackets.
    string(REPLACE "<semi>" ";" content "${content}")
    string(REPLACE "<open>" "[" content "${content}")
    string(REPLACE "<close>" "]" content "${content}")
    file(WRITE "${tree}/${path}" "${content}")
  endforeach()
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${tree} -P ${CHECK}
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  string(REGEX REPLACE "\n *" " " said "${out}")
  if(expected STREQUAL "PASS")
    if(NOT result EQUAL 0)
      string(APPEND failures "\n  ${name}: the check failed a tree that keeps the rules:\n${out}")
    endif()
  elseif(result EQUAL 0)
    string(APPEND failures "\n  ${name}: the check passed it")
  elseif(NOT said MATCHES "${expected}")
    string(APPEND failures "\n  ${name}: expected \"${expected}\", the check said:\n${out}")
  else()
    message(STATUS "${name}: caught")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "The layer check misjudged:${failures}")
endif()
message(STATUS "the layer check catches every case and passes the clean tree")
