# What a user gets: the install rules and the packages, over one list of the
# programs (ph_programs). Included at the end of CMakeLists.txt, after every
# program target is defined.
#
#   cmake --install BUILD --prefix DIR   DIR/bin: the programs;
#                                        DIR/share/doc/parhistos: README.md
#                                        and docs/, the example run;
#                                        DIR/share/man/man1: the manual pages
#                                        (Linux builds)
#   cpack -G DEB (Linux build)           parhistos_<version>_amd64.deb: the
#                                        same under /usr, with Debian's
#                                        copyright file and changelog.gz
#   cpack -G ZIP (32-bit Windows build)  parhistos-<version>-win32.zip: the
#                                        .exe files, README.txt and
#                                        LICENSE.txt (CR LF), flat in one
#                                        top folder
# scripts/package.sh builds both; tests/package checks what they hold.
include(GNUInstallDirs)

set(ph_programs parhistos50 parhistos40 parhistos-report)

# Builds what the packages hold and nothing else: every program and, in a
# Linux build, the manual pages and Debian's documentation files. The cross
# builds of the tests and scripts/package.sh build this target.
add_custom_target(deliverables)
add_dependencies(deliverables ${ph_programs})

# Installing or packaging never starts a build (CPack would otherwise build
# the whole tree, cross builds included, from inside a test).
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)

# The date of this version's release, from its section "## VERSION (DATE)"
# of CHANGELOG.md (the one place a release is dated): the manual pages show
# it, and the .deb's changelog signs each release with its own.
string(REPLACE "." "\\." ph_version_pattern "${PROJECT_VERSION}")
file(STRINGS ${PROJECT_SOURCE_DIR}/CHANGELOG.md ph_release_heading
  REGEX "^## ${ph_version_pattern} \\([0-9-]+\\)$")
if(NOT ph_release_heading MATCHES "\\(([0-9]+-[0-9]+-[0-9]+)\\)$")
  message(FATAL_ERROR "CHANGELOG.md has no section '## ${PROJECT_VERSION} (YYYY-MM-DD)' for the version of project()")
endif()
set(ph_release_date ${CMAKE_MATCH_1})
# Read here, not only at build time: a change configures again.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_SOURCE_DIR}/LICENSE)
# The package's maintainer, in the .deb's control file and changelog.
set(ph_maintainer "parhistos developers <parhistos@parhistos.invalid>")

# The manual pages, from docs/man: parhistos.1.in makes the page of each
# plot program (its name and bin count filled in), parhistos-report.1.in the
# report's. Each is gzipped at build time (-n: no name or time stamp inside,
# so a build gives the same bytes) and installed to share/man/man1.
function(ph_add_manpages)
  set(man_dir ${PROJECT_BINARY_DIR}/man)
  set(pages)
  foreach(page parhistos50:50:parhistos40 parhistos40:40:parhistos50 parhistos-report)
    string(REPLACE ":" ";" fields ${page})
    list(GET fields 0 PROGRAM)
    string(TOUPPER ${PROGRAM} PROGRAM_UPPER)
    set(source parhistos-report.1.in)
    if(NOT PROGRAM STREQUAL "parhistos-report")
      list(GET fields 1 BINS)
      list(GET fields 2 OTHER)
      set(source parhistos.1.in)
    endif()
    set(PARHISTOS_MAN_DATE ${ph_release_date})
    configure_file(${PROJECT_SOURCE_DIR}/docs/man/${source} ${man_dir}/${PROGRAM}.1 @ONLY)
    add_custom_command(OUTPUT ${man_dir}/${PROGRAM}.1.gz
      COMMAND gzip -9nkf ${PROGRAM}.1
      WORKING_DIRECTORY ${man_dir}
      DEPENDS ${man_dir}/${PROGRAM}.1
      COMMENT "Manual page ${PROGRAM}.1.gz"
      VERBATIM)
    list(APPEND pages ${man_dir}/${PROGRAM}.1.gz)
  endforeach()
  add_custom_target(manpages ALL DEPENDS ${pages})
  add_dependencies(deliverables manpages)
  install(FILES ${pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()

# Debian's files in the documentation folder: copyright in the
# machine-readable format, its licence text made from LICENSE (the one
# copy), and changelog.gz, CHANGELOG.md in the Debian changelog format.
function(ph_add_debian_docs)
  file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
  string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" line "${licence}")
  set(ph_copyright ${CMAKE_MATCH_1})
  # The text from its first paragraph on; each line indented by one space,
  # each empty line a lone "." as the format wants.
  string(FIND "${licence}" "Permission is hereby granted" start)
  string(SUBSTRING "${licence}" ${start} -1 text)
  string(STRIP "${text}" text)
  string(REPLACE "\n\n" "\n.\n" text "${text}")
  string(REPLACE "\n" "\n " text "${text}")
  set(ph_license_text " ${text}")
  configure_file(${PROJECT_SOURCE_DIR}/cmake/copyright.in ${PROJECT_BINARY_DIR}/copyright @ONLY)
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/changelog.gz
    COMMAND sh ${PROJECT_SOURCE_DIR}/cmake/debian-changelog.sh
      ${PROJECT_SOURCE_DIR}/CHANGELOG.md "${ph_maintainer}" changelog
    COMMAND gzip -9nf changelog
    WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
    DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_SOURCE_DIR}/cmake/debian-changelog.sh
    COMMENT "changelog.gz"
    VERBATIM)
  add_custom_target(debian_docs ALL DEPENDS ${PROJECT_BINARY_DIR}/changelog.gz)
  add_dependencies(deliverables debian_docs)
  install(FILES ${PROJECT_BINARY_DIR}/copyright ${PROJECT_BINARY_DIR}/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DOCDIR})
endfunction()

if(WIN32)
  # A Windows user unpacks one folder: the programs and README.txt side by
  # side, so that a data folder can be dropped onto a program, and the
  # example run.
  set(ph_bindir .)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/README-win32.txt.in
    ${PROJECT_BINARY_DIR}/README.txt @ONLY NEWLINE_STYLE CRLF)
  configure_file(${PROJECT_SOURCE_DIR}/LICENSE
    ${PROJECT_BINARY_DIR}/LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${PROJECT_BINARY_DIR}/README.txt ${PROJECT_BINARY_DIR}/LICENSE.txt
    DESTINATION .)
  # The example run, to try the programs on at once, examples\run1, and the
  # example chains to compare, examples\chains.
  install(DIRECTORY examples/run1 examples/chains DESTINATION examples)
else()
  set(ph_bindir ${CMAKE_INSTALL_BINDIR})
  install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
  install(DIRECTORY docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs
    FILES_MATCHING PATTERN "*.md" PATTERN "*.png" PATTERN man EXCLUDE)
  install(DIRECTORY examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
  ph_add_manpages()
  ph_add_debian_docs()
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
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ph_maintainer}")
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
