// A card used as a plain board handle by the board scanner: a CQVB7Card with nothing of its
// own.
#pragma once

#include "device/CQVB7Card.h"

class CQVB7Status : public CQVB7Card {
 public:
  using CQVB7Card::CQVB7Card;
};
