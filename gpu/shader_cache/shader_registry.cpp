#include "gpu/shader_cache/shader_desc.h"

ShaderRegistry& Shaders() {
  static auto* registry = new ShaderRegistry();
  return *registry;
}
