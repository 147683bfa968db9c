# Run by the build once the game is linked: reads off the game's dynamic
# symbols the newest versions of the C library (GLIBC_x.y) and of libstdc++
# (GLIBCXX_3.4.n) it needs, and writes a text from a template with them in
# @VERSIE4_NEEDS_GLIBC@ and @VERSIE4_NEEDS_LIBSTDCXX@. libstdc++'s symbol
# version is named by the library version that brought it, as the symbols
# file of Debian's libstdc++6 says, where there is one.
#
#   cmake -DBINARY=game -DOBJDUMP=objdump -DTEMPLATE=in -DOUTPUT=out -P requirements.cmake

execute_process(COMMAND ${OBJDUMP} -T ${BINARY} OUTPUT_VARIABLE symbols RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${OBJDUMP} -T ${BINARY} failed")
endif()

# The newest of the versions after `prefix`.
function(newest prefix out)
  string(REGEX MATCHALL "${prefix}[0-9.]+" found "${symbols}")
  set(best "")
  foreach(v IN LISTS found)
    string(REPLACE "${prefix}" "" v "${v}")
    if(best STREQUAL "" OR v VERSION_GREATER best)
      set(best "${v}")
    endif()
  endforeach()
  if(best STREQUAL "")
    message(FATAL_ERROR "${BINARY} names no ${prefix} symbol version")
  endif()
  set(${out} "${best}" PARENT_SCOPE)
endfunction()

newest("GLIBC_" VERSIE4_NEEDS_GLIBC)
newest("GLIBCXX_" glibcxx)
set(VERSIE4_NEEDS_LIBSTDCXX "GLIBCXX_${glibcxx}")
find_program(dpkg_query dpkg-query)
if(dpkg_query)
  execute_process(COMMAND ${dpkg_query} --control-path libstdc++6 symbols
                  OUTPUT_VARIABLE symbol_files OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  string(REPLACE "\n" ";" symbol_files "${symbol_files}")
  foreach(f IN LISTS symbol_files)
    file(STRINGS ${f} line REGEX "^ GLIBCXX_${glibcxx}@GLIBCXX_${glibcxx} ")
    if(line MATCHES " ([0-9][0-9.~a-z]*)$")
      set(VERSIE4_NEEDS_LIBSTDCXX "${CMAKE_MATCH_1} (GLIBCXX_${glibcxx})")
      break()
    endif()
  endforeach()
endif()

configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
