# tallyvox_sound_server_client(<exe>)
# Makes <exe> a client of the test sound server that tests/audio starts
# (fixture "pulseaudio"): the tests read its address from the state folder
# TALLYVOX_PULSE_STATE names, every test of <exe> requires the fixture, and
# the tests that talk to it (suites "SoundServer*") run apart, holding a lock
# on it, since some of them change its defaults.
set(pulseaudio_state ${CMAKE_CURRENT_BINARY_DIR}/pulseaudio)
macro(tallyvox_sound_server_client exe)
  target_compile_definitions(${exe} PRIVATE TALLYVOX_PULSE_STATE="${pulseaudio_state}")
  list(APPEND fixtures pulseaudio)
  set(sound_server ON)
endmacro()
