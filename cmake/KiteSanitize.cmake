# AddressSanitizer and UndefinedBehaviorSanitizer for KITE_SANITIZE.
#
# Every program that links the engine must be compiled and linked with the
# same runtime: an instrumented library in an uninstrumented program does
# not link. As the top-level project the flags apply to every target of the
# project (tools that do not link the engine included); added to another
# project with add_subdirectory, they become usage requirements of the
# `kite` target (kite_use_sanitizers), so they reach whatever links it and
# nothing else of the parent.
set(KITE_SANITIZE_COMPILE_OPTIONS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
set(KITE_SANITIZE_LINK_OPTIONS -fsanitize=address,undefined)

if(KITE_SANITIZE AND PROJECT_IS_TOP_LEVEL)
  add_compile_options(${KITE_SANITIZE_COMPILE_OPTIONS})
  add_link_options(${KITE_SANITIZE_LINK_OPTIONS})
endif()

function(kite_use_sanitizers target)
  if(KITE_SANITIZE AND NOT PROJECT_IS_TOP_LEVEL)
    target_compile_options(${target} PUBLIC ${KITE_SANITIZE_COMPILE_OPTIONS})
    target_link_options(${target} PUBLIC ${KITE_SANITIZE_LINK_OPTIONS})
  endif()
endfunction()
