#include "module/resources/resources.h"

namespace resources {

void Install() {
    InstallStrings();
    InstallDialogs();
    InstallIcons();
}

}  // namespace resources
