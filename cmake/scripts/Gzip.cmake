# cmake -DINPUT=file -DOUTPUT=file.gz -P Gzip.cmake
# gzip -9n: the best compression, and no file name or time in the header, so
# the result depends only on the contents.
execute_process(COMMAND gzip -9 -n -c "${INPUT}" OUTPUT_FILE "${OUTPUT}" COMMAND_ERROR_IS_FATAL ANY)
