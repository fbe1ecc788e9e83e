/*
 * Finds a board's name by binary search, which works only while the table stays in ascending order
 * of ID.
 */
#include "device/BoardNames.h"

#include <algorithm>

std::string& BoardIDToName(QVB7BoardID id, std::string& name) {
  const auto row =
      std::lower_bound(BoardNameTable.begin(), BoardNameTable.end(), id,
                       [](const BoardNameRow& r, QVB7BoardID value) { return r.id < value; });
  name.assign(row != BoardNameTable.end() && row->id == id ? row->name : kBoardNameUnknown);
  return name;
}
