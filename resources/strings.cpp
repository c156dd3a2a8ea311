#include "resources/resources.h"

namespace resources {

void InstallStrings() {}

}  // namespace resources
