# Fails when tallowmere-service carries any of the double's code: its knobs, its request log or the
# double itself. PROGRAM is the service's program; BUILD_DIR the build folder, whose shared libraries
# the program loads are read with it (the test build links core's areas so). The service's rules
# must be found, so that a program without symbols cannot pass.
set(rules "tallowmere::ServiceRules::ServiceRules")
set(knobbed "tallowmere::(FakeService|DoubleRuleKnobs|DoubleKnobs|DoubleFault)|tallowmere::platform::DoubleFront")
set(files ${PROGRAM})
execute_process(COMMAND ${CMAKE_COMMAND} -E env LD_TRACE_LOADED_OBJECTS=1 ${PROGRAM} OUTPUT_VARIABLE loaded)
string(REGEX MATCHALL "=> [^ \n]+" loaded "${loaded}")
foreach(entry ${loaded})
  string(REPLACE "=> " "" library "${entry}")
  file(REAL_PATH ${library} library)
  if(BUILD_DIR AND library MATCHES "^${BUILD_DIR}/")
    list(APPEND files ${library})
  endif()
endforeach()
# One reading of the symbols (demangling them is most of the check's time): each name either pattern
# finds, once.
execute_process(COMMAND nm -C ${files} COMMAND grep -o -E "${rules}|${knobbed}" COMMAND sort -u
                OUTPUT_VARIABLE found)
string(FIND "${found}" "${rules}" rules_at)
if(rules_at EQUAL -1)
  message(FATAL_ERROR "${PROGRAM} shows no symbol of the service's rules: nothing to check")
endif()
string(REPLACE "${rules}\n" "" shown "${found}")
if(shown)
  message(FATAL_ERROR "tallowmere-service carries symbols of the double's knobs, among them:\n${shown}")
endif()
list(LENGTH files count)
math(EXPR count "${count} - 1")
message(STATUS "tallowmere-service carries no knob of the double (read with the ${count} libraries of the build it loads)")
