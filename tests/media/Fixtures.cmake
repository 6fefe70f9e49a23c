# The media tests make their audio files with the audio tests' helpers
# (ffmpeg, sox and ffprobe's view of the files).
target_sources(${exe} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/audio/AudioTestUtil.cpp)
