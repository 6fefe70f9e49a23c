# The sound tests run against a PulseAudio daemon of their own with the null
# sinks A and B: the fixture "pulseaudio" starts it before the first of them
# and stops it after the last; the tests read its address from the state
# folder. The tests that talk to it (suites "SoundServer*", and the whole
# shuffled run) hold a lock on it, since some of them change its defaults;
# the other audio tests run freely.
set(pulseaudio_state ${CMAKE_CURRENT_BINARY_DIR}/pulseaudio)
add_test(NAME pulseaudio_start
         COMMAND ${CMAKE_SOURCE_DIR}/scripts/test-pulseaudio.sh start ${pulseaudio_state})
add_test(NAME pulseaudio_stop
         COMMAND ${CMAKE_SOURCE_DIR}/scripts/test-pulseaudio.sh stop ${pulseaudio_state})
set_tests_properties(pulseaudio_start PROPERTIES FIXTURES_SETUP pulseaudio TIMEOUT 60
                     RESOURCE_LOCK pulseaudio)
set_tests_properties(pulseaudio_stop PROPERTIES FIXTURES_CLEANUP pulseaudio TIMEOUT 60
                     RESOURCE_LOCK pulseaudio)
target_compile_definitions(${exe} PRIVATE TALLYVOX_PULSE_STATE="${pulseaudio_state}")
set(fixtures pulseaudio)
# The discovered test list exists only once ctest reads the discovery
# script, so the lock is set by a script of its own that runs after it.
set(pulseaudio_locks ${CMAKE_CURRENT_BINARY_DIR}/${exe}_pulseaudio_locks.cmake)
file(GENERATE OUTPUT ${pulseaudio_locks} CONTENT
"foreach(test IN LISTS ${exe}_TESTS)
  if(test MATCHES \"^SoundServer\")
    set_tests_properties(\${test} PROPERTIES RESOURCE_LOCK pulseaudio)
  endif()
endforeach()
")
# A deferred call reads its variables when it runs: the names go in now.
cmake_language(EVAL CODE "
  cmake_language(DEFER CALL set_property DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES
                 [[${pulseaudio_locks}]])
  cmake_language(DEFER CALL set_tests_properties [[${exe}.whole_shuffled]]
                 PROPERTIES RESOURCE_LOCK pulseaudio)")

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
