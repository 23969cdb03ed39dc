/*
 * Holds the one shader registry, created on first use and never deleted, so it outlasts static
 * destruction at exit.
 */
#include "gpu/shader_cache/shader_desc.h"

ShaderRegistry& Shaders() {
  static auto* registry = new ShaderRegistry();
  return *registry;
}

void ResetShaderRegistryForTests() {
  ShaderRegistry& registry = Shaders();
  AcquireSRWLockExclusive(&registry.lock);
  registry.by_key.clear();
  registry.vertex_by_length.clear();
  ReleaseSRWLockExclusive(&registry.lock);
}
