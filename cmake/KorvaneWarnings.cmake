# The folders whose targets also get the stricter warnings below; scripts/tidy.sh reads the same
# list for clang-tidy.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/strict-folders.txt KORVANE_STRICT_LINES REGEX "^[^#]")
set(KORVANE_STRICT_FOLDERS)
foreach(line IN LISTS KORVANE_STRICT_LINES)
  string(REGEX REPLACE " .*" "" folder "${line}")
  list(APPEND KORVANE_STRICT_FOLDERS ${folder})
endforeach()
set(KORVANE_STRICT_WARNINGS -Wshadow -Wconversion -Wsign-conversion -Wold-style-cast
    -Wnon-virtual-dtor -Woverloaded-virtual)

# korvane_target_defaults(target): warnings as errors and, when asked for, the sanitizers.
# Applied to our own targets only, never to third-party code.
function(korvane_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror)
  get_target_property(source_dir ${target} SOURCE_DIR)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${source_dir})
  if(folder IN_LIST KORVANE_STRICT_FOLDERS)
    target_compile_options(${target} PRIVATE ${KORVANE_STRICT_WARNINGS})
  endif()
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
