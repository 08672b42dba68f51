# Warnings for the project's own targets: lumo_warnings(target)
function(lumo_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow
                                           -Wnon-virtual-dtor -Woverloaded-virtual)
endfunction()
