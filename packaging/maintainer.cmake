# Who maintains the Debian package: the MIRAVEL_MAINTAINER setting
# ("Name <address>"), or else DEBFULLNAME and DEBEMAIL, the variables the
# Debian tools read. Included at configure, install and packaging time.
function(miravel_maintainer var configured)
  if(configured)
    set(${var} "${configured}" PARENT_SCOPE)
  elseif(DEFINED ENV{DEBFULLNAME} AND DEFINED ENV{DEBEMAIL})
    set(${var} "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>" PARENT_SCOPE)
  else()
    set(${var} "" PARENT_SCOPE)
  endif()
endfunction()
