# add_loop_per_sample(MODEL SAMPLE_TIME): bin/loop_per_sample_MODEL, the time per sample of
# MODEL's per-run loop (loop_per_sample.cpp). Natively a plain program; in the web build a
# module that the page's worker runs (pc_web_module), so that web/test/loop-bench.mjs can
# compare the two.
function(add_loop_per_sample model sample_time)
  set(name loop_per_sample_${model})
  add_executable(${name} ${CMAKE_SOURCE_DIR}/bench/loop_per_sample.cpp)
  target_link_libraries(${name} PRIVATE ${model}_model workbench pc_options)
  target_compile_definitions(${name} PRIVATE PC_MODEL_NAME="${model}"
                                             PC_MODEL_SAMPLE_TIME=${sample_time})
  if(EMSCRIPTEN)
    pc_web_module(${name})
  endif()
endfunction()
