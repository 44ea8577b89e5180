# Windows resources of every program: an application manifest (run as the
# user, the Windows versions it is made for, long paths) and a version
# resource (product name, the program's description, the project version),
# compiled with mingw's windres (CMAKE_RC_COMPILER of the toolchain files).
# Included by CMakeLists.txt in Windows builds only.
enable_language(RC)

# The version as Windows wants it: four numbers, the missing ones 0.
set(ph_res_parts ${PROJECT_VERSION_MAJOR} ${PROJECT_VERSION_MINOR} ${PROJECT_VERSION_PATCH} ${PROJECT_VERSION_TWEAK})
set(ph_res_numbers "")
foreach(part IN LISTS ph_res_parts)
  if(part STREQUAL "")
    set(part 0)
  endif()
  list(APPEND ph_res_numbers ${part})
endforeach()
list(SUBLIST ph_res_numbers 0 4 ph_res_numbers)
list(JOIN ph_res_numbers "," ph_res_version_commas)
list(JOIN ph_res_numbers "." ph_res_version_dots)
set(ph_res_company "parhistos developers")

# Gives `target` the resources of the program `program` (its .exe name
# without .exe), described in the file's Properties as `description`.
function(ph_windows_resource target program description)
  set(ph_res_program ${program})
  set(ph_res_description ${description})
  set(ph_res_manifest ${CMAKE_CURRENT_BINARY_DIR}/${target}.manifest)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/windows.manifest.in ${ph_res_manifest} @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/windows-resource.rc.in
    ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc @ONLY)
  target_sources(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
  # windres reads the manifest: a changed manifest rebuilds the resources.
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${target}.rc PROPERTIES
    OBJECT_DEPENDS ${ph_res_manifest})
endfunction()
