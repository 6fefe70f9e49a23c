# The start-up tests run the program itself.
target_compile_definitions(${exe} PRIVATE TALLYVOX_PROGRAM_FILE="$<TARGET_FILE:Tallyvox>")
add_dependencies(${exe} Tallyvox)
