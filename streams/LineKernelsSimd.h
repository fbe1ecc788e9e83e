// The vectorised kernel sets, each in a translation unit of its own built for its
// instruction set. Only line_kernels.cpp reads them, after checking the processor.
#pragma once

#include "streams/LineKernels.h"

extern const LineKernelSet kSse2LineKernels;
extern const LineKernelSet kAvx2LineKernels;
extern const LineKernelSet kAvx512LineKernels;
extern const LineKernelSet kAvx512VbmiLineKernels;

// `to_422` (a v210-to-2vuy kernel) and then `to_pixels` (a 2vuy-to-BGRA or -RGBA kernel) over
// a row, through a 2vuy chunk of 96 pixels on the stack: the bytes of the two kernels run one
// after the other over the whole row. For the last pixels of a one-pass kernel's row.
void V210ThroughChunks(LineKernel to_422, LineKernel to_pixels, void* destination, const void* source,
                       std::int32_t width);
