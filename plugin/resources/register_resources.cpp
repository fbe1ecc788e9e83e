// Makes the module's compiled resources the resources of the image this object is linked
// into, as the resource section of a Windows module would be.

#include "platform/posix/embedded_resources.h"
#include "plugin/resources/compiled_resources.h"

namespace {

class ResourceRegistration {
 public:
  ResourceRegistration() {
    plat::RegisterEmbeddedResources(vyx::resources::kCompiledResources,
                                    vyx::resources::kCompiledResourcesSize);
  }
  ~ResourceRegistration() { plat::UnregisterEmbeddedResources(vyx::resources::kCompiledResources); }
  ResourceRegistration(const ResourceRegistration&) = delete;
  ResourceRegistration& operator=(const ResourceRegistration&) = delete;
};

const ResourceRegistration registration;

}  // namespace
