# Debian's default compiler and linker flags with every hardening feature on, as dpkg-buildflags
# gives them to a package built with DEB_BUILD_MAINT_OPTIONS=hardening=+all (fortified functions,
# stack protector, control-flow protection, read-only relocations bound now, debug information for
# the -dbgsym package). They come before the build type's flags, so Release keeps its -O3.
# Only the tree the packages ship from takes them: they change how all of JUCE compiles.
option(TEVR_DEBIAN_BUILD_FLAGS "Compile and link with Debian's hardened default flags (dpkg-buildflags)" OFF)
set(TEVR_DEB_HOST_ARCH "" CACHE STRING "The Debian architecture the tree builds for (empty: this machine's)")

if(NOT TEVR_DEB_HOST_ARCH)
    execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE TEVR_DEB_HOST_ARCH
                    OUTPUT_STRIP_TRAILING_WHITESPACE)
endif()

if(TEVR_DEBIAN_BUILD_FLAGS)
    find_program(TEVR_DPKG_BUILDFLAGS dpkg-buildflags)
    if(NOT TEVR_DPKG_BUILDFLAGS)
        message(FATAL_ERROR "dpkg-buildflags not found: install the Debian package dpkg-dev")
    endif()

    # From the source folder: the flags map its path away (reproducible builds).
    foreach(kind CPPFLAGS CFLAGS CXXFLAGS LDFLAGS)
        execute_process(
            COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                    DEB_HOST_ARCH=${TEVR_DEB_HOST_ARCH} ${TEVR_DPKG_BUILDFLAGS} --get ${kind}
            WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
            OUTPUT_VARIABLE tevr_deb_${kind}
            OUTPUT_STRIP_TRAILING_WHITESPACE
            COMMAND_ERROR_IS_FATAL ANY)
    endforeach()

    string(APPEND CMAKE_C_FLAGS " ${tevr_deb_CPPFLAGS} ${tevr_deb_CFLAGS}")
    string(APPEND CMAKE_CXX_FLAGS " ${tevr_deb_CPPFLAGS} ${tevr_deb_CXXFLAGS}")
    foreach(kind EXE SHARED MODULE)
        string(APPEND CMAKE_${kind}_LINKER_FLAGS " ${tevr_deb_LDFLAGS}")
    endforeach()
endif()
