# Writes revision.h with the source revision (git describe), at every build;
# the file changes only when the revision does, so nothing rebuilds for it.
#   cmake -DSOURCE_DIR=... -DOUTPUT=... -P revision.cmake
set(revision "unknown")
find_program(GIT git)
if(GIT AND EXISTS "${SOURCE_DIR}/.git")
  execute_process(COMMAND ${GIT} -C "${SOURCE_DIR}" describe --always --dirty --abbrev=12
                  OUTPUT_VARIABLE described RESULT_VARIABLE failed ERROR_QUIET
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT failed AND described)
    set(revision "${described}")
  endif()
endif()
set(text "// Made at build time by scripts/revision.cmake.\n#pragma once\n#define MIRAVEL_REVISION \"${revision}\"\n")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUTPUT}" "${text}")
endif()
