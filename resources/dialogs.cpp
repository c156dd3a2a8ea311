#include "resources/resources.h"

namespace resources {

void InstallDialogs() {}

}  // namespace resources
