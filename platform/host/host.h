// The host's acquire interface in one include.
#pragma once

#include "platform/host/descriptor.h"
#include "platform/host/procs.h"
#include "platform/host/records.h"
#include "platform/host/results.h"
#include "platform/host/suites.h"
#include "platform/host/types.h"
