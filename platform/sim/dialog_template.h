// Dialog templates (the DLGTEMPLATE layout the resource compiler writes for a DIALOG
// statement) read from a module's resources, checked field by field.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/types.h"

namespace plat::sim {

inline constexpr DWORD DS_SETFONT = 0x40;

struct DialogItem {
  DWORD style = 0;
  DWORD ex_style = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  WORD id = 0;
  WORD class_ordinal = 0;   // 0x80 button, 0x81 edit, 0x82 static, ...; 0 when named
  std::string class_name;   // the ordinal's class name ("BUTTON") or the text given
  std::string text;         // ANSI; empty when the text is an ordinal
  WORD text_ordinal = 0;    // an ordinal given as the text (an icon's id), else 0
  std::vector<BYTE> creation_data;
};

struct DialogTemplate {
  DWORD style = 0;
  DWORD ex_style = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  std::string menu;
  std::string class_name;
  std::string title;
  WORD point_size = 0;  // with DS_SETFONT
  std::string font;
  std::vector<DialogItem> items;
};

// False when the bytes are not a complete DLGTEMPLATE (extended templates included).
bool ParseDialogTemplate(const void* bytes, std::size_t size, DialogTemplate& dialog);

// The name of a predefined window class ordinal ("BUTTON", "EDIT", ...), empty if none.
const char* ClassNameOfOrdinal(WORD ordinal);

}  // namespace plat::sim
