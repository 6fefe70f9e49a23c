# tallyvox_sound_server_client(<exe>)
# Makes <exe> a client of the test sound server that tests/audio starts
# (fixture "pulseaudio"): the tests read its address from the state folder
# TALLYVOX_PULSE_STATE names, every test of <exe> requires the fixture, and
# the tests that talk to it (suites "SoundServer*", and the whole shuffled
# run) hold a lock on it, since some of them change its defaults.
set(pulseaudio_state ${CMAKE_CURRENT_BINARY_DIR}/pulseaudio)
macro(tallyvox_sound_server_client exe)
  target_compile_definitions(${exe} PRIVATE TALLYVOX_PULSE_STATE="${pulseaudio_state}")
  list(APPEND fixtures pulseaudio)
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
endmacro()
