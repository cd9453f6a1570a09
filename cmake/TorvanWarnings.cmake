# Warnings for our own targets only; third-party code is compiled quietly.
function(torvan_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

# Analysis code is compared to the float: no fused multiply-add.
function(torvan_strict_float target)
  target_compile_options(${target} PRIVATE -ffp-contract=off)
endfunction()
