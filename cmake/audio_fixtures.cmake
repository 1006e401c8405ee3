# Copies the audio fixtures into fixtures/audio beside the programs, where the playlist tests
# and the metadata benchmark look for them. Included by both; the target exists once.
include_guard(GLOBAL)

file(GLOB velmoraAudioFixtureSources CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/tests/playlist/fixtures/audio/*)
set(velmoraAudioFixtureCopies)
foreach(source IN LISTS velmoraAudioFixtureSources)
  get_filename_component(name ${source} NAME)
  set(copy ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/fixtures/audio/${name})
  add_custom_command(OUTPUT ${copy}
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${copy}
    DEPENDS ${source}
    VERBATIM)
  list(APPEND velmoraAudioFixtureCopies ${copy})
endforeach()
add_custom_target(audio_fixtures DEPENDS ${velmoraAudioFixtureCopies})
