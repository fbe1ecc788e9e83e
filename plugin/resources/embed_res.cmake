# cmake -DINPUT=<file.res> -DOUTPUT=<file.cpp> -P embed_res.cmake
# Writes the compiled resource file as a C++ byte array, so that a build without a resource
# section (Linux) links the very bytes that the Windows module carries.
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR size "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n  " bytes "${bytes}")
file(WRITE "${OUTPUT}.tmp"
  "// Generated from the module's compiled resources; do not edit.\n"
  "#include \"plugin/resources/compiled_resources.h\"\n\n"
  "namespace vyx::resources {\n\n"
  "alignas(4) const unsigned char kCompiledResources[${size}] = {\n  ${bytes}\n};\n"
  "const std::size_t kCompiledResourcesSize = ${size};\n\n"
  "}  // namespace vyx::resources\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
