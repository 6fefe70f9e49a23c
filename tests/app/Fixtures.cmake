# The settings window lists and tries the databases of the MariaDB server that
# the database tests start (fixture "mariadb", set up in tests/database).
set(mariadb_state ${CMAKE_CURRENT_BINARY_DIR}/mariadb)
target_sources(${exe} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/database/DBTestServer.cpp)
target_compile_definitions(${exe} PRIVATE TALLYVOX_MARIADB_STATE="${mariadb_state}")
set(fixtures mariadb)

# The start-up tests run the program itself.
target_compile_definitions(${exe} PRIVATE TALLYVOX_PROGRAM_FILE="$<TARGET_FILE:Tallyvox>")
add_dependencies(${exe} Tallyvox)
# The preview window and the fade page play through the sound server that
# the audio tests start.
include(${CMAKE_SOURCE_DIR}/tests/common/SoundServerClient.cmake)
tallyvox_sound_server_client(${exe})

# The media property tests make their audio files with the audio tests' helpers.
target_sources(${exe} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/audio/AudioTestUtil.cpp)
