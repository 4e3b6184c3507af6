# Fails when tallowmere-service carries any of the double's code: its knobs, its request log or the
# double itself. PROGRAM is the service's program. The service's rules must be found in it, so that
# a program without symbols cannot pass.
set(rules "tallowmere::ServiceRules::ServiceRules")
set(knobbed "tallowmere::(FakeService|DoubleRuleKnobs|DoubleKnobs|DoubleFault)|tallowmere::platform::DoubleFront")
execute_process(COMMAND nm -C ${PROGRAM} COMMAND grep -c -F ${rules} OUTPUT_VARIABLE found
                OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT found GREATER 0)
  message(FATAL_ERROR "${PROGRAM} shows no symbol of the service's rules: nothing to check")
endif()
execute_process(COMMAND nm -C ${PROGRAM} COMMAND grep -E ${knobbed} COMMAND head -n 5 OUTPUT_VARIABLE shown)
if(shown)
  message(FATAL_ERROR "tallowmere-service carries symbols of the double's knobs, among them:\n${shown}")
endif()
message(STATUS "tallowmere-service carries no knob of the double")
