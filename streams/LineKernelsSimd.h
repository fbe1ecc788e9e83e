// The vectorised kernel sets, each in a translation unit of its own built for its
// instruction set. Only line_kernels.cpp reads them, after checking the processor.
#pragma once

#include "streams/LineKernels.h"

extern const LineKernelSet kSse2LineKernels;
extern const LineKernelSet kAvx2LineKernels;
extern const LineKernelSet kAvx512LineKernels;
