# Writes a manual page from a program's own --help text, so the page never tells other
# options than the program does:
#   cmake -DPROGRAM=<exe> -DNAME=<name> -DSUMMARY=<text> -DSEEALSO=<name> -DVERSION=<v>
#         -DDATE=<yyyy-mm-dd> -DOUT=<file.1> -P ManPage.cmake
# The help text goes in unfilled, line for line as the program prints it, with roff's
# control characters escaped.
execute_process(COMMAND ${PROGRAM} --help OUTPUT_VARIABLE help RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --help ended with ${rc}")
endif()
string(REPLACE "\\" "\\e" help "${help}")
# A line that starts with "." or "'" would be a request.
string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" help "${help}")
string(TOUPPER "${NAME}" title)
file(WRITE ${OUT}
".TH ${title} 1 \"${DATE}\" \"Tarnel Zolvane ${VERSION}\" \"Benutzerbefehle\"
.SH NAME
${NAME} \\- ${SUMMARY}
.SH BESCHREIBUNG
.nf
${help}.fi
.SH SIEHE AUCH
.BR ${SEEALSO} (1)
")
