#include "resources/resources.h"

namespace resources {

void InstallIcons() {}

}  // namespace resources
