# What a user gets: the install rules and the packages, over one list of the
# programs (ph_programs). Included at the end of CMakeLists.txt, after every
# program target is defined.
#
#   cmake --install BUILD --prefix DIR   DIR/bin: the programs;
#                                        DIR/share/doc/parhistos: README.md
#                                        and the example run (Linux builds)
#   cpack -G DEB (Linux build)           parhistos_<version>_amd64.deb
#   cpack -G ZIP (32-bit Windows build)  parhistos-<version>-win32.zip: the
#                                        .exe files and README.txt (CR LF),
#                                        flat in one top folder
# scripts/package.sh builds both; tests/package checks what they hold.
include(GNUInstallDirs)

set(ph_programs parhistos50 parhistos40 parhistos-report)

# Builds every program and nothing else: the cross builds of the tests and
# scripts/package.sh build this target.
add_custom_target(deliverables)
add_dependencies(deliverables ${ph_programs})

# Installing or packaging never starts a build (CPack would otherwise build
# the whole tree, cross builds included, from inside a test).
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)

if(WIN32)
  # A Windows user unpacks one folder: the programs and README.txt side by
  # side, so that a data folder can be dropped onto a program.
  set(ph_bindir .)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/README-win32.txt.in
    ${PROJECT_BINARY_DIR}/README.txt @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${PROJECT_BINARY_DIR}/README.txt DESTINATION .)
else()
  set(ph_bindir ${CMAKE_INSTALL_BINDIR})
  install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
  install(DIRECTORY examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
endif()
install(TARGETS ${ph_programs} RUNTIME DESTINATION ${ph_bindir})

set(CPACK_PACKAGE_NAME parhistos)
set(CPACK_PACKAGE_VENDOR "parhistos developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "histogram plot data from the output of a sampling run")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_STRIP_FILES TRUE)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME parhistos-${PROJECT_VERSION}-win32)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # parhistos_<version>_<architecture>.deb
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "parhistos developers <parhistos@localhost>")
  set(CPACK_DEBIAN_PACKAGE_SECTION science)
  # The dependencies are what the programs link, as dpkg-shlibdeps finds them
  # (the C library and the C++ runtime), each with the lowest version whose
  # symbols they use: the Debian way, and right on any release built on.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # The long text; CPack puts the summary line before it and indents it.
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION [=[parhistos50 and parhistos40 read a sampling run's data folder (Init.d and
1.Par: sweeps of k components, three real parameters each) and, for every
component count k, write the histograms of the 3k parameters of the sweeps
with k components, as step polylines, to ParHistos.d (50 or 40 bins per
histogram).
.
parhistos-report turns ParHistos.d into ParHistos.html, a self-contained
page of the histograms for any web browser.]=])  # ".": a blank line
endif()
include(CPack)

if(PARHISTOS_TESTS)
  add_subdirectory(tests/package)
endif()
