# velmora_add_fixtures(TARGET SOURCE_DIR DESTINATION): a target that copies every file of
# SOURCE_DIR into fixtures/DESTINATION beside the programs, where tests and benchmarks look.
include_guard(GLOBAL)

function(velmora_add_fixtures target sourceDir destination)
  file(GLOB sources CONFIGURE_DEPENDS ${sourceDir}/*)
  set(copies)
  foreach(source IN LISTS sources)
    get_filename_component(name ${source} NAME)
    set(copy ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/fixtures/${destination}/${name})
    add_custom_command(OUTPUT ${copy}
      COMMAND ${CMAKE_COMMAND} -E copy ${source} ${copy}
      DEPENDS ${source}
      VERBATIM)
    list(APPEND copies ${copy})
  endforeach()
  add_custom_target(${target} DEPENDS ${copies})
endfunction()
