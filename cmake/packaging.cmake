# The Debian package. In a built Release or RelWithDebInfo tree, `cpack -G DEB` turns the
# install rules (lib/vornic/ with the executable and its data, the bin/ link, the desktop
# entry, the metainfo and the icons under share/) into vornic_<version>_<arch>.deb.
if(NOT VORNIC_BUILD_PROGRAM)
    return()
endif()

set(VORNIC_PACKAGE_MAINTAINER
    "vornic maintainers <maintainers@users.noreply.c-seed-c7e8a2eb.example>"
    CACHE STRING "The Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vornic)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "${VORNIC_PACKAGE_MAINTAINER}")
# A RelWithDebInfo build carries its debugging sections; an installed program has no use for them.
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "one-window electronic keyboard")
# CPack puts the summary first and indents the rest as the Debian policy wants; an empty line
# becomes the policy's " .".
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION [=[
Vornic shows 65 piano keys in one window. Drag the mouse across them, type
on the top row of the computer keyboard, or let it play its built-in song.

Every note goes out at once as a MIDI message, to a built-in General MIDI
synthesizer (FluidSynth) or to any ALSA or JACK MIDI port. Instrument,
transposition and velocity are chosen in the window.]=])

# The libraries (Qt, FluidSynth, RtMidi, JACK) come from dpkg-shlibdeps. What the program
# opens by name is declared here: the built-in synthesizer needs a General MIDI soundfont in
# /usr/share/sounds/sf2 (every sf2-soundfont-gm provider registers default-GM.sf2 there), and
# the window's labels are Chinese, drawn in WenQuanYi Micro Hei or, failing that, Noto Sans
# CJK; without either they are empty boxes.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "fluid-soundfont-gm | sf2-soundfont-gm, fonts-wqy-microhei | fonts-noto-cjk")
# Qt's Wayland platform plugin: without it a Wayland desktop runs the window through XWayland.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
# JACK MIDI ports need a running JACK server; ALSA ports and the synthesizer do not.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "jackd2")

# Only an optimized build without sanitizers is fit to install: a Debug build is slow, and a
# sanitizer build is slower still and stops on what its checks find, leaks in the libraries
# included (the tests give it suppressions, a user would not). cpack reads the file below
# before it installs anything, so such a build is refused with the reason instead.
set(vornic_packaged_build_types Release RelWithDebInfo)
set(vornic_package_refusal "")
if(VORNIC_SANITIZE)
    set(vornic_package_refusal "this build has VORNIC_SANITIZE=ON")
elseif(NOT CMAKE_BUILD_TYPE IN_LIST vornic_packaged_build_types)
    set(vornic_package_refusal "this build's CMAKE_BUILD_TYPE is '${CMAKE_BUILD_TYPE}'")
endif()
if(vornic_package_refusal)
    set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/CPackRefusal.cmake)
    file(CONFIGURE OUTPUT ${CPACK_PROJECT_CONFIG_FILE} CONTENT [=[
message(FATAL_ERROR "vornic is packaged only from a Release or RelWithDebInfo build without \
sanitizers; @vornic_package_refusal@. Configure a build directory with \
-DCMAKE_BUILD_TYPE=Release -DVORNIC_SANITIZE=OFF, build it, and run cpack there.")
]=] @ONLY)
else()
    file(REMOVE ${PROJECT_BINARY_DIR}/CPackRefusal.cmake)
endif()

include(CPack)
