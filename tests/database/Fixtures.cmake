# The database tests run against a MariaDB server of their own: the fixture
# "mariadb" starts it before the first of them and stops it after the last,
# also when tests fail. The tests read its port from the state folder.
set(mariadb_state ${CMAKE_CURRENT_BINARY_DIR}/mariadb)
add_test(NAME mariadb_start
         COMMAND ${CMAKE_SOURCE_DIR}/scripts/test-mariadb.sh start ${mariadb_state})
add_test(NAME mariadb_stop
         COMMAND ${CMAKE_SOURCE_DIR}/scripts/test-mariadb.sh stop ${mariadb_state})
set_tests_properties(mariadb_start PROPERTIES FIXTURES_SETUP mariadb TIMEOUT 180)
set_tests_properties(mariadb_stop PROPERTIES FIXTURES_CLEANUP mariadb TIMEOUT 60)
target_compile_definitions(${exe} PRIVATE TALLYVOX_MARIADB_STATE="${mariadb_state}")
set(fixtures mariadb)
