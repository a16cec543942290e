# cmake -DINPUT=file.txt -DOUTPUT=file.inc -DNAME=kName -DNAMESPACE=ns -P EmbedText.cmake
# Writes a header that defines the text of INPUT as a std::string_view, so a
# text kept as a file of its own (e.g. for a manual page) is also the
# program's, byte for byte.
file(READ "${INPUT}" text)
set(delimiter "roots_text")
string(FIND "${text}" ")${delimiter}\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${INPUT} contains the raw string's delimiter )${delimiter}\"")
endif()
file(WRITE "${OUTPUT}.tmp" "// Generated from ${INPUT}; edit that file instead.
#pragma once
#include <string_view>
namespace ${NAMESPACE} {
inline constexpr std::string_view ${NAME} = R\"${delimiter}(${text})${delimiter}\";
}
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
