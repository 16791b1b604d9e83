# Read by cpack when it makes a package (CPACK_PROJECT_CONFIG_FILE).
include(${CPACK_MIRAVEL_SOURCE_DIR}/packaging/maintainer.cmake)
if(CPACK_GENERATOR STREQUAL "DEB")
  miravel_maintainer(maintainer "${CPACK_MIRAVEL_MAINTAINER}")
  if(NOT maintainer MATCHES "^[^<>]+ <[^<>@ ]+@[^<>@ ]+\\.[^<>@ ]+>$")
    message(FATAL_ERROR
      "The package needs its maintainer: configure with -DMIRAVEL_MAINTAINER=\"Name <address>\", "
      "or set DEBFULLNAME and DEBEMAIL (got \"${maintainer}\")")
  endif()
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${maintainer}")
endif()
