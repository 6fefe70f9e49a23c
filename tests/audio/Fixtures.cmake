# The sound tests run against a PulseAudio daemon of their own with the null
# sinks A and B: the fixture "pulseaudio" starts it before the first of them
# and stops it after the last (see tests/common/SoundServerClient.cmake); the
# other audio tests run freely.
include(${CMAKE_SOURCE_DIR}/tests/common/SoundServerClient.cmake)
add_test(NAME pulseaudio_start
         COMMAND ${CMAKE_SOURCE_DIR}/scripts/test-pulseaudio.sh start ${pulseaudio_state})
add_test(NAME pulseaudio_stop
         COMMAND ${CMAKE_SOURCE_DIR}/scripts/test-pulseaudio.sh stop ${pulseaudio_state})
set_tests_properties(pulseaudio_start PROPERTIES FIXTURES_SETUP pulseaudio TIMEOUT 60
                     RESOURCE_LOCK pulseaudio)
set_tests_properties(pulseaudio_stop PROPERTIES FIXTURES_CLEANUP pulseaudio TIMEOUT 60
                     RESOURCE_LOCK pulseaudio)
set(fixtures)
tallyvox_sound_server_client(${exe})

# Stand-ins for the optional BASS library and its plug-ins, built from our
# own code: a complete core, a core that lacks one function, a plug-in with
# every stream function and one that lacks one. The tests copy them into
# folders under the names the loader looks for.
set(fakebass_dir ${CMAKE_CURRENT_BINARY_DIR}/fakebass)
function(tallyvox_fake_bass target)
  add_library(${target} SHARED ${CMAKE_CURRENT_SOURCE_DIR}/audio/fakebass/${ARGN})
  set_target_properties(${target} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${fakebass_dir} NO_SONAME ON
                        CXX_VISIBILITY_PRESET hidden)
  add_dependencies(${exe} ${target})
endfunction()
tallyvox_fake_bass(fakebass_core FakeBassCore.cpp)
tallyvox_fake_bass(fakebass_core_incomplete FakeBassCore.cpp)
target_compile_definitions(fakebass_core_incomplete PRIVATE FAKEBASS_WITHOUT_RECORD_START)
tallyvox_fake_bass(fakebass_plugin FakeBassPlugin.cpp)
tallyvox_fake_bass(fakebass_plugin_incomplete FakeBassPlugin.cpp)
target_compile_definitions(fakebass_plugin_incomplete PRIVATE FAKEBASS_WITHOUT_URL)
target_compile_definitions(${exe} PRIVATE TALLYVOX_FAKEBASS_DIR="${fakebass_dir}")
