# AddressSanitizer and UndefinedBehaviorSanitizer for KITE_SANITIZE.
#
# The flags are usage requirements of the `kite` target (see
# kite_use_sanitizers), so that whatever links the engine, in this project or
# in one that adds it with add_subdirectory, is compiled and linked with the
# same runtime: an instrumented library in an uninstrumented program does not
# link. Targets that do not link the engine are left alone.
set(KITE_SANITIZE_COMPILE_OPTIONS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
set(KITE_SANITIZE_LINK_OPTIONS -fsanitize=address,undefined)

function(kite_use_sanitizers target)
  if(KITE_SANITIZE)
    target_compile_options(${target} PUBLIC ${KITE_SANITIZE_COMPILE_OPTIONS})
    target_link_options(${target} PUBLIC ${KITE_SANITIZE_LINK_OPTIONS})
  endif()
endfunction()
