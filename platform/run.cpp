#include "platform/run.h"

namespace win::run {

namespace {

backend::Backend* g_backend = nullptr;

}  // namespace

void Attach(backend::Backend* backend) { g_backend = backend; }

bool Started() { return g_backend != nullptr; }

backend::Backend& Backend() { return *g_backend; }

}  // namespace win::run
