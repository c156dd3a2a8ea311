#include "platform/run.h"

namespace win::run {

namespace {

// The run itself, not one of its records: port::Start renews those around it.
backend::Backend* g_backend = nullptr;

}  // namespace

void Attach(backend::Backend* backend) { g_backend = backend; }

bool Started() { return g_backend != nullptr; }

backend::Backend& Backend() { return *g_backend; }

}  // namespace win::run
