// What is typed stays inside the process: no core file is written of it, and no other process
// of the user may attach to it (ptrace) or read its memory through /proc.
#pragma once

#include <string>

namespace lock {

// Makes this process non-dumpable and its core limit 0 (the hard limit too, so that nothing it
// starts raises it again). An exec undoes the first: the saver process calls it anew. False with
// `error` when the kernel refuses either; the run goes on, as it would have before.
bool KeepSecretsInProcess(std::string& error);

}  // namespace lock
