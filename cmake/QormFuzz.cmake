# qorm_add_fuzz(name SOURCE file.cpp LIBS lib... [SEEDS file...] [RUNS n])
#
# A fuzz target defines LLVMFuzzerTestOneInput. With QORM_FUZZ=ON and clang it
# becomes a libFuzzer binary. Otherwise it is linked with a small replay driver
# and registered as a test that feeds it its seed inputs and a few thousand
# pseudo-random inputs (RUNS of them, 20000 by default), so every build at
# least runs the target.
set(QORM_FUZZ_DRIVER ${CMAKE_CURRENT_LIST_DIR}/fuzz_replay_main.cpp)

# Under libFuzzer every library is instrumented too, so the fuzzer sees coverage
# in the code it drives and the sanitizers watch all of it.
if(QORM_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

function(qorm_add_fuzz name)
  cmake_parse_arguments(F "" "SOURCE;RUNS" "LIBS;SEEDS" ${ARGN})
  add_executable(${name} ${F_SOURCE})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  if(QORM_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  else()
    target_sources(${name} PRIVATE ${QORM_FUZZ_DRIVER})
    if(QORM_TESTS)
      set(runs)
      if(F_RUNS)
        set(runs -runs=${F_RUNS})
      endif()
      add_test(NAME ${name} COMMAND ${name} ${runs} ${F_SEEDS})
    endif()
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
endfunction()
