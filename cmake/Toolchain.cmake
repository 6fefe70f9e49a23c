# Compiler flags, sanitizers and ccache shared by every target.
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=true
      ${CCACHE_PROGRAM})
  set(CMAKE_C_COMPILER_LAUNCHER ${CMAKE_CXX_COMPILER_LAUNCHER})
endif()

add_compile_options(-Wall -Wextra -Werror -Wno-missing-field-initializers)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # Qt's headers trip this one under g++ 12 with optimisation.
  add_compile_options(-Wno-array-bounds -Wno-stringop-overflow)
endif()

# mold links the large test programs several times faster than ld.
find_program(TALLYVOX_MOLD mold)
if(TALLYVOX_MOLD AND NOT TALLYVOX_FUZZ)
  add_link_options(-fuse-ld=mold)
endif()

if(TALLYVOX_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # The crash report hooks __cxa_throw and finds ASan's behind it with
    # RTLD_NEXT: that needs the runtime as a shared library, as g++ links it.
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libclang_rt.asan-x86_64.so
                    OUTPUT_VARIABLE asan_runtime OUTPUT_STRIP_TRAILING_WHITESPACE)
    get_filename_component(asan_runtime_dir ${asan_runtime} DIRECTORY)
    add_link_options(-shared-libasan -Wl,-rpath,${asan_runtime_dir})
  endif()
endif()
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  # libdw finds a source line only through the address ranges table, which
  # clang leaves out unless asked.
  add_compile_options(-gdwarf-aranges)
endif()
if(TALLYVOX_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
if(TALLYVOX_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
