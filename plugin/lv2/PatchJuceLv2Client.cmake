# Writes our copy of JUCE's LV2 client: Debian's source with our patch applied (cmake -P, at build
# time). The source ships with CRLF line ends; the patch is written against LF ones.
#   -DSOURCE=<JUCE's juce_LV2_Client.cpp> -DPATCH=<patch> -DOUTPUT=<patched copy>
file(READ "${SOURCE}" text)
string(REPLACE "\r\n" "\n" text "${text}")
file(WRITE "${OUTPUT}.orig" "${text}")

execute_process(
    COMMAND patch --batch --silent --fuzz=0 --output=${OUTPUT}.new ${OUTPUT}.orig ${PATCH}
    RESULT_VARIABLE status)
file(REMOVE "${OUTPUT}.orig")

if(NOT status EQUAL 0)
    file(REMOVE "${OUTPUT}.new")
    message(FATAL_ERROR "${PATCH} does not apply to ${SOURCE}: JUCE changed, update the patch")
endif()

file(RENAME "${OUTPUT}.new" "${OUTPUT}")
