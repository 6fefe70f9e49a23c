# The settings window lists and tries the databases of the MariaDB server that
# the database tests start (fixture "mariadb", set up in tests/database).
set(mariadb_state ${CMAKE_CURRENT_BINARY_DIR}/mariadb)
target_sources(${exe} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/database/DBTestServer.cpp)
target_compile_definitions(${exe} PRIVATE TALLYVOX_MARIADB_STATE="${mariadb_state}")
set(fixtures mariadb)

# The start-up tests run the program itself.
target_compile_definitions(${exe} PRIVATE TALLYVOX_PROGRAM_FILE="$<TARGET_FILE:Tallyvox>")
add_dependencies(${exe} Tallyvox)
# The preview window plays through the sound server that the audio tests
# start (fixture "pulseaudio", tests/audio/Fixtures.cmake); its tests
# (suites "SoundServer*", and the whole shuffled run) hold its lock, since
# some audio tests change the server's defaults.
set(pulseaudio_state ${CMAKE_CURRENT_BINARY_DIR}/pulseaudio)
target_compile_definitions(${exe} PRIVATE TALLYVOX_PULSE_STATE="${pulseaudio_state}")
list(APPEND fixtures pulseaudio)
set(pulseaudio_locks ${CMAKE_CURRENT_BINARY_DIR}/${exe}_pulseaudio_locks.cmake)
file(GENERATE OUTPUT ${pulseaudio_locks} CONTENT
"foreach(test IN LISTS ${exe}_TESTS)
  if(test MATCHES \"^SoundServer\")
    set_tests_properties(\${test} PROPERTIES RESOURCE_LOCK pulseaudio)
  endif()
endforeach()
")
cmake_language(EVAL CODE "
  cmake_language(DEFER CALL set_property DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES
                 [[${pulseaudio_locks}]])
  cmake_language(DEFER CALL set_tests_properties [[${exe}.whole_shuffled]]
                 PROPERTIES RESOURCE_LOCK pulseaudio)")
