# Every target of ours gets these beside -Wall -Wextra -Wpedantic.
set(KORVANE_STRICT_WARNINGS -Wshadow -Wconversion -Wsign-conversion -Wold-style-cast
    -Wnon-virtual-dtor -Woverloaded-virtual)

# korvane_target_defaults(target): the stricter warnings, as errors. Applied to our own targets
# only, never to third-party code.
function(korvane_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror ${KORVANE_STRICT_WARNINGS})
  # GCC 12 reports std::string concatenation in optimised builds as overlapping copies (a known
  # false positive of -Wrestrict); keep it a warning there.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-error=restrict)
  endif()
endfunction()

if(KORVANE_FUZZ)
  # Coverage feedback for libFuzzer in every object; only the fuzz targets link its main().
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(KORVANE_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
