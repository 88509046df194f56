# The state fuzzer: arbitrary bytes restored into a prepared processor. ctest runs it for a bounded
# time from the committed seeds (TEVR_FUZZ_STATE_SECONDS), with a fixed seed so that a test run is
# repeatable (make fuzz explores afresh); run-fuzz-target.sh runs it for as long as asked.
tevr_add_executable(tevr_fuzz_state ${CMAKE_CURRENT_LIST_DIR}/StateFuzzer.cpp)
target_link_options(tevr_fuzz_state PRIVATE -fsanitize=fuzzer)

set(TEVR_FUZZ_STATE_SECONDS 60 CACHE STRING "Seconds that ctest fuzzes the state")
add_test(NAME tevr_fuzz_state
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/run-fuzz-target.sh $<TARGET_FILE:tevr_fuzz_state>
            ${CMAKE_CURRENT_LIST_DIR}/seeds/tevr_fuzz_state ${TEVR_FUZZ_STATE_SECONDS} -seed=1)
set_tests_properties(tevr_fuzz_state PROPERTIES TIMEOUT 300)
