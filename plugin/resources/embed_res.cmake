# cmake -DINPUT=<file.res> -DOUTPUT=<file.cpp> -P embed_res.cmake
# Writes the compiled resource file as C++ data, so that a build without a resource section
# (Linux) links the very bytes that the Windows module carries. On ELF the bytes are the
# descriptor of a note ("VYX", type kResourceNoteType) in a note section, which the loader
# maps with the image: the platform finds an image's resources through its program headers,
# as Windows finds a module's resource section.
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR size "${hex_length} / 2")
math(EXPR padded "(${size} + 3) / 4 * 4")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n     " bytes "${bytes}")
file(WRITE "${OUTPUT}.tmp"
  "// Generated from the module's compiled resources; do not edit.\n"
  "#include <cstdint>\n\n"
  "#include \"plugin/resources/CompiledResources.h\"\n\n"
  "namespace {\n\n"
  "struct ResourceNote {\n"
  "  std::uint32_t name_size;\n"
  "  std::uint32_t descriptor_size;\n"
  "  std::uint32_t type;\n"
  "  char name[4];\n"
  "  unsigned char descriptor[${padded}];\n"
  "};\n\n"
  "#if defined(__ELF__)\n"
  "[[gnu::section(\".note.vyx.resources\"), gnu::used]]\n"
  "#endif\n"
  "alignas(4) const ResourceNote kNote = {\n"
  "    4, ${size}, kResourceNoteType, {'V', 'Y', 'X', 0},\n"
  "    {${bytes}}};\n\n"
  "}  // namespace\n\n"
  "const unsigned char* const kCompiledResources = kNote.descriptor;\n"
  "const std::size_t kCompiledResourcesSize = ${size};\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
