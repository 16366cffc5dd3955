# Writes a program's man page from its --help with help2man, gzipped:
#   cmake -DHELP2MAN=... -DPROGRAM=... -DNAME=... -DVERSION=... -DOUT=<page>.6.gz -P ManPage.cmake
# The help text prints the default saved-game path from the home folder; the page says "~" instead
# of the builder's home.
set(page ${OUT})
string(REGEX REPLACE "\\.gz$" "" page "${page}")
set(home /nonexistenthome)
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env --unset=XDG_DATA_HOME HOME=${home}
    ${HELP2MAN} --no-info --no-discard-stderr --section 6 --version-string ${VERSION}
    --name ${NAME} --output ${page} ${PROGRAM}
  RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "help2man could not make ${page} from ${PROGRAM} --help")
endif()
file(READ ${page} text)
string(REPLACE "${home}" "~" text "${text}")
file(WRITE ${page} "${text}")
execute_process(COMMAND gzip -9nf ${page} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "gzip could not compress ${page}")
endif()
