# Warning flags shared by every target of the project.
function(kite_set_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()
