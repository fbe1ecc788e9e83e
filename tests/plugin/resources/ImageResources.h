// Checks that an image (the test binary itself, or a module it loaded) answers FindResourceA
// with every resource of the compiled .res file, byte for byte.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/resource_file.h"
#include "platform/resources.h"
#include "plugin/resources/CompiledResources.h"

inline void ExpectImageHoldsCompiledResources(plat::HMODULE image) {
  std::vector<plat::res::ResourceEntry> entries;
  ASSERT_TRUE(plat::res::ParseResFile(kCompiledResources,
                                      kCompiledResourcesSize, entries));
  for (const plat::res::ResourceEntry& entry : entries) {
    const std::string type = plat::res::QueryTextOf(entry.type);
    const std::string name = plat::res::QueryTextOf(entry.name);
    SCOPED_TRACE(type);
    SCOPED_TRACE(name);
    plat::HRSRC found = plat::FindResourceA(image, name.c_str(), type.c_str());
    ASSERT_NE(found, nullptr);
    ASSERT_EQ(plat::SizeofResource(image, found), entry.size);
    const void* bytes = plat::LoadResourceBytes(image, found);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::memcmp(bytes, entry.data, entry.size), 0);
  }
}

