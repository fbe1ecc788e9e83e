// Display names of the board models.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "device/QVB7BoardID.h"

struct BoardNameRow {
  QVB7BoardID id;
  std::string_view name;  // ends in one blank, which is part of the name
};

// The known boards and kQVB7BoardIDNotFound, in ascending order of ID.
inline constexpr std::array<BoardNameRow, 49> BoardNameTable{{
    {0x00000000, "OEM HDQVB "},
    {0x10111900, "MervaSD "},
    {0x10113800, "OEM HD MM "},
    {0x10113801, "OEM HD MM -R "},
    {0x10114400, "OEM SD MM "},
    {0x10120900, "MervaHD "},
    {0x10120901, "MervaHD2 "},
    {0x10128600, "OEM SD47 MM "},
    {0x10133700, "OEM SD "},
    {0x10133900, "OEM HD "},
    {0x10133901, "OEM HD -R "},
    {0x10148300, "OEM HD47 "},
    {0x10152100, "OEM SD47 "},
    {0x10156100, "OEM HDQVB7 "},
    {0x10160100, "OEM HD47 MM "},
    {0x10160200, "OEM HDQVB7 MM "},
    {0x10174700, "MERVA2 "},
    {0x10182800, "MERVA Zs "},
    {0x10182801, "MERVA Zs2 "},
    {0x10183400, "MERVA Zr "},
    {0x10184500, "MERVA Zp "},
    {0x10196500, "MERVA 3 "},
    {0x10203000, "MERVAX "},
    {0x10207701, "TZ1 "},
    {0x10212300, "MERVAX "},
    {0x10212304, "MERVAX2 "},
    {0x10224000, "ApHD "},
    {0x10244100, "RENDO "},
    {0x10244800, "Pelkin1 "},
    {0x10266400, "MERVA Zpi "},
    {0x10266401, "MERVA Zpi DVI "},
    {0x10266402, "MERVA Zpi T "},
    {0x10280300, "MERVA ApExpress "},
    {0x10293000, "Pelkin22 "},
    {0x10294700, "MERVA 3G "},
    {0x10294900, "Pelkin 3G "},
    {0x10301200, "TZ2 "},
    {0x10322950, "MERVA 3G QUAD "},
    {0x10327200, "RENDO Mini "},
    {0x10352300, "MERVA Zpe+ "},
    {0x10355900, "RENDO Rack "},
    {0x10378800, "ApXT "},
    {0x10402100, "Pelkin 24 "},
    {0x10416000, "R-Dock "},
    {0x10478300, "Ap4K "},
    {0x10478350, "Ap4K TRV "},
    {0x10518400, "MERVA 4 "},
    {0x10518450, "MERVA 4 TRV "},
    {0xFFFFFFFF, "BOARD NOT FOUND "},
}};

// The name of every ID the table lacks.
inline constexpr std::string_view kBoardNameUnknown = "Unknown ";

// Assigns the board's name to name (replacing its content) and returns name.
std::string& BoardIDToName(QVB7BoardID id, std::string& name);
