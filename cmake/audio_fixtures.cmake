# The audio fixtures in fixtures/audio beside the programs, for the playlist tests and the
# metadata benchmark. Included by both; the target exists once.
include_guard(GLOBAL)
include(${CMAKE_CURRENT_LIST_DIR}/fixtures.cmake)
velmora_add_fixtures(audio_fixtures ${PROJECT_SOURCE_DIR}/tests/playlist/fixtures/audio audio)
