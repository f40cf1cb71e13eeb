# Writes the glyph bits of the console font as a C++ fragment, from the PC fonts that Debian's
# console-data installs: cp865-8x16 holds the IBM VGA glyphs (with the dotted zero), and differs
# from code page 437 only at 155, 157 and 175, which default8x16 (code page 437 order) supplies.
# Usage: cmake -DFONT_DIR=<dir> -DWORK_DIR=<dir> -DOUTPUT=<file> -P generate_font.cmake
find_program(GZIP gzip REQUIRED)

function(read_psf1 name out_var)
  set(raw ${WORK_DIR}/${name}.psf)
  execute_process(COMMAND ${GZIP} -dc ${FONT_DIR}/${name}.psf.gz OUTPUT_FILE ${raw}
                  RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "cannot unpack ${FONT_DIR}/${name}.psf.gz")
  endif()
  file(READ ${raw} header LIMIT 4 HEX)
  string(SUBSTRING "${header}" 0 4 magic)
  string(SUBSTRING "${header}" 6 2 height)
  if(NOT magic STREQUAL "3604" OR NOT height STREQUAL "10")
    message(FATAL_ERROR "${name}: not an 8x16 PSF1 font")
  endif()
  # 256 glyphs of 16 bytes after the 4-byte header.
  file(READ ${raw} glyphs OFFSET 4 LIMIT 4096 HEX)
  string(LENGTH "${glyphs}" length)
  if(NOT length EQUAL 8192)
    message(FATAL_ERROR "${name}: fewer than 256 glyphs")
  endif()
  set(${out_var} "${glyphs}" PARENT_SCOPE)
endfunction()

read_psf1(cp865-8x16 base)
read_psf1(default8x16 cp437)

set(text "// Generated from ${FONT_DIR}/cp865-8x16.psf.gz and default8x16.psf.gz; do not edit.\n")
foreach(glyph RANGE 255)
  math(EXPR offset "${glyph} * 32")
  if(glyph EQUAL 155 OR glyph EQUAL 157 OR glyph EQUAL 175)
    string(SUBSTRING "${cp437}" ${offset} 32 bits)
  else()
    string(SUBSTRING "${base}" ${offset} 32 bits)
  endif()
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bits "${bits}")
  string(APPEND text "${bits}\n")
endforeach()

# Rewrite only on change, so that a re-run does not rebuild the library.
set(old "")
if(EXISTS ${OUTPUT})
  file(READ ${OUTPUT} old)
endif()
if(NOT old STREQUAL text)
  file(WRITE ${OUTPUT} "${text}")
endif()
