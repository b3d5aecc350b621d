# Writes a C++ source holding files as byte arrays with their lengths.
#
# Run as a script:  cmake -DOUTPUT=<file.cpp> -DDOCUMENTS="name=path|..."
#                         -DBINARIES="name=path|..." -P EmbedResources.cmake
#
# The documents are laid out back to back in one array, each followed by a
# "!" byte, so no document is ever followed by a zero byte: a reader that
# relied on a terminating zero instead of the length would fail to parse.

string(REPLACE "|" ";" DOCUMENTS "${DOCUMENTS}")
string(REPLACE "|" ";" BINARIES "${BINARIES}")

function(hex_bytes path out_var)
  file(READ "${path}" hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," hex "${hex}")
  set(${out_var} "${hex}" PARENT_SCOPE)
endfunction()

set(body "// Generated at build time from the files in resources/; do not edit.\n")
string(APPEND body "#include \"resources/EmbeddedResources.h\"\n\nnamespace vl::resources {\nnamespace {\n\n")

set(offset 0)
set(doc_defs "")
set(doc_bytes "")
foreach(entry IN LISTS DOCUMENTS)
  string(REPLACE "=" ";" pair "${entry}")
  list(GET pair 0 name)
  list(GET pair 1 path)
  file(SIZE "${path}" size)
  hex_bytes("${path}" hex)
  string(APPEND doc_bytes "${hex}\n0x21,\n")
  string(APPEND doc_defs "const Resource ${name}{kDocuments + ${offset}, ${size}};\n")
  math(EXPR offset "${offset} + ${size} + 1")
endforeach()
string(APPEND body "const unsigned char kDocuments[] = {\n${doc_bytes}};\n\n")

set(bin_defs "")
foreach(entry IN LISTS BINARIES)
  string(REPLACE "=" ";" pair "${entry}")
  list(GET pair 0 name)
  list(GET pair 1 path)
  file(SIZE "${path}" size)
  hex_bytes("${path}" hex)
  string(APPEND body "const unsigned char k${name}Bytes[] = {\n${hex}\n};\n\n")
  string(APPEND bin_defs "const Resource ${name}{k${name}Bytes, ${size}};\n")
endforeach()

string(APPEND body "}  // namespace\n\n${doc_defs}${bin_defs}\n}  // namespace vl::resources\n")
file(WRITE "${OUTPUT}.tmp" "${body}")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
