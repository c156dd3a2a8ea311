// The back end of the current run, as the layers below the port reach it: port::Start installs
// it and port::Stop takes it away, so that drawing and the windows layer never call up into the
// code that starts the run.
#pragma once

namespace win {
namespace backend {
class Backend;
}

namespace run {

// `backend` stays the caller's; null between runs.
void Attach(backend::Backend* backend);
bool Started();
// Only while Started().
backend::Backend& Backend();

}  // namespace run
}  // namespace win
