// The version of every program, shown by --version: one for the project,
// set in project() of CMakeLists.txt, which passes it in as the compile
// definition PARHISTOS_VERSION (a string literal such as "1.0"); the
// packages are named after the same version. A build without it stops here.
#pragma once

#ifndef PARHISTOS_VERSION
#error "build with PARHISTOS_VERSION defined (CMakeLists.txt sets it from project())"
#endif

constexpr const char kVersion[] = PARHISTOS_VERSION;
