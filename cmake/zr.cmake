# zr_stage(TARGET <target> | FILES <file>... DESTINATION <absolute path> [RENAME <name>] [PROGRAMS])
# Installs into the system's fixed path and, at build time, copies the same
# thing into the embedded root ZR_ROOT so that tests run the installed layout.
function(zr_stage)
  cmake_parse_arguments(S "PROGRAMS" "TARGET;DESTINATION;RENAME" "FILES" ${ARGN})
  if(S_TARGET)
    install(TARGETS ${S_TARGET} DESTINATION "${S_DESTINATION}")
    if(ZR_ROOT)
      set(out "${ZR_ROOT}${S_DESTINATION}/$<TARGET_FILE_NAME:${S_TARGET}>")
      add_custom_command(TARGET ${S_TARGET} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E make_directory "${ZR_ROOT}${S_DESTINATION}"
        COMMAND ${CMAKE_COMMAND} -E copy "$<TARGET_FILE:${S_TARGET}>" "${out}"
        VERBATIM)
    endif()
    return()
  endif()
  foreach(f IN LISTS S_FILES)
    get_filename_component(abs "${f}" ABSOLUTE)
    if(S_RENAME)
      set(name "${S_RENAME}")
    else()
      get_filename_component(name "${f}" NAME)
    endif()
    if(S_PROGRAMS)
      install(PROGRAMS "${abs}" DESTINATION "${S_DESTINATION}" RENAME "${name}")
    else()
      install(FILES "${abs}" DESTINATION "${S_DESTINATION}" RENAME "${name}")
    endif()
    if(ZR_ROOT)
      set(out "${ZR_ROOT}${S_DESTINATION}/${name}")
      string(MAKE_C_IDENTIFIER "${out}" id)
      add_custom_command(OUTPUT "${out}"
        COMMAND ${CMAKE_COMMAND} -E make_directory "${ZR_ROOT}${S_DESTINATION}"
        COMMAND ${CMAKE_COMMAND} -E copy "${abs}" "${out}"
        DEPENDS "${abs}" VERBATIM)
      add_custom_target(stage_${id} ALL DEPENDS "${out}")
    endif()
  endforeach()
endfunction()

# zr_stage_group(<target>): a target standing for every file this folder stages.
function(zr_stage_group target)
  add_custom_target(${target})
  get_property(targets DIRECTORY PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t IN LISTS targets)
    if(t MATCHES "^stage_")
      add_dependencies(${target} ${t})
    endif()
  endforeach()
endfunction()

# zr_add_gtest(<name> SOURCES <src>... LIBS <lib>...)
function(zr_add_gtest name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    ZR_SOURCE_DIR="${CMAKE_SOURCE_DIR}" ZR_BINARY_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()

# The driver reads its queue's PPD through libcups' PPD API, which libcups
# marks deprecated; the system has no other way to the PPD's groups and code.
function(zr_uses_ppd_api target)
  target_compile_options(${target} PRIVATE -Wno-deprecated-declarations)
endfunction()

# zr_link_model_table(<program>): the family's model table goes into the
# program whole, whether or not the program calls it yet; linked as a plain
# archive, a program that calls none of it would carry none of it.
function(zr_link_model_table program)
  target_link_libraries(${program} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,zr_models>")
endfunction()
